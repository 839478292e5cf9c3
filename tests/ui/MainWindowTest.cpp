// The main window as a user meets it: views, action states, the status bar,
// the messages other threads post, the copy menu, shortcuts and closing.
#include "ui/MainWindowFixture.h"
#include "ui/PlayerTexts.h"

#include "support/TestSupport.h"
#include "base/TextFormat.h"
#include "app/TCheckAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtAppliMan.h"
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include "app/TKtActionList.h"
#include "app/TListFichierMan.h"
#include "app/TNopeAction.h"
#include "files/FichierList.h"
#include <QProgressBar>
#include "commands/CommandEngine.h"
#include "scenes/SceneEditorPrompts.h"
#include "scenes/SceneListModel.h"
#include "files/VideoSceneContext.h"
#include "ui/FileListWidget.h"
#include "ui/InfoPanel.h"
#include "ui/TLinkEdit.h"
#include "ui/WindowHost.h"
#include "ui/WindowMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>

namespace tavrin::ui::test {
namespace {

using tavrin::test::ClipPath;
using tavrin::test::CopyClip;

// With a rate the last field is a two-digit frame count; with rate 0 it is three digits of
// milliseconds.
TEST(MainWindowTexts, PositionTextCountsFramesOrTime) {
  // 1500 frames at 25 a second are 60 s: 0 h, 1 min, 0 s, frame 0.
  EXPECT_EQ(PlayerPositionText(1500, 25), QStringLiteral("0:01:00:00"));
  // 1512 frames: 60 s and 12 frames.
  EXPECT_EQ(PlayerPositionText(1512, 25), QStringLiteral("0:01:00:12"));
  // Without a rate the position is in 100-ns units: 1.5 s.
  EXPECT_EQ(PlayerPositionText(15000000, 0), QStringLiteral("0:00:01:500"));
  // 3 h 25 min 45 s at 29.97: s = trunc(368999 / 29.97) = 12312.
  EXPECT_EQ(PlayerPositionText(368999, 29.97), QStringLiteral("3:25:12:") + QString::number(int(368999 - 12312 * 29.97)).rightJustified(2, u'0'));
}

// Each count takes an s only from 2 up, so 0 and 1 stay singular; the total's s follows its number
// directly, as in 3s.
TEST(MainWindowTexts, CountLabelPluralsFollowEachCount) {
  const struct {
    int selected, total;
    const char* text;
  } rows[] = {
      {1, 3, "1 file on 3s - by size"},
      {0, 1, "0 file on 1 - by size"},
      {2, 2, "2 files on 2s - by size"},
      {0, 0, "0 file on 0 - by size"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(CountLabelText(row.selected, row.total, QStringLiteral("by size")), QString::fromLatin1(row.text));
}

TEST(MainWindowTexts, CaptionAndVersionText) {
  EXPECT_EQ(MainWindowCaption(), QStringLiteral("Tavrin 8.3.7 en by Brisko"));
  // The preferences text has two spaces before the last word where the caption has one.
  EXPECT_EQ(PreferencesVersionText(), QStringLiteral("Tavrin 8.3.7 en by  Brisko"));
}

// With no files, every action is hidden and disabled, only the Files and ? menus show, and view 1
// shows the welcome panel.
TEST_F(MainWindowTest, EmptyListHidesAndDisablesEveryActionAndTheirMenus) {
  TUIForm& w = Make();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Tavrin 8.3.7 en by Brisko"));
  // al() gives every action of the main list, so no action escapes the check.
  for (TKtAction* action : w.al().Actions()) {
    EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
  }
  for (const char* title : {"Display", "Video", "Rename", "Convert", "Inlay", "Scenes"})
    EXPECT_FALSE(w.TopMenu(QString::fromLatin1(title))->menuAction()->isVisible()) << title;
  for (const char* title : {"Files", "?"}) EXPECT_TRUE(w.TopMenu(QString::fromLatin1(title))->menuAction()->isVisible());
  EXPECT_EQ(w.View(), 1);
  EXPECT_TRUE(w.VidePanel()->isVisible());
  auto* welcome = w.VidePanel()->findChild<TLinkEdit*>(QStringLiteral("WelcomeText"));
  ASSERT_NE(welcome, nullptr);
  // The panel shows the window's own welcome text, unchanged.
  EXPECT_EQ(welcome->RichText(), TUIForm::WelcomeText());
  EXPECT_TRUE(welcome->toPlainText().contains(QStringLiteral("Only the files with extension .avi, .dv, .dif, .mov or .mkv will be processed.")));
  // Shown in the text colour, not greyed out.
  QTextCursor cursor(welcome->document());
  // charFormat reads the character before the cursor, so the cursor moves one character in to read
  // the first character's format.
  cursor.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(cursor.charFormat().foreground().color(), welcome->palette().color(QPalette::Active, QPalette::Text));
  EXPECT_EQ(w.StatusLabel()->text(), QStringLiteral("Ready"));
}

TEST_F(MainWindowTest, OneFileDroppedOnAnEmptyListBecomesActiveInViewZero) {
  TUIForm& w = Make();
  const QString clip = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  // Open drops the file and then settles, so the list, the active file and the view have all been
  // updated before the checks.
  Open({clip});
  ASSERT_NE(w.CurrentVideo(), nullptr);
  EXPECT_EQ(w.CurrentVideo()->FullName, clip);
  EXPECT_EQ(w.View(), 0);
  EXPECT_FALSE(w.VidePanel()->isVisible());
  EXPECT_EQ(w.InfoPanel()->NameText(), QStringLiteral("type2_pal.avi"));
  // A file dropped alone is selected, so the label reads one selected out of one, followed by the
  // sort's caption.
  EXPECT_EQ(w.CountLabel()->text(), QStringLiteral("1 file on 1 - in alphabetical order"));
  EXPECT_TRUE(w.TopMenu(QStringLiteral("Convert"))->menuAction()->isVisible());
  // Emptying the list brings the welcome panel back.
  w.ficman().naVider->trigger();
  // Settling lets the empty list's updates run before the view is read.
  Settle();
  EXPECT_EQ(w.View(), 1);
  EXPECT_EQ(w.CurrentVideo(), nullptr);
  // Three dashes stand for no current file.
  EXPECT_EQ(w.InfoPanel()->NameText(), QStringLiteral("---"));
}

TEST_F(MainWindowTest, ViewsPlaceThePanesAndMirrorMovesTheColumn) {
  TUIForm& w = Make();
  Open({CopyClip(QStringLiteral("type2_pal.avi"), Videos())});
  // The player's slot is fetched by name; its position shows where the panes are.
  QWidget* player = w.Slot(QStringLiteral("VueFrame"));
  ASSERT_EQ(w.View(), 0);
  // Mirror on (the default): the column at the left, the player after it.
  EXPECT_EQ(w.InfoPanel()->x(), 0);
  // 296 is the width of the column, as the later checks of the panel width and minimum width show.
  EXPECT_EQ(player->x(), 296);
  auto* mirror = dynamic_cast<TCheckAction*>(A("caListeGauche"));
  mirror->SetChecked(false);
  EXPECT_EQ(player->x(), 0);
  // With mirror off the column sits at the right edge: its x plus 296 is the central widget's
  // width.
  EXPECT_EQ(w.InfoPanel()->x() + 296, w.centralWidget()->width());
  EXPECT_EQ(w.InfoPanel()->width(), 296);
  // The file list sits in the same column, directly under the info panel.
  EXPECT_EQ(w.FileList()->parentWidget()->y(), w.InfoPanel()->height());
  mirror->SetChecked(true);

  auto* videoOnly = dynamic_cast<TCheckAction*>(A("caVideoSeule"));
  // Triggering toggles between view 0 and view 2, where the player alone fills the central widget.
  videoOnly->Trigger();
  EXPECT_EQ(w.View(), 2);
  EXPECT_FALSE(w.InfoPanel()->isVisible());
  EXPECT_FALSE(w.FileList()->isVisible());
  EXPECT_EQ(player->geometry(), w.centralWidget()->rect());
  videoOnly->Trigger();
  EXPECT_EQ(w.View(), 0);

  auto* reduced = dynamic_cast<TCheckAction*>(A("caVueReduite"));
  reduced->Trigger();
  // View 3 keeps the info panel at the top left with the player under it, hides the list and lets
  // the window narrow to the column's width.
  EXPECT_EQ(w.View(), 3);
  EXPECT_TRUE(w.InfoPanel()->isVisible());
  EXPECT_FALSE(w.FileList()->isVisible());
  EXPECT_EQ(w.InfoPanel()->pos(), QPoint(0, 0));
  EXPECT_EQ(player->y(), w.InfoPanel()->height());
  EXPECT_EQ(w.minimumWidth(), 296);
  reduced->Trigger();
  EXPECT_EQ(w.View(), 0);
  // Going back to view 0 restores the 740 by 550 minimum.
  EXPECT_EQ(w.minimumSize(), QSize(740, 550));
}

TEST_F(MainWindowTest, ACommandThatAppliesToNoSelectedFileIsDisabled) {
  TUIForm& w = Make();
  const QString notDv = CopyClip(QStringLiteral("mjpeg.avi"), Videos());
  const QString dv = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  Open({notDv, dv});
  TAbstractFichierListBox& list = w.List();
  // Found by its record rather than by row, since the sort decides which row it is on.
  const int mjpeg = list.IndexOf(list.Cache().Get(notDv));
  ASSERT_GE(mjpeg, 0);
  list.SelectAll(false);
  for (int i = 0; i < list.Count(); ++i) list.SetSelected(i, i == mjpeg);
  list.SetActive(mjpeg);
  // Refresh recomputes the actions' states from the selection that was just set.
  list.Refresh();
  QAction* toType1 = A("ccConvertirDV1");
  EXPECT_TRUE(toType1->isVisible());
  // Visible but disabled: the only selected file cannot take this conversion.
  EXPECT_FALSE(toType1->isEnabled());
  // The type 2 file selected as well: one file it applies to is enough.
  list.SetSelected(1 - mjpeg, true);
  list.Refresh();
  EXPECT_TRUE(toType1->isEnabled());
}

TEST_F(MainWindowTest, WindowMessagesChangeOnlyWhatTheirValuesSay) {
  TUIForm& w = Make();
  Open({CopyClip(QStringLiteral("type2_pal.avi"), Videos())});
  TaviFichier* video = w.CurrentVideo();
  ASSERT_NE(video, nullptr);
  // The aspect arithmetic below needs this 720-pixel width.
  ASSERT_EQ(video->Width, 720);
  // 16:9 on a 720-pixel-wide video: 720 * 9 div 16 = 405; 4:3: 540.
  w.PostMessage(WM_ASPECT_CHANGED, 1);
  Settle();
  EXPECT_EQ(video->Height, 405);
  w.PostMessage(WM_ASPECT_CHANGED, 0);
  Settle();
  // 4:3 on the same width: 720 * 3 div 4 = 540.
  EXPECT_EQ(video->Height, 540);

  QAction* play = A("caPlayPause");
  const QString caption = play->text();
  // State 2 unchecks the action without changing its caption; state 1 checks it and shows Pause.
  w.PostMessage(WM_PLAY_STATE, 2);
  Settle();
  EXPECT_FALSE(play->isChecked());
  EXPECT_EQ(play->text(), caption);
  w.PostMessage(WM_PLAY_STATE, 1);
  Settle();
  EXPECT_TRUE(play->isChecked());
  EXPECT_EQ(play->text(), QStringLiteral("Pause"));

  // The position texts travel by value.
  TDisplayRecord texts;
  texts.Datecode = QStringLiteral("14/06/2005 10:20:31");
  texts.Timecode = QStringLiteral("00:00:01.00");
  // PositionTick posts the texts; changing the record afterwards checks that the panel gets the
  // copy taken at posting.
  w.PositionTick(25, texts);
  texts.Datecode = QStringLiteral("changed after posting");
  // Only the window's posted messages: the player, playing, would put its
  // own texts in the panel at its next tick.
  QCoreApplication::sendPostedEvents(&w);
  EXPECT_EQ(w.InfoPanel()->DatecodeText(), QStringLiteral("14/06/2005 10:20:31"));
  EXPECT_EQ(w.InfoPanel()->TimecodeText(), QStringLiteral("00:00:01.00"));

  // Select the first item.
  w.List().SetActive(-1);
  w.PostMessage(WM_SELECT_FIRST);
  Settle();
  EXPECT_EQ(w.List().ItemIndex(), 0);
}

TEST_F(MainWindowTest, ErrorBoxesEndWithOneCarriageReturnAndTheKindsText) {
  TUIForm& w = Make();
  const struct {
    commands::TErrorType kind;
    const char* text;
  } rows[] = {
      {commands::etNoError, "Bad file\r"},
      {commands::etError, "Bad file\rThe current file has been aborted."},
      {commands::etAllError, "Bad file\rThe command will be aborted."},
  };
  for (const auto& row : rows) {
    boxes.clear();
    // A gauge is started before each box so the check can show that reporting an error hides it.
    w.InfoPanel()->StartGauge(10);
    w.ShowError(QStringLiteral("Bad file"), row.kind);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString::fromLatin1(row.text));
    // isVisibleTo the panel reads the gauge's own state, whether or not the panel is on screen.
    EXPECT_FALSE(w.InfoPanel()->Gauge()->isVisibleTo(w.InfoPanel()));
  }
}

TEST_F(MainWindowTest, StatusBarShowsCommandMessagesInGreenAndReadyAfter) {
  TUIForm& w = Make();
  w.ShowCommandMessage(QStringLiteral("Converting clip.avi"));
  EXPECT_EQ(w.StatusLabel()->text(), QStringLiteral("Converting clip.avi"));
  // Command messages get a green background of 192, 220, 192; ending the command puts Ready back.
  EXPECT_EQ(w.StatusLabel()->palette().color(QPalette::Window), QColor(192, 220, 192));
  w.CommandStarted();
  EXPECT_TRUE(w.CommandRunning());
  w.CommandEnded();
  EXPECT_FALSE(w.CommandRunning());
  EXPECT_EQ(w.StatusLabel()->text(), QStringLiteral("Ready"));
}

TEST_F(MainWindowTest, TheEnginesProgressMovesTheGauge) {
  TUIForm& w = Make();
  // The host relays the engine's progress and messages to this window.
  WindowHost host(w);
  QProgressBar* gauge = w.InfoPanel()->Gauge();
  host.StartProgress(200);
  // The panel itself is hidden while the list is empty.
  EXPECT_TRUE(gauge->isVisibleTo(w.InfoPanel()));
  EXPECT_EQ(gauge->maximum(), 200);
  EXPECT_EQ(gauge->value(), 0);
  // Values are passed straight through: 80 of 200 shows as 80.
  host.SetProgress(80);
  EXPECT_EQ(gauge->value(), 80);
  host.EndProgress();
  EXPECT_FALSE(gauge->isVisibleTo(w.InfoPanel()));
  host.Message(QStringLiteral("Working"));
  EXPECT_EQ(w.StatusLabel()->text(), QStringLiteral("Working"));
}

TEST_F(MainWindowTest, TotalDurationBoxSumsSelectedAndAllFiles) {
  TUIForm& w = Make();
  // 75 PAL frames and 60 NTSC frames.
  Open({CopyClip(QStringLiteral("type2_pal.avi"), Videos()), CopyClip(QStringLiteral("type2_ntsc.avi"), Videos())});
  ASSERT_EQ(w.List().Count(), 2);
  w.List().SelectAll(false);
  w.List().SetActive(0);
  std::int64_t total = 0;
  // Each record is a video, so the cast reaches Duration; the total covers both, the selected sum
  // only the active row 0.
  for (int i = 0; i < 2; ++i) total += static_cast<TaviFichier*>(w.List().Record(i))->Duration;
  const std::int64_t selected = static_cast<TaviFichier*>(w.List().Record(0))->Duration;
  boxes.clear();
  // Ctrl+J shows its box through the error override, which the fixture records in boxes.
  QTest::keyClick(&w, Qt::Key_J, Qt::ControlModifier);
  ASSERT_EQ(boxes.size(), 1u);
  // Checked against the same formatting helper, then for the fixed prefix and the CRLF pair
  // between the two sums.
  EXPECT_EQ(boxes[0].text, TotalDurationText(selected, total));
  EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Duration of selected videos  = ")));
  EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("\r\n\r\nTotal duration of all videos listed = ")));
}

TEST_F(MainWindowTest, EveryCopyMenuItemPutsItsTextOnTheClipboard) {
  TUIForm& w = Make();
  // A name in mixed case keeps its case: Linux names are case-sensitive.
  const QString clip = Videos() + QStringLiteral("/Holiday_Clip.avi");
  ASSERT_TRUE(QFile::copy(ClipPath(QStringLiteral("type2_pal.avi")), clip));
  Open({clip});
  ASSERT_NE(w.CurrentVideo(), nullptr);
  TBaseFrame& info = *w.InfoPanel();
  const TaviFichier& video = *w.CurrentVideo();
  // Most expected texts are read from the panel itself, so the test checks what each item copies,
  // not the formats.
  const std::pair<const char*, QString> rows[] = {
      {"Copy the datecode", info.DatecodeText()},
      {"Copy the timecode", info.TimecodeText()},
      {"Copy the codec", info.CodecText()},
      {"Copy the size of image", info.ImageText()},
      {"Copy the duration", info.DurationText()},
      {"Copy the framerate", info.FpsText()},
      {"Copy audio", info.Audio1Text() + QStringLiteral(" - ") + info.Audio2Text()},
      {"Copy the full name", clip},
      {"Copy the short name", QStringLiteral("Holiday_Clip.avi")},
      {"Copy the size of file", Format(QStringLiteral("%.0n"), {double(video.Size())})},
  };
  for (const auto& [caption, expected] : rows) {
    QAction* item = nullptr;
    // Items are matched by caption; if two shared one, the last would be used.
    for (QAction* a : w.CopyMenu()->actions())
      if (a->text() == QLatin1String(caption)) item = a;
    ASSERT_NE(item, nullptr) << caption;
    // Cleared first so that text left by the previous item cannot pass.
    QGuiApplication::clipboard()->clear();
    item->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected) << caption;
    // A non-empty expectation keeps an empty clipboard from matching an empty panel field.
    EXPECT_FALSE(expected.isEmpty()) << caption;
  }
}

