// "Split in scenes" (/c) and "Create a srt file with subtitles" (/sr) from
// the command line: the pieces and the subtitles as ffmpeg reads them, and
// the failures that must name the file and the reason and leave nothing
// half written.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace test;

// A folder others may read, as the runs under another user need.
struct OpenFolder {
  OpenFolder() {
    LetOthersIn(dir.path());
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  // A clip of tavrin-dvgen whose recording date jumps at frames 20 and 45
  // of 60.
  QString Clip(const QString& name, const char* type) const {
    const QString path = Path(name);
    const ProcessResult r =
        RunProgram(DvgenPath(), {"--type", type, "--frames", "60", "--jump", "20=2005-06-14 11:00:00", "--jump",
                                 "45=2005-06-15 09:00:00", path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return path;
  }
  QTemporaryDir dir;
};

TEST(CutScenesCommand, TheScenesOfTheDateScenesFileBecomeOneFileEach) {
  OpenFolder f;
  for (const char* type : {"1", "2"}) {
    SCOPED_TRACE(type);
    const QString video = f.Clip(QStringLiteral("clip%1.avi").arg(type), type);
    const ProcessResult r = RunProgram(CliPath(), {"--yes", video, "/cd", "/c"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString stem = f.Path(QStringLiteral("clip%1_scene_").arg(type));
    EXPECT_EQ(DecodedFrames(stem + "1.avi"), 20);
    EXPECT_EQ(DecodedFrames(stem + "2.avi"), 25);
    EXPECT_EQ(DecodedFrames(stem + "3.avi"), 15);
    EXPECT_FALSE(QFile::exists(stem + "4.avi"));
  }
}

// The cues, as ffmpeg reads the file: one per datecode shown, from the
// frame it appears at to the frame it changes at.
TEST(CutScenesCommand, SubtitlesFollowTheDatecodes) {
  OpenFolder f;
  for (const char* type : {"1", "2"}) {
    SCOPED_TRACE(type);
    const QString video = f.Clip(QStringLiteral("subtitled%1.avi").arg(type), type);
    const ProcessResult r = RunProgram(CliPath(), {"--yes", "--set", "FormatDatecode1=yyyy-mm-dd", "--set",
                                                   "FormatDatecode2=hh:nn:ss", video, "/sr"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString srt = f.Path(QStringLiteral("subtitled%1.srt").arg(type));
    const ProcessResult read = RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-i", srt, "-f", "srt", "-"});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(read.out).remove(u'\r'),
              QStringLiteral("1\n00:00:00,000 --> 00:00:00,800\n2005-06-14\n10:20:30\n\n"
                             "2\n00:00:00,800 --> 00:00:01,800\n2005-06-14\n11:00:00\n\n"
                             "3\n00:00:01,800 --> 00:00:02,400\n2005-06-15\n09:00:00\n\n"));
  }
}

// The WebVTT twin of the subtitles: ffmpeg reads the same cues from both,
// and an NTSC tape's cues fall on its frames' exact times (frame 100 at
// 3.337 s, not 3.333 or 3.336).
TEST(CutScenesCommand, WebVttCuesAreTheSubRipCues) {
  OpenFolder f;
  const QString video = f.Path(QStringLiteral("ntsc.avi"));
  ASSERT_EQ(RunProgram(DvgenPath(), {"--system", "ntsc", "--frames", "130", "--jump", "100=2006-08-12 14:03:21",
                                     video})
                .exitCode,
            0);
  const ProcessResult r = RunProgram(CliPath(), {"--yes", "--vtt", video, "/sr"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const auto cuesOf = [](const QString& file) {
    const ProcessResult read = RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-i", file, "-f", "srt", "-"});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    return QString::fromUtf8(read.out).remove(u'\r');
  };
  const QString vtt = cuesOf(f.Path(QStringLiteral("ntsc.vtt")));
  EXPECT_EQ(vtt, cuesOf(f.Path(QStringLiteral("ntsc.srt"))));
  EXPECT_TRUE(vtt.contains(QStringLiteral("00:00:03,003 --> 00:00:03,337\n14 Jun 2005\n10:20:33\n"))) << vtt.toStdString();
  EXPECT_TRUE(vtt.contains(QStringLiteral("00:00:03,337 --> 00:00:04,338\n12 Aug 2006\n14:03:21\n"))) << vtt.toStdString();

  // Asked again, the existing file is the question's, as for the .srt.
  const QString path = f.Path(QStringLiteral("ntsc.vtt"));
  QFile mine(path);
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly | QIODevice::Truncate));
  mine.write("mine");
  mine.close();
  ASSERT_EQ(RunProgram(CliPath(), {"--no", "--vtt", video}).exitCode, 0);
  EXPECT_EQ(ReadBytes(path), "mine");
  ASSERT_EQ(RunProgram(CliPath(), {"--yes", "--vtt", video}).exitCode, 0);
  EXPECT_TRUE(ReadBytes(path).startsWith("WEBVTT\r\n"));
}

// How each failing run is set up: the arguments, what the message must hold
// besides the file's path, and the files that must not be there after.
struct Failing {
  QStringList arguments;
  QString path;
  QString reason;
  QStringList absent;
};

void ExpectFailure(const Failing& f, bool asNobody, const QString& home) {
  QStringList command{CliPath()};
  command += f.arguments;
  if (asNobody) {
    const std::optional<QStringList> unprivileged = AsUnprivileged(command, {"HOME=" + home});
    if (!unprivileged) GTEST_SKIP() << "running as root without setpriv";
    command = *unprivileged;
  }
  const ProcessResult r = RunProgram(command.first(), command.mid(1));
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  const QString err = QString::fromUtf8(r.err);
  EXPECT_TRUE(err.contains(f.path + QStringLiteral(": "))) << err.toStdString();
  EXPECT_TRUE(err.contains(f.reason)) << err.toStdString();
  for (const QString& absent : f.absent) EXPECT_FALSE(QFileInfo::exists(absent)) << absent.toStdString();
}

TEST(CutScenesCommand, ASourceCutShortIsRefusedOnceAndKeepsTheOldSubtitles) {
  OpenFolder f;
  const QString whole = f.Clip("whole.avi", "1");
  ASSERT_EQ(RunProgram(CliPath(), {"--yes", whole, "/cd"}).exitCode, 0);
  const QByteArray bytes = ReadBytes(whole);
  const QString half = f.Path("half.avi");
  WriteBytes(half, bytes.left(bytes.size() / 2));
  QFile::copy(f.Path("whole.scn"), f.Path("half.scn"));
  WriteBytes(f.Path("half.srt"), "1\r\n00:00:00,000 --> 00:00:01,000\r\nold\r\n \r\n\r\n");
  const QString reason = QStringLiteral("the file ends at byte %1").arg(bytes.size() / 2);
  ExpectFailure({{"--yes", half, "/c"}, half, reason, {f.Path("half_scene_1.avi"), f.Path("half_scene_2.avi")}},
                false, {});
  const ProcessResult again = RunProgram(CliPath(), {"--yes", half, "/c"});
  EXPECT_EQ(QString::fromUtf8(again.err).count(reason), 1) << "refused once, not once per scene";
  ExpectFailure({{"--yes", half, "/sr"}, half, reason, {}}, false, {});
  EXPECT_EQ(ReadBytes(f.Path("half.srt")), "1\r\n00:00:00,000 --> 00:00:01,000\r\nold\r\n \r\n\r\n");
}

TEST(CutScenesCommand, AFolderThatRefusesWritingNamesTheFileAndTheReason) {
  OpenFolder f;
  const QString locked = f.Path("locked");
  ASSERT_TRUE(QDir().mkdir(locked));
  const QString video = f.Clip("locked/clip.avi", "2");
  ASSERT_EQ(RunProgram(CliPath(), {"--yes", video, "/cd"}).exitCode, 0);
  for (const QString& file : {video, locked + "/clip.scn"})
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup);
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
  const QString piece = locked + "/clip_scene_1.avi";
  ExpectFailure({{"--yes", "--set", "SameFolder=True", video, "/c"},
                 piece,
                 QStringLiteral("Permission denied"),
                 {piece, locked + "/clip_scene_2.avi", locked + "/clip_scene_3.avi"}},
                true, f.dir.path());
  const QString srt = locked + "/clip.srt";
  ExpectFailure({{"--yes", video, "/sr"}, srt, QStringLiteral("Permission denied"), {srt}}, true, f.dir.path());
}

// Subtitles on a file system that is full: the writer's failure, found when
// it closes the file at the end of the run, is the command's failure, and
// the incomplete file is gone. A small tmpfs mounted in a mount namespace
// of the run's own, filled up before the run, listed before it goes.
TEST(CutScenesCommand, SubtitlesOnAFullDiskNameTheFileAndLeaveNothing) {
  OpenFolder f;
  const QString video = f.Clip("clip.avi", "2");
  const QString full = f.Path("full");
  ASSERT_TRUE(QDir().mkdir(full));
  const QString script = QStringLiteral(
      "mount -t tmpfs -o size=16m tmpfs \"$1\" || exit 77; cp \"$3\" \"$1/clip.avi\" || exit 78; "
      "dd if=/dev/zero of=\"$1/filler\" bs=4k 2>/dev/null; "
      "\"$2\" --yes \"$1/clip.avi\" /sr; rc=$?; echo \"left:$(ls -A \"$1\" | tr '\\n' ' ')\" >&2; exit $rc");
  const ProcessResult probe = RunProgram("unshare", {"-rm", "true"});
  if (probe.exitCode != 0) GTEST_SKIP() << "no mount namespace here: " << probe.err.toStdString();
  const ProcessResult r = RunProgram("unshare", {"-rm", "sh", "-c", script, "sh", full, CliPath(), video});
  if (r.exitCode == 77) GTEST_SKIP() << "tmpfs cannot be mounted here: " << r.err.toStdString();
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  const QString err = QString::fromUtf8(r.err);
  EXPECT_TRUE(err.contains(full + QStringLiteral("/clip.srt: No space left on device"))) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("left:clip.avi filler \n"))) << err.toStdString();
}

}  // namespace
}  // namespace tavrin
