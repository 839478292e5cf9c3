// --remux: a DV file rewritten in the other layout, and the failures that
// must name the file and the system's reason and leave no output behind.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace test;

QByteArray Sound(const QString& path) {
  const ProcessResult r =
      RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-f", "s16le", "-"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return r.out;
}

// A folder others may read, as the runs under another user need.
struct OpenFolder {
  OpenFolder() {
    LetOthersIn(dir.path());
  }
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir;
};

TEST(RemuxCommand, RewritesEachLayoutAsTheOtherKeepingEveryFrameAndTheSound) {
  OpenFolder f;
  const QString source = ClipPath("type1_pal.avi");
  const QString type2 = f.Path("type2.avi"), type1 = f.Path("type1.avi");
  ProcessResult r = RunProgram(CliPath(), {"--remux", "2", type2, source});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  r = RunProgram(CliPath(), {"--remux", "1", type1, type2});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const int frames = DecodedFrames(source);
  EXPECT_GT(frames, 0);
  EXPECT_EQ(DecodedFrames(type2), frames);
  EXPECT_EQ(DecodedFrames(type1), frames);
  const QByteArray sound = Sound(source);
  EXPECT_TRUE(Sound(type2) == sound);
  EXPECT_TRUE(Sound(type1) == sound);
}

// How each failing run is set up: the command line, and what the message
// must hold besides the file's path.
struct Failing {
  QStringList command;  // the program and its arguments
  QString path;         // the file the message must name
  QString reason;
  QString output;       // must not exist afterwards (checked here when not empty)
};

void ExpectFailure(const Failing& f) {
  const ProcessResult r = RunProgram(f.command.first(), f.command.mid(1));
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  const QString err = QString::fromUtf8(r.err);
  EXPECT_TRUE(err.contains(f.path + QStringLiteral(": "))) << err.toStdString();
  EXPECT_TRUE(err.contains(f.reason)) << err.toStdString();
  if (!f.output.isEmpty()) {
    EXPECT_FALSE(QFileInfo::exists(f.output)) << f.output.toStdString();
  }
}

TEST(RemuxCommand, ASourceCutShortSaysWhereItEndsAndWritesNothing) {
  OpenFolder f;
  const QByteArray whole = ReadBytes(ClipPath("type2_pal.avi"));
  const QString half = f.Path("half.avi");
  WriteBytes(half, whole.left(whole.size() / 2));
  const QString out = f.Path("out.avi");
  ExpectFailure({{CliPath(), "--remux", "1", out, half},
                 half,
                 QStringLiteral("the file ends at byte %1").arg(whole.size() / 2),
                 out});
}

TEST(RemuxCommand, AFolderThatRefusesWritingNamesTheOutputAndTheReason) {
  OpenFolder f;
  const QString source = CopyClip("type1_pal.avi", f.dir.path());
  QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup);
  const QString locked = f.Path("locked");
  ASSERT_TRUE(QDir().mkdir(locked));
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
  const QString out = locked + QStringLiteral("/out.avi");
  QStringList command{CliPath(), "--remux", "2", out, source};
  const std::optional<QStringList> unprivileged = AsUnprivileged(command, {"HOME=" + f.dir.path()});
  if (!unprivileged) GTEST_SKIP() << "running as root without setpriv";
  command = *unprivileged;
  ExpectFailure({command, out, QStringLiteral("Permission denied"), out});
}

// A file system that fills up under the remux: a small tmpfs mounted in a
// mount namespace of the run's own, listed before the namespace goes.
TEST(RemuxCommand, AFullDiskNamesTheOutputAndLeavesNoHalfFile) {
  OpenFolder f;
  const QString full = f.Path("full");
  ASSERT_TRUE(QDir().mkdir(full));
  const QString out = full + QStringLiteral("/out.avi");
  const QString script =
      QStringLiteral("mount -t tmpfs -o size=1m tmpfs \"$1\" || exit 77; \"$2\" --remux 2 \"$3\" \"$4\"; rc=$?; "
                     "echo \"left:$(ls -A \"$1\")\" >&2; exit $rc");
  const ProcessResult probe = RunProgram("unshare", {"-rm", "true"});
  if (probe.exitCode != 0) GTEST_SKIP() << "no mount namespace here: " << probe.err.toStdString();
  const ProcessResult r = RunProgram(
      "unshare", {"-rm", "sh", "-c", script, "sh", full, CliPath(), out, ClipPath("type1_pal.avi")});
  if (r.exitCode == 77) GTEST_SKIP() << "tmpfs cannot be mounted here: " << r.err.toStdString();
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  const QString err = QString::fromUtf8(r.err);
  EXPECT_TRUE(err.contains(out + QStringLiteral(": No space left on device"))) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("left:\n"))) << err.toStdString();
}

TEST(RemuxCommand, ASourceAlreadyInThatLayoutOrTheOutputAsItsOwnSourceIsRefused) {
  OpenFolder f;
  const QString type2 = ClipPath("type2_pal.avi");
  const QString out = f.Path("out.avi");
  ExpectFailure({{CliPath(), "--remux", "2", out, type2}, type2, QStringLiteral("DV type 2 already"), out});
  const QString source = CopyClip("type1_pal.avi", f.dir.path());
  const QByteArray before = ReadBytes(source);
  ExpectFailure({{CliPath(), "--remux", "2", source, source}, source, QStringLiteral("replace its own source"), {}});
  EXPECT_TRUE(ReadBytes(source) == before);
  const ProcessResult usage = RunProgram(CliPath(), {"--remux", "3", out, source});
  EXPECT_EQ(usage.exitCode, 2);
}

}  // namespace
}  // namespace tavrin