TEST_F(MainWindowTest, ShortcutsReachTheirHandlers) {
  TUIForm& w = Make();
  Open({CopyClip(QStringLiteral("type2_pal.avi"), Videos()), CopyClip(QStringLiteral("type2_ntsc.avi"), Videos())});
  ASSERT_EQ(w.List().Count(), 2);
  // The window is made active because its shortcuts are only delivered to the active window.
  QApplication::setActiveWindow(&w);
  // Ctrl+A selects every file, again selects only the item index's.
  QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(w.List().SelectedCount(), 2);
  EXPECT_EQ(w.CountLabel()->text(), QStringLiteral("2 files on 2s - in alphabetical order"));
  // Alt+S sorts by size.
  QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(w.List().SortIndex(), SortOrder::Size);
  EXPECT_TRUE(w.CountLabel()->text().endsWith(QString::fromLatin1(SortOrderFacts(SortOrder::Size).caption)));
  // Ctrl+numeric-pad 1 converts the selected type 2 files into type 1.
  QTest::keyClick(&w, Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
  // WaitIdle lets both conversions finish, and Settle then runs what their ends posted.
  w.ce().WaitIdle();
  Settle();
  EXPECT_TRUE(QFile::exists(Videos() + QStringLiteral("/type2_pal_type1.avi")));
  EXPECT_TRUE(QFile::exists(Videos() + QStringLiteral("/type2_ntsc_type1.avi")));
  // GoogleTest evaluates the streamed message only when the check fails, so front() is read only
  // when a box exists.
  EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
}

TEST_F(MainWindowTest, TheCopiedPictureHasTheVideosDisplaySize) {
  TUIForm& w = Make();
  Open({CopyClip(QStringLiteral("type2_pal.avi"), Videos())});
  // Replaces the player's frame with a plain blue 720 by 576 picture, so the copy does not depend
  // on decoding.
  w.CurrentFrame = [] {
    QImage frame(720, 576, QImage::Format_RGB32);
    frame.fill(Qt::blue);
    return frame;
  };
  // 16:9: the picture is copied at 720 x 405.
  w.PostMessage(WM_ASPECT_CHANGED, 1);
  Settle();
  QGuiApplication::clipboard()->clear();
  A("naCopierImageDansPP")->trigger();
  const QImage copied = QGuiApplication::clipboard()->image();
  // The 576-line frame is scaled to the display size derived from the width: 720 by 405.
  EXPECT_EQ(copied.size(), QSize(720, 405));
  EXPECT_EQ(copied.pixelColor(10, 10), QColor(Qt::blue));
}

TEST_F(MainWindowTest, WindowSizesSmallSavedAndScreen) {
  TUIForm& w = Make();
  auto* size = dynamic_cast<TIntegerAction*>(A("iaWindowSize"));
  ASSERT_NE(size, nullptr);
  // Cleared so the small size of 600 by 540 can be applied below the view's normal minimum of 740
  // by 550.
  w.setMinimumSize(0, 0);
  // The rectangle gives right and bottom edges, so this is 900 by 700 at 10, 20.
  w.am().SetWindowBounds(KtRect{10, 20, 10 + 900, 20 + 700});
  // Value 0 applies the fixed small size and value 1 the saved bounds.
  size->SetValue(0);
  EXPECT_EQ(w.size(), QSize(600, 540));
  size->SetValue(1);
  EXPECT_EQ(w.geometry(), QRect(10, 20, 900, 700));
}

TEST_F(MainWindowTest, NoKeyBelongsToTwoActions) {
  // Two actions on one key and the toolkit triggers neither: F8, F9, Esc,
  // Ctrl+X and a few others are claimed twice by the tables.
  TUIForm& w = Make();
  Open({CopyClip(QStringLiteral("type2_pal.avi"), Videos())});
  QHash<QString, QString> owner;
  // The hash keeps the first action seen for each key in portable text form, and any second owner
  // fails with both names.
  for (QAction* action : w.actions())
    for (const QKeySequence& key : action->shortcuts()) {
      const QString text = key.toString(QKeySequence::PortableText);
      EXPECT_FALSE(owner.contains(text)) << text.toStdString() << ": " << owner.value(text).toStdString() << " and "
                                         << action->objectName().toStdString();
      owner.insert(text, action->objectName());
    }
  // The first in load order keeps the key: F9 goes to the next scene.
  EXPECT_EQ(owner.value(QStringLiteral("F9")), QStringLiteral("naAvanceScene"));
  EXPECT_EQ(owner.value(QStringLiteral("Esc")), QStringLiteral("naInterrompreTous"));
}

TEST_F(MainWindowTest, ShortcutSwapMovesFourKeysToCtrl) {
  Make();
  auto* swap = dynamic_cast<TCheckAction*>(A("caCTRLShortcuts"));
  ASSERT_NE(swap, nullptr);
  // Unswapped, play and pause sits on the bare space key.
  EXPECT_EQ(A("caPlayPause")->shortcut(), QKeySequence(Qt::Key_Space));
  swap->SetChecked(true);
  EXPECT_EQ(A("caPlayPause")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Space));
  EXPECT_EQ(A("naOterSelection")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
  swap->SetChecked(false);
  EXPECT_EQ(A("naOterSelection")->shortcut(), QKeySequence(Qt::Key_Delete));
  // With the swap off again, the conversion keeps Ctrl with the keypad modifier on 1.
  EXPECT_EQ(A("ccConvertirDV1")->shortcuts().front(),
            QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_1)));
}

