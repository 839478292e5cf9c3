// tavrin-cli on raw DV and on DV in MOV and MKV: the same tape in each
// container gives what its AVI gives; a cut file, garbage and files
// without DV are told apart; nothing edits such a file in place.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace test;

class DvContainersCli : public ::testing::Test {
 protected:
  ProcessResult Cli(const QStringList& args) {
    return RunProgram(CliPath(), args, {"HOME=" + dir.path(), "XDG_CONFIG_HOME=" + dir.filePath("config")});
  }
  static ProcessResult Ffmpeg(QStringList args) {
    args.prepend("-y");
    args.prepend("error");
    args.prepend("-v");
    args.prepend("-nostdin");
    const ProcessResult r = RunProgram("ffmpeg", args);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return r;
  }
  // `name` in a folder of its own, so that the scene files of the same tape
  // in several containers do not share a name.
  QString PathIn(const QString& folder, const QString& name) {
    QDir().mkpath(dir.filePath(folder));
    return dir.filePath(folder + '/' + name);
  }
  // A type 1 tape from the generator with two scene breaks, and its frames
  // as raw DV (ffmpeg's copy of the DV stream, byte for byte), MOV and MKV.
  QStringList Tape(const QString& system) {
    const QString avi = PathIn("avi-" + system, "tape.avi");
    const ProcessResult g = RunProgram(DvgenPath(), {"--system", system, "--type", "1", "--frames", "60", "--jump",
                                                     "30=2005-06-14 11:20:30", "--nodate", "45-59", avi});
    EXPECT_EQ(g.exitCode, 0) << g.err.constData();
    const QString raw = PathIn("dv-" + system, "tape.dv");
    Ffmpeg({"-i", avi, "-map", "0:v", "-c", "copy", "-f", "rawvideo", raw});
    const QString mov = PathIn("mov-" + system, "tape.mov");
    const QString mkv = PathIn("mkv-" + system, "tape.mkv");
    Ffmpeg({"-i", raw, "-c", "copy", mov});
    Ffmpeg({"-i", raw, "-c", "copy", mkv});
    return {avi, raw, mov, mkv};
  }
  // The scene list without its first line, the video's path.
  static QByteArray ScenesBody(const QByteArray& out) { return out.mid(out.indexOf('\n') + 1); }

  QTemporaryDir dir;
};

TEST_F(DvContainersCli, TheSameTapeInEveryContainerGivesTheSameFramesScenesAndSubtitles) {
  for (const char* system : {"pal", "ntsc"}) {
    const QStringList files = Tape(QLatin1String(system));
    const QString& avi = files.first();
    const ProcessResult frames = Cli({"--frames", avi});
    ASSERT_EQ(frames.exitCode, 0) << frames.err.constData();
    ASSERT_EQ(frames.out.count('\n'), 61) << system;
    ASSERT_EQ(Cli({"--yes", avi, "/cd", "/c", "/sr"}).exitCode, 0);
    // "Split in scenes" writes type 1 AVIs of the frames each scene holds;
    // the subtitles are the datecodes at their times.
    const auto srt = [](const QString& video) { return ReadBytes(QFileInfo(video).path() + "/tape.srt"); };
    ASSERT_FALSE(srt(avi).isEmpty());
    const auto pieces = [](const QString& video) {
      QList<QByteArray> bytes;
      for (int n = 1; n <= 3; ++n)
        bytes << ReadBytes(QFileInfo(video).path() + QStringLiteral("/tape_scene_%1.avi").arg(n));
      return bytes;
    };
    const QList<QByteArray> aviPieces = pieces(avi);
    const ProcessResult scenes = Cli({"--scenes", avi});
    ASSERT_EQ(scenes.exitCode, 0) << scenes.err.constData();
    ASSERT_EQ(ScenesBody(scenes.out).count('\n'), 3) << scenes.out.constData();
    const ProcessResult info = Cli({"--info", avi});
    for (const QString& file : files.mid(1)) {
      SCOPED_TRACE(file.toStdString());
      const ProcessResult f = Cli({"--frames", file});
      EXPECT_EQ(f.exitCode, 0) << f.err.constData();
      // Every column but the offset, which is where each container keeps the frame.
      for (const char* column : {"frame", "datecode", "timecode", "aspect", "audio", "scene", "rec_start", "tc_break",
                                 "date_break", "no_aaux"})
        EXPECT_EQ(FramesColumn(f.out, column), FramesColumn(frames.out, column)) << column;
      EXPECT_EQ(f.out.left(f.out.indexOf('\n')), frames.out.left(frames.out.indexOf('\n')));
      EXPECT_FALSE(f.err.contains("warning")) << f.err.constData();
      // Listed like an AVI, scene file and all.
      const ProcessResult list = Cli({"--list", file});
      EXPECT_EQ(list.exitCode, 0) << list.err.constData();
      EXPECT_EQ(list.out, (file + '\n').toUtf8());
      const ProcessResult cd = Cli({"--yes", file, "/cd", "/c", "/sr"});
      EXPECT_EQ(cd.exitCode, 0) << cd.err.constData();
      EXPECT_TRUE(pieces(file) == aviPieces);
      EXPECT_EQ(srt(file), srt(avi));
      const ProcessResult s = Cli({"--scenes", file});
      EXPECT_EQ(s.exitCode, 0) << s.err.constData();
      EXPECT_EQ(ScenesBody(s.out), ScenesBody(scenes.out));
      // The panel's facts of the tape (codec, picture, duration, sound)
      // are the AVI's; only the name, size and dates of the file differ.
      const ProcessResult i = Cli({"--info", file});
      EXPECT_EQ(i.exitCode, 0) << i.err.constData();
      for (const char* field : {"Codec", "Image", "Duration", "Datecode", "Timecode", "Audio"}) {
        const auto line = [field](const QByteArray& out) {
          const qsizetype at = out.indexOf("\n" + QByteArray(field));
          return at < 0 ? QByteArray() : out.mid(at, out.indexOf('\n', at + 1) - at);
        };
        EXPECT_FALSE(line(info.out).isEmpty()) << field;
        EXPECT_EQ(line(i.out), line(info.out)) << field;
      }
    }
  }
}

