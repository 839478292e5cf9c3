// tavrin-cli --frames: one line per DV frame with what the date detector
// reads and the scene it gives the frame; --breaks keeps each scene's first.
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace test;

class FramesCommand : public ::testing::Test {
 protected:
  QString Generate(const QString& name, QStringList options) {
    const QString path = dir_.filePath(name);
    const ProcessResult r = RunProgram(DvgenPath(), options << path);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return path;
  }
  static QList<QByteArray> Lines(const ProcessResult& r) {
    QList<QByteArray> lines = r.out.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
  }
  QTemporaryDir dir_;
};

constexpr const char* kHeader = "frame\tdatecode\ttimecode\taspect\taudio\tscene";

TEST_F(FramesCommand, PrintsEveryFrameWithItsScene) {
  // An hour's jump at 30, no datecode on 45..59 (a break at 45).
  for (const char* type : {"1", "2"}) {
    const QString clip = Generate(QStringLiteral("jumps%1.avi").arg(type),
                                  {"--type", type, "--frames", "60", "--jump", "30=2005-06-14 11:20:30", "--nodate", "45-59"});
    const ProcessResult r = RunProgram(CliPath(), {"--frames", clip});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QByteArray> lines = Lines(r);
    ASSERT_EQ(lines.size(), 61) << type;
    EXPECT_EQ(lines[0], kHeader);
    EXPECT_EQ(lines[1], "0\t2005-06-14 10:20:30\t00:00:00:00\t4:3\t48000/16/2\t1");
    EXPECT_EQ(lines[30], "29\t2005-06-14 10:20:31\t00:00:01:04\t4:3\t48000/16/2\t1");
    EXPECT_EQ(lines[31], "30\t2005-06-14 11:20:30\t00:00:01:05\t4:3\t48000/16/2\t2");
    EXPECT_EQ(lines[46], "45\t-\t00:00:01:20\t4:3\t48000/16/2\t3");
    EXPECT_EQ(lines[60], "59\t-\t00:00:02:09\t4:3\t48000/16/2\t3");
  }
}

TEST_F(FramesCommand, BreaksPrintsTheFirstFrameOfEachScene) {
  const QString clip = Generate(QStringLiteral("breaks.avi"), {"--system", "ntsc", "--wide", "--audio", "32k", "--frames", "90",
                                                               "--jump", "20=2005-06-14 10:20:36", "--jump",
                                                               "50=2004-01-01 00:00:00", "--aspect", "70-89"});
  const ProcessResult r = RunProgram(CliPath(), {"--frames", clip, "--breaks"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The 6 s step at 20 from 10:20:30 (frame 19) breaks, the year back at 50
  // breaks, the aspect at 70 breaks.
  EXPECT_EQ(Lines(r), (QList<QByteArray>{kHeader, "0\t2005-06-14 10:20:30\t00:00:00:00\t16:9\t32000/16/2\t1",
                                         "20\t2005-06-14 10:20:36\t00:00:00:20\t16:9\t32000/16/2\t2",
                                         "50\t2004-01-01 00:00:00\t00:00:01:20\t16:9\t32000/16/2\t3",
                                         "70\t2004-01-01 00:00:00\t00:00:02:10\t4:3\t32000/16/2\t4"}));
}

TEST_F(FramesCommand, FailsForFilesWithoutDvFrames) {
  const ProcessResult missing = RunProgram(CliPath(), {"--frames", dir_.filePath("missing.avi")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains("missing.avi"));

  const ProcessResult mjpeg = RunProgram(CliPath(), {"--frames", ClipPath("mjpeg.avi")});
  EXPECT_EQ(mjpeg.exitCode, 1);
  EXPECT_TRUE(mjpeg.err.contains("no DV stream")) << mjpeg.err.toStdString();

  const QString junk = dir_.filePath("junk.avi");
  WriteBytes(junk, QByteArray(5000, 'x'));
  EXPECT_EQ(RunProgram(CliPath(), {"--frames", junk}).exitCode, 1);
  EXPECT_EQ(RunProgram(CliPath(), {"--frames"}).exitCode, 2);
}

}  // namespace
}  // namespace tavrin