TEST_F(MainWindowTest, ClosingWhileACommandRunsAbortsItAndWaitsForItsEnd) {
  TUIForm& w = Make();
  // Long enough that the command is still running when the window closes.
  const QString clip = Videos() + QStringLiteral("/long.avi");
  // A generated 1500-frame type 2 file, so the scene command cannot finish before the close.
  const auto made = tavrin::test::RunProgram(tavrin::test::DvgenPath(),
                                              {QStringLiteral("--type"), QStringLiteral("2"), QStringLiteral("--frames"),
                                               QStringLiteral("1500"), clip});
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  Open({clip});
  // The command runs on the engine, so the engine reports it as running right after the start.
  ASSERT_TRUE(w.RunCommand(QStringLiteral("CreerScnByContenu")));
  EXPECT_TRUE(w.ce().Running());
  // Closing aborts the running command and waits, so just after close the engine has stopped and
  // its outcome records the abort of everything.
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.ce().Running());
  EXPECT_FALSE(w.CommandRunning());
  EXPECT_TRUE(w.ce().Outcome().abortedAll);
}

TEST_F(MainWindowTest, AFailedSceneSaveAtCloseIsReportedAndKeepsTheWindowOpen) {
  TUIForm& w = Make();
  const QString clip = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  Open({clip});
  w.SceneList().Load(clip, SceneContextOf(*w.CurrentVideo()));
  w.SceneList().MarkModified();
  // Loaded, marked modified and flagged open so that closing asks whether to save; the answer Yes
  // makes it try.
  w.SceneEditor().Open = true;
  // A folder where the scene file goes: the save cannot write it.
  QDir(Videos()).mkdir(QStringLiteral("type2_pal.scn"));
  answer = commands::Answer::Yes;
  // The save fails, so close returns false, one box names the file and the list stays modified.
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0], SaveScenesQuestion(clip));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.contains(clip));
  EXPECT_TRUE(w.SceneList().Modified());
  // Once the save can be made, the window closes.
  QDir(Videos()).rmdir(QStringLiteral("type2_pal.scn"));
  // The answer is still Yes, so this close saves the scene file and completes.
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(QFile::exists(Videos() + QStringLiteral("/type2_pal.scn")));
}

