// The program on a machine where FFmpeg's libraries cannot be opened: the
// commands that decode say so and fail, the others work as ever.
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace test;

QStringList WithoutFfmpeg() {
  // A sanitizer runtime wants to be the first library loaded; the preloaded
  // one comes before it here.
  QString asan = qEnvironmentVariable("ASAN_OPTIONS");
  if (!asan.isEmpty()) asan += u':';
  return {QStringLiteral("LD_PRELOAD=") + QStringLiteral(TAVRIN_HIDE_FFMPEG),
          QStringLiteral("ASAN_OPTIONS=") + asan + QStringLiteral("verify_asan_link_order=0")};
}

TEST(WithoutFfmpeg, DecodingFailsWithItsMessageAndReadingFramesStillWorks) {
  QTemporaryDir dir;
  const QString clip = ClipPath("type2_pal.avi");
  const QString picture = dir.filePath("frame.png");
  const ProcessResult snapshot = RunProgram(CliPath(), {"--snapshot", "3", picture, clip}, WithoutFfmpeg());
  EXPECT_EQ(snapshot.exitCode, 1) << snapshot.err.toStdString();
  EXPECT_TRUE(snapshot.err.contains("no DV video that can be decoded (libavutil.so.")) << snapshot.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(picture));

  const ProcessResult frames = RunProgram(CliPath(), {"--frames", clip}, WithoutFfmpeg());
  EXPECT_EQ(frames.exitCode, 0) << frames.err.toStdString();
  EXPECT_EQ(frames.out.count('\n'), 1 + 25);  // the header and a line per frame
  const ProcessResult info = RunProgram(CliPath(), {"--info", clip}, WithoutFfmpeg());
  EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
}

}  // namespace
}  // namespace tavrin
