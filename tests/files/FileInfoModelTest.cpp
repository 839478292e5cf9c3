/*
 * Tests the panel model that ShowFileInfo builds from a record: the texts of a PAL type-1 DV clip
 * under the classic settings, a size above 32-bit range in the hint, and the cleared panel for no
 * record.
 */
#include "base/FormatSettings.h"
#include "files/AviFichier.h"
#include "files/FileInfoModel.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace test;

class FileInfoModelTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentFormatSettings(FormatSettings::Classic()); }
};

TEST_F(FileInfoModelTest, ShowsTheRecordOfADvFile) {
  const TaviFichier r(ClipPath("type1_pal.avi"));
  const FileInfoModel m = ShowFileInfo(&r);
  EXPECT_EQ(m.Name, "type1_pal.avi");
  EXPECT_EQ(m.Datecode, " 14/06/2025 10:20:30");
  EXPECT_FALSE(m.DisplayShiftVisible);
  EXPECT_EQ(m.Timecode, "01.02.03.04");
  EXPECT_EQ(m.Codec, "dvsd (type 1)");
  EXPECT_EQ(m.Image, "720 x 576 (Pal 4x3)");
  EXPECT_EQ(m.Fps, "25");
  EXPECT_EQ(m.Duration, "1s 00fr");  // the sound lasts as long: not repeated
  EXPECT_EQ(m.Audio1, "48000Hz 16 bits  stereo");
  EXPECT_EQ(m.Audio2, "PCM 192000 bytes/s");
  EXPECT_TRUE(m.Hint.startsWith("File     : " + r.FullName + "\r\nSize     : "));
  EXPECT_TRUE(m.Hint.contains("\r\nModified :  "));
}

TEST_F(FileInfoModelTest, SizesAboveFourGibibytesAndTheClearedPanel) {
  QTemporaryDir dir;
  const QString path = dir.filePath("big.avi");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A sparse file of five GiB has a size that does not fit in 32 bits; the hint must print it in
    // full, with group separators.
    ASSERT_TRUE(f.resize(5368709120LL));  // sparse
  }
  const TaviFichier r(path);
  EXPECT_TRUE(ShowFileInfo(&r).Hint.contains("\r\nSize     : 5,368,709,120\r\n"));

  // A null record clears the panel: the name becomes "---" and the scn marker is hidden.
  const FileInfoModel cleared = ShowFileInfo(nullptr);
  EXPECT_EQ(cleared.Name, "---");
  EXPECT_EQ(cleared.Datecode, "");
  EXPECT_FALSE(cleared.ScnVisible);
}

}  // namespace
}  // namespace tavrin
