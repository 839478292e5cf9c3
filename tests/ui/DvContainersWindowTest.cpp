// The window's list takes raw DV and DV in MOV and MKV as it takes an AVI,
// by the rule tavrin-cli's list follows, and shows what the AVI of the same
// frames shows.
#include "ui/MainWindowFixture.h"
#include "support/TestSupport.h"

#include <QDir>

namespace tavrin::ui::test {
namespace {

using tavrin::test::ClipPath;
using tavrin::test::CopyClip;
using tavrin::test::ProcessResult;
using tavrin::test::RunProgram;

TEST_F(MainWindowTest, AFolderListsItsRawDvMovAndMkvFilesBesideItsAvi) {
  TUIForm& w = Make();
  QDir().mkpath(Videos());
  const QString avi = CopyClip(QStringLiteral("type1_pal.avi"), Videos());
  QStringList expected{avi};
  for (const char* ext : {"dv", "dif", "mov", "mkv"}) {
    const QString out = Videos() + QStringLiteral("/tape.%1").arg(QLatin1String(ext));
    QStringList args{"-nostdin", "-v", "error", "-i", ClipPath("raw_pal.dv"), "-map", "0:v", "-c", "copy"};
    if (QLatin1String(ext).startsWith('d')) args << "-f" << "rawvideo";
    const ProcessResult r = RunProgram("ffmpeg", args << out);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    expected << out;
  }
  tavrin::test::WriteBytes(Videos() + "/notes.mpg", "not listed");
  Open({Videos()});
  ASSERT_EQ(w.List().Count(), expected.size());
  for (int i = 0; i < w.List().Count(); ++i) {
    const auto* record = static_cast<const TaviFichier*>(w.List().Record(i));
    EXPECT_TRUE(expected.contains(record->FullName)) << record->FullName.toStdString();
    EXPECT_TRUE(record->IsDv) << record->FullName.toStdString();
    EXPECT_EQ(record->DvType, 1) << record->FullName.toStdString();
    EXPECT_EQ(record->FrameCount, 25) << record->FullName.toStdString();
    EXPECT_EQ(record->DatecodeText.isEmpty(), false) << record->FullName.toStdString();
    EXPECT_EQ(record->IsAvi, record->FullName == avi) << record->FullName.toStdString();
  }
}

}  // namespace
}  // namespace tavrin::ui::test
