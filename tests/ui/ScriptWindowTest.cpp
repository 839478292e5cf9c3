/*
 * Drives a ScriptWindow with QTest key and mouse events and checks what the editor, memo, status
 * bar, files and script action show afterwards. The fixture registers one check action with the
 * script name "Flag" and binds it to a tool button, so clicking the button is an action the macro
 * recorder can see. It also shows and activates the window, so that function keys reach it. The
 * file tests replace AskSaveChanges with a lambda, which stands in for the question that would
 * otherwise block the run.
 */
#include "app/MacroRecorder.h"
#include "app/TCheckAction.h"
#include "app/TKtAppliMan.h"
#include "support/TestSupport.h"
#include "ui/ScriptWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using tavrin::TCheckAction;
using tavrin::TKtActionList;
using tavrin::TKtAppliMan;

QStringList EditorLines(const ScriptWindow& window) { return window.Editor()->toPlainText().split('\n'); }
QStringList MemoLines(const ScriptWindow& window) { return window.Memo()->toPlainText().split('\n'); }
// The recording test compares this colour before and after recording to see whether the window is
// in recording mode.
QColor EditorColour(const ScriptWindow& window) { return window.Editor()->palette().color(QPalette::Base); }

// Selecting everything and inserting replaces the text through the editor's own editing path. That
// counts as a change, so the status word becomes "Modified".
void SetScript(ScriptWindow& window, const QString& text) {
  window.Editor()->setFocus();
  window.Editor()->selectAll();
  window.Editor()->insertPlainText(text);
}

struct ScriptWindowFixture : ::testing::Test {
  // Members are built in declaration order, so manager already exists when window's initializer
  // calls it.
  ScriptWindowFixture() : window(manager.ScriptWindow()) {
    // Resets the recorder's nesting before each test, so an earlier test cannot leave it in a
    // nested state.
    tavrin::MacroRecorder::ClearNested();
    flag = list.Create<TCheckAction>("caFlag");
    // The recorded lines take this name, which is why the macro test expects "setFlag(...)".
    flag->SetScriptName("Flag");
    manager.AddList("Commands", list);
    // Clicking the button toggles flag through the action, the same way the user would.
    button.setDefaultAction(flag);
    window.show();
    // Keys are only delivered once the window is exposed and active, so the tests wait for both.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QApplication::setActiveWindow(&window);
  }
  void Press(Qt::Key key) { QTest::keyClick(window.Editor(), key); }

  TKtAppliMan manager;
  TKtActionList list;
  TCheckAction* flag = nullptr;
  QToolButton button;
  ScriptWindow window;
};

TEST_F(ScriptWindowFixture, ANewScriptCompilesAndRunsWithF5) {
  EXPECT_EQ(window.windowTitle(), "Script for Tavrin");
  EXPECT_EQ(EditorLines(window), tavrin::ScriptSession::NewScriptLines());
  EXPECT_EQ(window.StatusWord(), "New");
  EXPECT_EQ(window.statusBar()->findChildren<QLabel*>().first()->text(), "script.txt");
  Press(Qt::Key_F5);
  const QStringList memo = MemoLines(window);
  // indexOf gives -1 when the line is missing. The assert stops the test there, so the next
  // comparison never runs against -1.
  const qsizetype compiled = memo.indexOf("*** Compilation succeeded ***");
  ASSERT_GE(compiled, 0) << window.Memo()->toPlainText().toStdString();
  // Execution must be reported after compilation, not merely somewhere in the memo.
  EXPECT_GT(memo.indexOf("*** Succesfully Executed ***"), compiled);
}

TEST_F(ScriptWindowFixture, AScriptThatDoesNotCompileSaysSoAndDoesNotRun) {
  SetScript(window, "begin\n  nosuchthing(;\nend.");
  Press(Qt::Key_F5);
  const QStringList memo = MemoLines(window);
  EXPECT_TRUE(memo.contains("### Compilation Failed")) << window.Memo()->toPlainText().toStdString();
  EXPECT_TRUE(memo.contains("### Compilation not Ready"));
  // A failed compile must never go on to run the script.
  EXPECT_FALSE(memo.contains("*** Succesfully Executed ***"));
}

// F3 records, each click on a check action adds a line, F4 ends the macro;
// the recorded macro runs and sets the action again.
TEST_F(ScriptWindowFixture, RecordsAMacroAndRunsIt) {
  const QColor normal = EditorColour(window);
  Press(Qt::Key_F3);
  EXPECT_EQ(EditorColour(window), QColor(Qt::white));
  QTest::mouseClick(&button, Qt::LeftButton);
  // Two clicks check the flag and then uncheck it, so it ends unchecked and the macro holds True
  // and then False.
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_FALSE(flag->isChecked());
  Press(Qt::Key_F4);
  EXPECT_EQ(EditorColour(window), normal);
  const QStringList lines = EditorLines(window);
  // Six lines: the dated header, a blank line, begin, the two recorded calls and end.
  ASSERT_EQ(lines.size(), 6) << window.Editor()->toPlainText().toStdString();
  EXPECT_TRUE(lines[0].startsWith("//Macro saved on "));
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "begin");
  EXPECT_EQ(lines[3].trimmed(), "setFlag(True);");
  EXPECT_EQ(lines[4].trimmed(), "setFlag(False);");
  EXPECT_EQ(lines[5], "end.");
  EXPECT_EQ(window.StatusWord(), "Modified");

  // Stopping is no step: F4 again adds nothing.
  Press(Qt::Key_F4);
  EXPECT_EQ(EditorLines(window).size(), 6);

  // Runs a one-call script to show that the recorded command really drives the action.
  SetScript(window, "begin\n  setFlag(True);\nend.");
  Press(Qt::Key_F5);
  EXPECT_TRUE(MemoLines(window).contains("*** Succesfully Executed ***")) << window.Memo()->toPlainText().toStdString();
  EXPECT_TRUE(flag->isChecked());
}