// A raw file cut inside a frame: the whole frames are printed, the cut one
// is named on stderr and not counted.
TEST_F(DvContainersCli, ACutRawFileCountsItsWholeFramesAndSaysWhereItWasCut) {
  const QByteArray pal = ReadBytes(ClipPath("raw_pal.dv"));
  const QString cut = dir.filePath("cut.dv");
  WriteBytes(cut, pal.left(7 * 144000 + 5000));
  const ProcessResult r = Cli({"--frames", cut});
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  EXPECT_EQ(r.out.count('\n'), 1 + 7);
  EXPECT_TRUE(r.err.contains("warning")) << r.err.constData();
  EXPECT_TRUE(r.err.contains("at byte 1008000, is cut short: 5000 of its 144000 bytes")) << r.err.constData();
}

// What holds no DV, or is no file the reader knows, fails with its reason.
TEST_F(DvContainersCli, GarbageAndFilesWithoutDvFail) {
  const QString mjpegMkv = dir.filePath("mjpeg.mkv");
  const QString mjpegMov = dir.filePath("mjpeg.mov");
  Ffmpeg({"-i", ClipPath("mjpeg.avi"), "-c", "copy", mjpegMkv});
  Ffmpeg({"-i", ClipPath("mjpeg.avi"), "-c", "copy", mjpegMov});
  const QString garbageDv = dir.filePath("garbage.dv");
  WriteBytes(garbageDv, QByteArray(200000, '\x5a'));
  const QString garbageMkv = dir.filePath("garbage.mkv");
  WriteBytes(garbageMkv, QByteArray("\x1a\x45\xdf\xa3", 4) + QByteArray(200000, '\x5a'));
  const struct {
    QString file;
    const char* says;
  } cases[] = {{mjpegMkv, "the MKV file has no DV video track"},
               {mjpegMov, "the MOV file has no DV video track"},
               {garbageDv, "not an AVI file that can be read, nor raw DV, MOV or MKV"},
               {garbageMkv, "the MKV file cannot be read"}};
  for (const auto& c : cases) {
    const ProcessResult r = Cli({"--frames", c.file});
    EXPECT_EQ(r.exitCode, 1) << c.says;
    EXPECT_TRUE(r.err.contains(c.file.toUtf8())) << r.err.constData();
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.constData();
  }
}

// The header edits that write into a file refuse raw DV and MKV, which
// stay as they were, byte for byte; the report says the file is no RIFF.
TEST_F(DvContainersCli, NothingIsWrittenIntoADvFileInPlace) {
  const QString raw = dir.filePath("k.dv");
  QFile::copy(ClipPath("raw_pal.dv"), raw);
  const QString mkv = dir.filePath("k.mkv");
  Ffmpeg({"-i", raw, "-c", "copy", mkv});
  for (const QString& file : {raw, mkv}) {
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = ReadBytes(file);
    const ProcessResult codec = Cli({"--yes", file, "/k=CDVC"});
    EXPECT_EQ(codec.exitCode, 1);
    EXPECT_TRUE(codec.err.contains("not an AVI (RIFF) file")) << codec.err.constData();
    // The frame rate is not offered for interleaved DV at all.
    EXPECT_EQ(Cli({"--yes", file, "/y=24"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(file), before);
    const ProcessResult report = Cli({"--report", file});
    EXPECT_EQ(report.exitCode, 0) << report.err.constData();
    EXPECT_TRUE(report.out.contains("This file is not a RIFF file")) << report.out.constData();
  }
}

// Names made from a template keep the file's own extension.
TEST_F(DvContainersCli, AddingTheDatecodeKeepsTheExtension) {
  for (const char* ext : {"dv", "mov"}) {
    const QString file = PathIn(QLatin1String(ext), QStringLiteral("clip.%1").arg(QLatin1String(ext)));
    Ffmpeg({"-i", ClipPath("raw_pal.dv"), "-map", "0:v", "-c", "copy", "-f", ext == QLatin1String("dv") ? "rawvideo" : "mov", file});
    const QByteArray before = ReadBytes(file);
    const ProcessResult r = Cli({"--yes", file, "/d"});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    const QStringList left = QDir(dir.filePath(QLatin1String(ext))).entryList(QDir::Files);
    ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
    EXPECT_TRUE(left.first().startsWith("clip_")) << left.first().toStdString();
    EXPECT_TRUE(left.first().endsWith(QStringLiteral(".%1").arg(QLatin1String(ext)))) << left.first().toStdString();
    EXPECT_EQ(ReadBytes(dir.filePath(QLatin1String(ext)) + '/' + left.first()), before);
  }
}

}  // namespace
}  // namespace tavrin