TEST_F(MainWindowTest, FileTextsNeverTurnIntoMarkup) {
  TUIForm& w = Make();
  // "/" cannot be in a name; "<" and ">" can.
  const QString clip = Videos() + QStringLiteral("/<b>bold<a href=x>link.avi");
  ASSERT_TRUE(QFile::copy(ClipPath(QStringLiteral("type2_pal.avi")), clip));
  Open({clip});
  ASSERT_NE(w.CurrentVideo(), nullptr);
  QLabel* name = w.InfoPanel()->NameLabel();
  // As plain text, the label shows the tags as characters, and the name reads as it is on disk.
  EXPECT_EQ(name->textFormat(), Qt::PlainText);
  EXPECT_EQ(name->text(), QStringLiteral("<b>bold<a href=x>link.avi"));
  // The tooltip is read as rich text, so the name in it is escaped and no raw tag remains.
  EXPECT_TRUE(w.InfoPanel()->toolTip().contains(QStringLiteral("&lt;b&gt;bold&lt;a href=x&gt;link.avi")));
  EXPECT_FALSE(w.InfoPanel()->toolTip().contains(QStringLiteral("<b>")));
  w.ShowCommandMessage(QStringLiteral("Converting <b>x</b>"));
  // Command messages go to a plain-text label as well.
  EXPECT_EQ(w.StatusLabel()->textFormat(), Qt::PlainText);
}