// The macro keys belong to the script window: F5 in another window does not
// run the script.
TEST_F(ScriptWindowFixture, TheMacroKeysActInTheScriptWindowOnly) {
  QWidget other;
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  // With another window active, the script window's function-key shortcuts must not fire.
  QApplication::setActiveWindow(&other);
  QTest::keyClick(&other, Qt::Key_F5);
  QTest::keyClick(&other, Qt::Key_F3);
  EXPECT_TRUE(window.Memo()->toPlainText().isEmpty());
  // Nothing ran and no recording started.
  EXPECT_FALSE(manager.ScriptWindow().Recording());
}

TEST_F(ScriptWindowFixture, SavesOpensAndAsksBeforeDroppingChanges) {
  QTemporaryDir dir;
  const QString path = dir.filePath("macro.txt");
  SetScript(window, "begin\n  showmessage('hi');\nend.");
  EXPECT_EQ(window.StatusWord(), "Modified");
  ASSERT_TRUE(window.SaveAsFile(path));
  EXPECT_EQ(window.StatusWord(), "Saved");
  EXPECT_EQ(window.statusBar()->findChildren<QLabel*>().first()->text(), "macro.txt");
  // The file is written with CRLF line ends, including one after the last line.
  EXPECT_EQ(tavrin::test::ReadBytes(path), "begin\r\n  showmessage('hi');\r\nend.\r\n");

  // A changed script is not dropped without asking; Cancel keeps it.
  SetScript(window, "begin\nend.");
  int asked = 0;
  window.AskSaveChanges = [&](const QString& name) {
    ++asked;
    EXPECT_EQ(name, "macro.txt");
    // Cancel must make NewScript fail and keep the edited text untouched.
    return int(QMessageBox::Cancel);
  };
  EXPECT_FALSE(window.NewScript());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(window.Editor()->toPlainText(), "begin\nend.");
  // No discards the change without saving, so NewScript goes ahead.
  window.AskSaveChanges = [&](const QString&) { return int(QMessageBox::No); };
  EXPECT_TRUE(window.NewScript());
  EXPECT_EQ(EditorLines(window), tavrin::ScriptSession::NewScriptLines());
  EXPECT_EQ(window.StatusWord(), "New");

  ASSERT_TRUE(window.OpenFile(path));
  EXPECT_EQ(window.StatusWord(), "Open");
  EXPECT_EQ(EditorLines(window), QStringList({"begin", "  showmessage('hi');", "end."}));
  // Opening a file also updates the script lines that the manager's window reports.
  EXPECT_EQ(manager.ScriptWindow().Lines(), EditorLines(window));
  EXPECT_EQ(window.RecentFiles().first(), path);
}

TEST_F(ScriptWindowFixture, AFileThatCannotBeWrittenOrReadIsTold) {
  QTemporaryDir dir;
  // Each failed save or open emits one status message, so two failures give exactly two.
  QSignalSpy status(&window, &ScriptWindow::StatusText);
  EXPECT_FALSE(window.SaveAsFile(dir.filePath("no/such/folder/x.txt")));
  EXPECT_FALSE(window.OpenFile(dir.filePath("missing.txt")));
  EXPECT_EQ(status.count(), 2);
  // Neither failure changes the file state, so the status stays "New".
  EXPECT_EQ(window.StatusWord(), "New");
}

// While the editor has the focus Ctrl+V pastes text; elsewhere it opens the
// file the clipboard names.
TEST_F(ScriptWindowFixture, CtrlVPastesTextInTheEditorAndOpensAFileElsewhere) {
  QTemporaryDir dir;
  const QString path = dir.filePath("pasted.txt");
  tavrin::test::WriteBytes(path, "begin\r\nend.\r\n");
  QApplication::clipboard()->setText(path);

  window.Editor()->setFocus();
  window.Editor()->moveCursor(QTextCursor::End);
  // With the editor focused, the clipboard path is pasted as plain text and no file is opened.
  QTest::keyClick(window.Editor(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(window.Editor()->toPlainText().endsWith(path));
  EXPECT_TRUE(window.CurrentFile().isEmpty());

  // The paste above modified the editor, so opening a file would ask first; the answer is No.
  window.AskSaveChanges = [](const QString&) { return int(QMessageBox::No); };
  window.Memo()->setFocus();
  QTest::keyClick(window.Memo(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(window.CurrentFile(), path);
  // With the memo focused, the same keys open the file the clipboard names, and its CRLF ends are
  // read as single line breaks.
  EXPECT_EQ(window.Editor()->toPlainText(), "begin\nend.");
}

TEST_F(ScriptWindowFixture, ClosingTheWindowUnchecksTheScriptAction) {
  manager.SetPageView(tavrin::AppPage::Script, [this](bool shown) { window.setVisible(shown); });
  manager.caScript->SetChecked(true);
  // Sends the window's Closed signal to the manager, which is expected to uncheck caScript.
  QObject::connect(&window, &ScriptWindow::Closed, &window, [this] { manager.WindowClosed(tavrin::AppPage::Script); });
  window.close();
  EXPECT_FALSE(manager.caScript->isChecked());
}

}  // namespace
