// tavrin-cli running commands by their switch words, as a new user would:
// files that ffmpeg and dvgrab wrote, chained words, each way of answering,
// the exit statuses, the progress bar on a terminal and Ctrl-C.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace tavrin {
namespace {

using namespace test;

class CommandWords : public ::testing::Test {
 protected:
  ProcessResult Cli(const QStringList& args) {
    return RunProgram(CliPath(), args, {"HOME=" + dir.path(), "XDG_CONFIG_HOME=" + dir.filePath("config")});
  }
  QString Copy(const char* clip, const char* as) {
    const QString path = dir.filePath(QLatin1String(as));
    QFile::copy(ClipPath(QLatin1String(clip)), path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
  }
  QTemporaryDir dir;
};

// Words run in order, each to its end, over the files dvgrab and ffmpeg
// wrote; the files a command adds are printed and ffprobe reads them.
TEST_F(CommandWords, ChainedWordsRunInOrder) {
  const QString t1 = Copy("type1_pal.avi", "grab.avi");
  const QString t2 = Copy("type2_pal.avi", "ff.avi");
  const ProcessResult r = Cli({t1, t2, "/cd", "/x", "/2"});
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  for (const char* name : {"grab.scn", "ff.scn", "grab_scn.txt", "ff_scn.txt"})
    EXPECT_TRUE(QFile::exists(dir.filePath(QLatin1String(name)))) << name;
  EXPECT_EQ(r.out, (dir.filePath("grab_type2.avi") + '\n').toUtf8()) << "only type 1 offers type 2";
  EXPECT_EQ(RunProgram("ffprobe", {"-v", "error", dir.filePath("grab_type2.avi")}).exitCode, 0);
  EXPECT_TRUE(r.err.contains("Creating a scn file for grab.avi by datecode"));
  const ProcessResult quiet = Cli({"--quiet", "--yes", t1, "/cd"});
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_FALSE(quiet.err.contains("Creating")) << quiet.err.constData();
}

// An existing scene file: each answer option, and no answer at all.
TEST_F(CommandWords, AnswersToTheOverwriteQuestion) {
  const QString video = Copy("type2_pal.avi", "v.avi");
  const QString scn = dir.filePath("v.scn");
  const struct {
    const char* option;
    int exit;
    bool rewritten;
  } cases[] = {{nullptr, 1, false}, {"--no", 0, false}, {"--no-to-all", 0, false},
               {"--yes", 0, true},  {"--yes-to-all", 0, true}};
  for (const auto& c : cases) {
    WriteBytes(scn, "old");
    QStringList args{video, "/cd"};
    if (c.option) args.prepend(QLatin1String(c.option));
    const ProcessResult r = Cli(args);
    EXPECT_EQ(r.exitCode, c.exit) << (c.option ? c.option : "none") << r.err.constData();
    EXPECT_EQ(ReadBytes(scn) != "old", c.rewritten) << (c.option ? c.option : "none");
    if (!c.option) {
      EXPECT_TRUE(r.err.contains("Do you want to overwrite the existing file " + scn.toUtf8() + " ?"));
      EXPECT_TRUE(r.err.contains("--yes-to-all")) << "the message names the options";
    }
  }
}

// The help lists the words that run commands, with the values they take;
// the abort words, which mean nothing between commands here, are left out.
TEST_F(CommandWords, HelpListsTheCommandWords) {
  const ProcessResult r = Cli({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* line : {"  /2 ", "  /od=DAYS|DATE ", "  /ci=N ", "  /k=TEXT ", "  /e=NUMBER "})
    EXPECT_TRUE(r.out.contains(line)) << line;
  EXPECT_FALSE(r.out.contains("  /brk ")) << r.out.constData();
}

// A command its settings keep from running fails the run and says why.
TEST_F(CommandWords, ACommandTheSettingsForbidFails) {
  const QString video = Copy("type1_pal.avi", "v.avi");
  const ProcessResult r = Cli({video, "/f3"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("/f3: cannot run with the current settings")) << r.err.constData();
}

// Bad words and values stop the run before anything is written.
TEST_F(CommandWords, UsageErrorsBeforeAnythingRuns) {
  const QString video = Copy("type1_pal.avi", "v.avi");
  const struct {
    QStringList args;
    const char* says;
  } cases[] = {
      {{video, dir.filePath("missing.avi"), "/2"}, "missing.avi"},
      {{video, "/2", "/od"}, "/od needs a value"},
      {{video, "/2", "/y=abc"}, "not a number"},
      {{video, "/2", "/ci=abc"}, "not a whole number"},
      {{video, "/2", "/od=yesterday"}, "neither a number of days nor a date"},
      {{"--yes", "--no", video, "/2"}, "exclude each other"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = Cli(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.constData();
    EXPECT_FALSE(QFile::exists(dir.filePath("v_type2.avi")));
  }
}

// A file that fails reports its command's error with the full path and
// exits 1; the other files are still done.
TEST_F(CommandWords, AFailedFileFailsTheRun) {
  const QString good = Copy("type1_pal.avi", "good.avi");
  const QString cut = Copy("type1_pal.avi", "cut.avi");
  QFile file(cut);
  ASSERT_TRUE(file.resize(file.size() * 2 / 3));
  const ProcessResult r = Cli({good, cut, "/2"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("An error occured while converting " + cut.toUtf8() + " in type 2")) << r.err.constData();
  EXPECT_TRUE(QFile::exists(dir.filePath("good_type2.avi")));
  EXPECT_FALSE(QFile::exists(dir.filePath("cut_type2.avi")));
}

// On a terminal the command shows a progress bar on stderr.
TEST_F(CommandWords, ProgressBarOnATerminal) {
  const QString script = QStandardPaths::findExecutable("script");
  if (script.isEmpty()) GTEST_SKIP() << "script (util-linux) is not installed";
  const QString video = Copy("type1_pal.avi", "v.avi");
  const QString command = QStringLiteral("'%1' '%2' /2").arg(CliPath(), video);
  const ProcessResult r = RunProgram(script, {"-qec", command, "/dev/null"},
                                     {"HOME=" + dir.path(), "XDG_CONFIG_HOME=" + dir.filePath("config")});
  EXPECT_EQ(r.exitCode, 0) << r.out.constData();
  EXPECT_TRUE(QRegularExpression(R"(\[[# ]{40}\] +\d+%)").match(QString::fromUtf8(r.out)).hasMatch())
      << r.out.constData();
}

// The renames at the command line: a template numbered from 1 for each
// file, the datecode in a pattern whose ":" cannot stand in a name, and the
// shortening back; the scene file travels with its video.
TEST_F(CommandWords, RenamesByTemplateDatecodeAndShortening) {
  QStringList videos;
  for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
    videos << dir.filePath(QLatin1String(name));
    ASSERT_EQ(RunProgram(DvgenPath(), {"--frames", "3", "--start", "2010-05-01 14:05:09", videos.last()}).exitCode, 0);
  }
  WriteBytes(dir.filePath("b.scn"), "");
  const ProcessResult renamed = Cli(QStringList{"--yes", "--set", "TemplateRenommer=ClipDV%N"} + videos + QStringList{"/r"});
  EXPECT_EQ(renamed.exitCode, 0) << renamed.err.constData();
  for (const char* name : {"ClipDV001.avi", "ClipDV002.avi", "ClipDV002.scn", "ClipDV003.avi"})
    EXPECT_TRUE(QFile::exists(dir.filePath(QLatin1String(name)))) << name;

  const QString clip = dir.filePath("ClipDV001.avi");
  const ProcessResult dated = Cli({"--yes", "--set", "FormatAjouterDatecode=hh:nn", clip, "/d"});
  EXPECT_EQ(dated.exitCode, 0) << dated.err.constData();
  EXPECT_TRUE(QFile::exists(dir.filePath("ClipDV001_14.05.avi")));
  const ProcessResult shortened = Cli({"--yes", dir.filePath("ClipDV001_14.05.avi"), "/sh"});
  EXPECT_EQ(shortened.exitCode, 0) << shortened.err.constData();
  EXPECT_TRUE(QFile::exists(clip));
  // Without an answer, nothing is renamed.
  const ProcessResult unanswered = Cli({clip, "/d"});
  EXPECT_EQ(unanswered.exitCode, 1);
  EXPECT_TRUE(unanswered.err.contains("Do you want to rename ClipDV001.avi to ")) << unanswered.err.constData();
  EXPECT_TRUE(QFile::exists(clip));
}

// Ctrl-C aborts the conversion and every later word; what was written is
// a valid file.
TEST_F(CommandWords, InterruptLeavesAValidOutput) {
  const QString video = dir.filePath("long.avi");
  ASSERT_EQ(RunProgram(DvgenPath(), {"--type", "1", "--frames", "1500", video}).exitCode, 0);
  QProcess cli;
  QStringList environment = QProcess::systemEnvironment();
  environment << "HOME=" + dir.path() << "XDG_CONFIG_HOME=" + dir.filePath("config");
  cli.setEnvironment(environment);
  cli.start(CliPath(), {video, "/2", "/cd"});
  ASSERT_TRUE(cli.waitForStarted());
  const QString output = dir.filePath("long_type2.avi");
  for (int i = 0; i < 2000 && QFileInfo(output).size() < 1000000 && cli.state() == QProcess::Running; ++i)
    QThread::msleep(5);
  ::kill(pid_t(cli.processId()), SIGINT);
  ASSERT_TRUE(cli.waitForFinished(60000));
  if (cli.exitCode() == 0) GTEST_SKIP() << "the conversion ended before the interrupt";
  EXPECT_EQ(cli.exitCode(), 130) << cli.readAllStandardError().constData();
  EXPECT_FALSE(QFile::exists(dir.filePath("long.scn"))) << "the later word did not run";
  EXPECT_EQ(RunProgram("ffprobe", {"-v", "error", output}).exitCode, 0);
}

}  // namespace
}  // namespace tavrin