TEST_F(MainWindowTest, ClicksAndKeysInTheListChooseTheCurrentVideo) {
  TUIForm& w = Make();
  const QString a = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  const QString b = CopyClip(QStringLiteral("type2_ntsc.avi"), Videos());
  Open({a, b});
  TFichierListbox2* view = w.FileList();
  // Alphabetical: type2_ntsc before type2_pal.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
  ASSERT_NE(w.CurrentVideo(), nullptr);
  EXPECT_EQ(w.CurrentVideo()->FullName, a);
  EXPECT_EQ(view->toolTip(), QStringLiteral("One file selected among 2"));
  view->setFocus();
  // Up moves to row 0, the NTSC clip, which becomes the current video and fills the panel.
  QTest::keyClick(view, Qt::Key_Up);
  EXPECT_EQ(w.CurrentVideo()->FullName, b);
  EXPECT_EQ(w.InfoPanel()->NameText(), QStringLiteral("type2_ntsc.avi"));
  // Shift-click extends the selection from the current row 0 to row 1, selecting both.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    view->visualRect(view->model()->index(1, 0)).center());
  EXPECT_EQ(w.List().SelectedCount(), 2);
  EXPECT_EQ(view->toolTip(), QStringLiteral("2 files selected among 2"));
  EXPECT_EQ(w.CountLabel()->text(), QStringLiteral("2 files on 2s - in alphabetical order"));
}

