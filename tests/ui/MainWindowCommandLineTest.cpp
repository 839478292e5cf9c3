// The command line reaches the window once: files are listed, then the
// switch words run in order over them, each command word after the end of
// the command before it, and "quit" ends the program after the last one.
#include "ui/MainWindowFixture.h"

#include "support/TestSupport.h"
#include "app/TListFichierMan.h"
#include "app/TNopeAction.h"
#include "app/TKtAppliMan.h"
#include "app/TKtScript.h"
#include "commands/CommandEngine.h"

#include <QApplication>
#include <QFile>
#include <QLabel>

namespace tavrin::ui::test {
namespace {

using tavrin::test::CopyClip;

// Runs until the command words have all run (each command to its end).
void RunWords(TUIForm& w) {
  for (int i = 0; i < 50; ++i) {
    w.ce().WaitIdle();
    QCoreApplication::processEvents();
  }
}

TEST_F(MainWindowTest, CommandWordsRunAfterTheFilesAreListedInTheirOrder) {
  const QString clip = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  // The word comes first, the file after it: the word still finds the file.
  TUIForm& w = Make({QStringLiteral("/cd"), clip, QStringLiteral("/x")});
  RunWords(w);
  EXPECT_EQ(w.List().Count(), 1);
  EXPECT_TRUE(QFile::exists(Videos() + QStringLiteral("/type2_pal.scn")));
  // The text export needs the scene file the word before it made.
  EXPECT_TRUE(QFile::exists(Videos() + QStringLiteral("/type2_pal_scn.txt")));
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
}

TEST_F(MainWindowTest, QuitClosesAfterTheLastWordButNotAlone) {
  const QString clip = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  TUIForm& w = Make({clip, QStringLiteral("/cd"), QStringLiteral("quit")});
  RunWords(w);
  EXPECT_TRUE(QFile::exists(Videos() + QStringLiteral("/type2_pal.scn")));
  EXPECT_FALSE(w.isVisible());

  TUIForm& alone = Make({QStringLiteral("quit")});
  RunWords(alone);
  EXPECT_TRUE(alone.isVisible());
}

TEST_F(MainWindowTest, AWordWhoseActionDoesNotApplyIsSkippedAndTheNextRuns) {
  const QString clip = CopyClip(QStringLiteral("type1_pal.avi"), Videos());
  // A type 1 file cannot be converted into type 1.
  TUIForm& w = Make({clip, QStringLiteral("/1"), QStringLiteral("/cd")});
  RunWords(w);
  EXPECT_FALSE(QFile::exists(Videos() + QStringLiteral("/type1_pal_type1.avi")));
  EXPECT_TRUE(QFile::exists(Videos() + QStringLiteral("/type1_pal.scn")));
}

TEST_F(MainWindowTest, ArgumentsAreHandedOverOnlyAtTheFirstActivation) {
  const QString clip = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  TUIForm& w = Make({clip});
  ASSERT_EQ(w.List().Count(), 1);
  w.List().SelectAll(true);
  w.ficman().naClearSelected->trigger();
  Settle();
  ASSERT_EQ(w.List().Count(), 0);
  // The window loses the focus and gets it back.
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(&w);
  QEvent activation(QEvent::ActivationChange);
  QCoreApplication::sendEvent(&w, &activation);
  Settle();
  EXPECT_EQ(w.List().Count(), 0);
  EXPECT_EQ(w.View(), 1);
}

TEST_F(MainWindowTest, ScriptsReachTheWindowsHandlers) {
  TUIForm& w = Make();
  Open({CopyClip(QStringLiteral("type2_pal.avi"), Videos()), CopyClip(QStringLiteral("type2_ntsc.avi"), Videos())});
  TKtScript& script = w.am().Script();
  ASSERT_TRUE(script.CompileScript(QStringLiteral("begin\n  sortbysize;\n  SelectAll;\n  createscnbydate;\nend.")))
      << script.Messages().join(u'\n').toStdString();
  ASSERT_TRUE(script.RunScript()) << script.Messages().join(u'\n').toStdString();
  RunWords(w);
  EXPECT_EQ(w.List().SortIndex(), SortOrder::Size);
  EXPECT_EQ(w.List().SelectedCount(), 2);
  EXPECT_TRUE(QFile::exists(Videos() + QStringLiteral("/type2_pal.scn")));
  EXPECT_TRUE(QFile::exists(Videos() + QStringLiteral("/type2_ntsc.scn")));
}

TEST(MainWindowProgram, FileThenCreateScenesThenQuitLeavesTheSceneFileAndExitsZero) {
  QTemporaryDir dir;
  const QString clip = CopyClip(QStringLiteral("type2_pal.avi"), dir.path());
  const QStringList environment = {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("HOME=") + dir.path(),
                                   QStringLiteral("XDG_CONFIG_HOME=") + dir.path() + QStringLiteral("/config")};
  const auto run = tavrin::test::RunProgram(QStringLiteral(TAVRIN_GUI_PATH),
                                            {clip, QStringLiteral("/cd"), QStringLiteral("quit")}, environment);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/type2_pal.scn")));
}

}  // namespace
}  // namespace tavrin::ui::test