TEST_F(MainWindowTest, DraggingTheSelectionOutCarriesTheFilesAddresses) {
  TUIForm& w = Make();
  const QString a = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  const QString b = CopyClip(QStringLiteral("type2_ntsc.avi"), Videos());
  Open({a, b});
  w.List().SelectAll(true);
  // The test owns the returned data; unique_ptr deletes it at the end.
  std::unique_ptr<QMimeData> mime(w.FileList()->SelectedFilesMime());
  ASSERT_NE(mime, nullptr);
  QStringList paths;
  for (const QUrl& url : mime->urls()) paths << url.toLocalFile();
  // Sorted by path, so the NTSC clip b comes before the PAL clip a.
  paths.sort();
  EXPECT_EQ(paths, (QStringList{b, a}));
  w.List().SelectAll(false);
  // With no selection and no item index there is nothing to drag, so no data is made.
  w.List().SetItemIndex(-1);
  for (int i = 0; i < w.List().Count(); ++i) w.List().SetSelected(i, false);
  EXPECT_EQ(w.FileList()->SelectedFilesMime(), nullptr);
}

TEST_F(MainWindowTest, NameLabelShrinksALongNameButNotBelowEightPoints) {
  // 13 pixels for a name that fits; 13 * 276 / 552 = 6.5 -> 6, raised to
  // 8 points = 11 pixels at 96 dpi (8 * 96 / 72 = 10.67, rounded up).
  EXPECT_EQ(FittedNamePixelHeight(200, 276, 96), 13);
  // 552 pixels of name in 276: 13 * 276 / 552 = 6.5, below the 8-point floor, which gives 11
  // pixels.
  EXPECT_EQ(FittedNamePixelHeight(552, 276, 96), 11);
  // 13 * 276 / 300 = 11.96 -> 11 is at the floor already; 13 * 276 / 290 = 12.
  EXPECT_EQ(FittedNamePixelHeight(290, 276, 96), 12);
}

}  // namespace
}  // namespace tavrin::ui::test
