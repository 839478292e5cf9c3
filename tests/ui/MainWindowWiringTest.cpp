// The real window with its player, scene panes, dialogs and windows in
// place, reached as a person reaches them: keys, tool-bar buttons, clicks in
// the list and answers to the modal dialogs, over the shared clips.
#include "ui/MainWindowFixture.h"

#include "ModalAnswers.h"
#include "app/TBriskoPreferences.h"
#include "app/TCheckAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtAppliMan.h"
#include "commands/CommandCatalogue.h"
#include "commands/CommandEngine.h"
#include "preview/Tviewdm.h"
#include "scenes/ReadScnFile.h"
#include "scenes/SceneClass.h"
#include "scenes/SceneEditorPrompts.h"
#include "scenes/SceneListModel.h"
#include "files/VideoSceneContext.h"
#include "support/TestSupport.h"
#include "ui/CodecDialog.h"
#include "ui/FileListWidget.h"
#include "ui/HelpWindow.h"
#include "ui/InfoPanel.h"
#include "ui/InlayEditor.h"
#include "ui/ReportWindow.h"
#include "ui/SavePrefsDialog.h"
#include "ui/ScriptWindow.h"
#include "ui/TVueFrame.h"
#include "ui/TimeShiftDialog.h"
#include "ui/PlayerPicture.h"
#include "ui/TLinkEdit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>

#include <cmath>

namespace tavrin::ui::test {
namespace {

using tavrin::test::CopyClip;
using tavrin::test::OnNextModal;

class MainWindowWiring : public MainWindowTest {
 protected:
  TVueFrame* Player() const { return window->Slot(QStringLiteral("VueFrame"))->findChild<TVueFrame*>(); }
  preview::Tviewdm* Preview() const { return window->findChild<preview::Tviewdm*>(); }
  // Lets a running command reach its end, as the window's event loop would.
  void WaitForCommand() {
    while (window->ce().Running() || window->CommandRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Settle();
  }
  void ClickTool(const char* action) {
    QWidget* button = window->ToolBar()->widgetForAction(A(action));
    ASSERT_TRUE(button) << action;
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << action;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void ClickListRow(const QString& path) {
    TFichierListbox2* view = window->FileList();
    for (int row = 0; row < window->List().Count(); ++row)
      if (window->List().Record(row)->FullName == path) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
        Settle();
        return;
      }
    FAIL() << "not listed: " << path.toStdString();
  }
  // A step shows its picture once the stream has brought it.
  std::int64_t WaitForPosition(std::int64_t expected) {
    std::int64_t position = -1;
    for (int i = 0; i < 200 && !(Preview()->CurrentPosition(&position) && position == expected); ++i) QTest::qWait(10);
    return position;
  }
  // The keys reach the main window's shortcuts once it is active again.
  void Activate() {
    window->raise();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == window.get(); }, 2000));
  }
  // The timer's texts reach the information panel through the window.
  void Tick() {
    Player()->Timer1Timer();
    Settle();
  }
};

// The next codec dialog gets a choice other than the file's, then OK.
void AnswerCodecWithAnotherChoice() {
  OnNextModal([](QWidget& modal) {
    auto* dialog = qobject_cast<CodecDialog*>(&modal);
    if (!dialog) return;
    for (QAbstractButton* choice : dialog->Choices()->buttons())
      if (!choice->isChecked()) {
        choice->setChecked(true);
        break;
      }
    dialog->OkButton()->click();
  });
}

TEST_F(MainWindowWiring, ThePlayerShowsTheFirstFrameWithItsCodesAndAClickLoadsTheOtherFile) {
  TUIForm& w = Make();
  const QString ntsc = CopyClip(QStringLiteral("type1_ntsc.avi"), Videos());
  const QString pal = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  Open({pal, ntsc});
  TVueFrame* player = Player();
  ASSERT_TRUE(player);
  ASSERT_TRUE(w.CurrentVideo());
  // The first listed file is current, and shown from its first frame.
  EXPECT_EQ(w.CurrentVideo()->FullName, ntsc);
  EXPECT_EQ(player->CurrentVideo(), w.CurrentVideo());
  EXPECT_EQ(player->PlayerState(), TVueFrame::State::Video);
  std::int64_t position = -1;
  ASSERT_TRUE(Preview()->CurrentPosition(&position));
  EXPECT_EQ(position, 0);
  EXPECT_EQ(player->Picture()->Picture().size(), QSize(720, 480));
  Tick();
  EXPECT_TRUE(w.InfoPanel()->DatecodeText().contains(QStringLiteral("1999"))) << w.InfoPanel()->DatecodeText().toStdString();
  EXPECT_EQ(w.InfoPanel()->TimecodeText(), player->Display().Timecode);
  EXPECT_EQ(player->TimeStamp()->text(), QStringLiteral("0:00:00:00"));

  ClickListRow(pal);
  ASSERT_TRUE(w.CurrentVideo());
  EXPECT_EQ(w.CurrentVideo()->FullName, pal);
  EXPECT_EQ(player->CurrentVideo(), w.CurrentVideo());
  EXPECT_EQ(player->Picture()->Picture().size(), QSize(720, 576));
  Tick();
  EXPECT_TRUE(w.InfoPanel()->DatecodeText().contains(QStringLiteral("2025"))) << w.InfoPanel()->DatecodeText().toStdString();
  EXPECT_TRUE(player->Display().Timecode.startsWith(QStringLiteral("01"))) << player->Display().Timecode.toStdString();

  // A frame step moves the picture and the texts that follow it.
  QTest::keyClick(&w, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(WaitForPosition(1), 1);
  Tick();
  EXPECT_EQ(player->TimeStamp()->text(), QStringLiteral("0:00:00:01"));
}

TEST_F(MainWindowWiring, AnotherFileChosenWhilePlayingIsLoadedAndThePlayButtonFollows) {
  TUIForm& w = Make();
  const QString ntsc = CopyClip(QStringLiteral("type1_ntsc.avi"), Videos());
  const QString pal = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  Open({pal, ntsc});
  auto* play = dynamic_cast<TCheckAction*>(A("caPlayPause"));
  QTest::keyClick(&w, Qt::Key_Space);
  EXPECT_TRUE(play->Checked());
  EXPECT_TRUE(Preview()->IsPlaying());
  ClickListRow(pal);
  // The preview is built anew for the file, paused on its first picture,
  // and says so to the play button.
  EXPECT_EQ(Player()->CurrentVideo()->FullName, pal);
  EXPECT_EQ(Player()->Picture()->Picture().size(), QSize(720, 576));
  EXPECT_FALSE(Preview()->IsPlaying());
  EXPECT_FALSE(play->Checked());
}

TEST_F(MainWindowWiring, ACommandOnThePreviewedFileReleasesItAndThePlayerComesBack) {
  TUIForm& w = Make();
  const QString pal = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  Open({pal});
  const QString before = w.CurrentVideo()->Codec;
  // Ctrl+K asks for the codec: another choice than the file's, then OK.
  AnswerCodecWithAnotherChoice();
  // The player tells why it shows no picture the moment the preview lets go.
  bool released = false;
  QObject::connect(Player()->MessageBox(), &QTextEdit::textChanged, [&] { released = released || Preview()->CommandBreak(); });
  QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier);
  WaitForCommand();
  EXPECT_TRUE(released);
  ASSERT_EQ(questions.size(), 1);
  ASSERT_TRUE(w.CurrentVideo());
  EXPECT_NE(w.CurrentVideo()->Codec, before);
  // The file's new record is shown again, from its first picture.
  EXPECT_FALSE(Preview()->CommandBreak());
  EXPECT_EQ(Player()->CurrentVideo(), w.CurrentVideo());
  EXPECT_EQ(Player()->PlayerState(), TVueFrame::State::Video);
  EXPECT_TRUE(Preview()->PreviewBuilt());
}

TEST_F(MainWindowWiring, AFileReadAgainWhileTheSceneEditorIsOpenIsTheOneShown) {
  TUIForm& w = Make();
  Open({CopyClip(QStringLiteral("type2_pal.avi"), Videos())});
  QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
  Settle();
  ASSERT_TRUE(w.SceneEditor().Open);
  const QString before = w.CurrentVideo()->Codec;
  AnswerCodecWithAnotherChoice();
  QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier);
  WaitForCommand();
  // The command made a new record of the file: the old one is gone.
  EXPECT_TRUE(w.SceneEditor().Open);
  ASSERT_EQ(w.CurrentVideo(), w.List().ActiveRecord());
  EXPECT_NE(w.CurrentVideo()->Codec, before);
  EXPECT_EQ(Player()->CurrentVideo(), w.CurrentVideo());
  EXPECT_EQ(Player()->PlayerState(), TVueFrame::State::Video);
  EXPECT_FALSE(Preview()->CommandBreak());
}

TEST_F(MainWindowWiring, TheSceneEditorSplitsAtThePlayerAndSavesTheScnFile) {
  TUIForm& w = Make();
  const QString pal = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  const QString scn = Videos() + QStringLiteral("/type2_pal.scn");
  Open({pal});
  QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
  Settle();
  ASSERT_TRUE(w.SceneEditor().Open);
  EXPECT_TRUE(w.Slot(QStringLiteral("SFrame"))->isVisible());
  EXPECT_TRUE(w.Slot(QStringLiteral("SceneBase"))->isVisible());
  EXPECT_FALSE(w.FileList()->isVisible());
  EXPECT_TRUE(dynamic_cast<TCheckAction*>(A("caCTRLShortcuts"))->Checked());
  ASSERT_EQ(w.SceneList().Count(), 1);

  // Ten frames on, split there, save.
  for (int frame = 1; frame <= 10; ++frame) {
    QTest::keyClick(&w, Qt::Key_Right, Qt::ControlModifier);
    ASSERT_EQ(WaitForPosition(frame), frame);
  }
  ClickTool("saInsererScene");
  Settle();
  ASSERT_EQ(w.SceneList().Count(), 2);
  EXPECT_EQ(w.SceneList().Scene(1).FirstFrame, 10u);
  EXPECT_TRUE(w.SceneList().Modified());
  // The new scene is selected: the player plays it alone.
  const std::int64_t frameCount = w.CurrentVideo()->FrameCount;
  EXPECT_EQ(Preview()->PreviewStart(), 10);
  EXPECT_EQ(Preview()->PreviewStop(), frameCount);
  EXPECT_EQ(WaitForPosition(10), 10);
  EXPECT_FALSE(QFile::exists(scn));
  // Three frames into the new scene, a click in the picture makes it the
  // scene's picture; a click on the caption opens the title editor.
  for (int frame = 11; frame <= 13; ++frame) {
    QTest::keyClick(&w, Qt::Key_Right, Qt::ControlModifier);
    ASSERT_EQ(WaitForPosition(frame), frame);
  }
  QTest::mouseClick(Player()->Picture(), Qt::LeftButton, {}, Player()->Picture()->rect().center());
  ASSERT_TRUE(w.SceneList().SelectedScene());
  EXPECT_EQ(w.SceneList().SelectedScene()->ThumbOffset, 3);
  auto* caption = w.Slot(QStringLiteral("SceneBase"))->findChild<QPlainTextEdit*>();
  ASSERT_TRUE(caption);
  QTest::mouseClick(caption->viewport(), Qt::LeftButton);
  EXPECT_TRUE(dynamic_cast<TCheckAction*>(A("caEditerTitres"))->Checked());
  ClickTool("saEnregistrerScn");
  EXPECT_FALSE(w.SceneList().Modified());
  SceneList saved;
  ASSERT_TRUE(ReadScnFile(scn, saved, SceneContextOf(*w.CurrentVideo())));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> frames;
  for (const SceneItem& item : saved) frames.emplace_back(item.Scene->FirstFrame, item.Scene->EndFrame);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].second, 10u);
  EXPECT_EQ(frames[1].first, 10u);

  // Alt+E again closes the editor: nothing is left to ask about.
  QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
  Settle();
  EXPECT_FALSE(w.SceneEditor().Open);
  EXPECT_EQ(Preview()->PreviewStart(), 0);
  EXPECT_EQ(Preview()->PreviewStop(), frameCount);
  // Closing the editor closes its title editor too.
  EXPECT_FALSE(dynamic_cast<TCheckAction*>(A("caEditerTitres"))->Checked());
  EXPECT_TRUE(w.FileList()->isVisible());
  EXPECT_FALSE(dynamic_cast<TCheckAction*>(A("caCTRLShortcuts"))->Checked());
  EXPECT_TRUE(questions.isEmpty());
}

TEST_F(MainWindowWiring, ClosingWithUnsavedScenesAsksAndNoLeavesTheFileAlone) {
  TUIForm& w = Make();
  const QString pal = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  Open({pal});
  QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
  Settle();
  for (int frame = 1; frame <= 10; ++frame) {
    QTest::keyClick(&w, Qt::Key_Right, Qt::ControlModifier);
    ASSERT_EQ(WaitForPosition(frame), frame);
  }
  ClickTool("saInsererScene");
  ASSERT_TRUE(w.SceneList().Modified());
  answer = commands::Answer::No;
  EXPECT_TRUE(w.close());
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0], SaveScenesQuestion(pal));
  EXPECT_FALSE(QFile::exists(Videos() + QStringLiteral("/type2_pal.scn")));
}

TEST_F(MainWindowWiring, TheTimeShiftDialogMovesTheCaptionLiveAndItsOkRunsTheShift) {
  TUIForm& w = Make();
  const QString pal = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  Open({pal});
  const double datecode = w.CurrentVideo()->Datecode;
  double shownWhileOpen = 0;
  OnNextModal([&](QWidget& modal) {
    auto* dialog = qobject_cast<TimeShiftDialog*>(&modal);
    if (!dialog) return;
    auto* hours = dialog->findChild<QSpinBox*>(QStringLiteral("rxHeureSolo"));
    if (!hours) return dialog->reject();
    hours->setValue(2);
    shownWhileOpen = Preview()->DisplayShift();
    dialog->findChild<QPushButton*>(QStringLiteral("bbOK"))->click();
  });
  QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
  WaitForCommand();
  EXPECT_DOUBLE_EQ(shownWhileOpen, 2.0 / 24);
  // Back to the file's own shift once the dialog has closed.
  EXPECT_DOUBLE_EQ(Preview()->DisplayShift(), 0);
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.toStdString());
  const QString shifted = Videos() + QStringLiteral("/type2_pal_(+2h).avi");
  ASSERT_TRUE(QFile::exists(shifted)) << QDir(Videos()).entryList().join(u' ').toStdString();
  TaviFichier record(shifted);
  EXPECT_NEAR((record.Datecode - datecode) * 24, 2.0, 1.0 / 3600);
}

TEST_F(MainWindowWiring, EveryCommandWithAValueAsksItsDialogAndCancelRunsNothing) {
  TUIForm& w = Make();
  const QString pal = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  Open({pal});
  const QStringList before = QDir(Videos()).entryList(QDir::Files);
  const std::pair<const char*, const char*> cases[] = {
      {"ccFrequenceVideo", "FrameRateDialog"},
      {"ccModifierCodec", "CodecDialog"},
      {"ccDecalageHoraire", "tavrin::ui::TimeShiftDialog"},
      {"ccDecalerHoraire", "tavrin::ui::TimeShiftDialog"},
      {"daDecalageDisplay", "tavrin::ui::TimeShiftDialog"},
      {"ccIntroduireDatecode", "tavrin::ui::OverwriteDatecodeDialog"},
      {"ccCreerScnByIntervalle", "tavrin::ui::IntervalDialog"},
  };
  for (const auto& [action, dialog] : cases) {
    QString shown;
    OnNextModal([&shown](QWidget& modal) {
      shown = QString::fromLatin1(modal.metaObject()->className());
      if (auto* box = qobject_cast<QDialog*>(&modal)) box->reject();
    });
    // As the menus and the tool bar trigger it.
    A(action)->trigger();
    Settle();
    EXPECT_EQ(shown, QString::fromLatin1(dialog)) << action;
    EXPECT_FALSE(w.ce().Running()) << action;
  }
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_EQ(QDir(Videos()).entryList(QDir::Files), before);
  EXPECT_EQ(w.CurrentVideo()->DisplayShift, 0);
}

TEST_F(MainWindowWiring, TheIntervalOfTheRunIsKeptWhileTheSettingStays) {
  TUIForm& w = Make();
  const QString pal = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  Open({pal});
  QString offered;
  const auto answer = [&offered](const QString& seconds) {
    OnNextModal([&offered, seconds](QWidget& modal) {
      auto* edit = modal.findChild<QLineEdit*>(QStringLiteral("Edit1"));
      if (!edit) return;
      offered = edit->text();
      if (seconds.isEmpty()) return static_cast<QDialog&>(modal).reject();
      edit->setText(seconds);
      modal.findChild<QPushButton*>(QStringLiteral("bbApply"))->click();
    });
  };
  answer(QStringLiteral("1"));
  A("ccCreerScnByIntervalle")->trigger();
  WaitForCommand();
  EXPECT_EQ(offered, QStringLiteral("20"));
  SceneList scenes;
  ASSERT_TRUE(ReadScnFile(Videos() + QStringLiteral("/type2_pal.scn"), scenes, SceneContextOf(*w.CurrentVideo())));
  const int frames = w.CurrentVideo()->FrameCount;
  EXPECT_EQ(int(scenes.size()), (frames + 24) / 25);
  // The next showing offers the confirmed length; the setting keeps its own.
  answer(QString());
  A("ccCreerScnByIntervalle")->trigger();
  Settle();
  EXPECT_EQ(offered, QStringLiteral("1"));
  EXPECT_EQ(dynamic_cast<TIntegerAction*>(A("iaIntervalle"))->Value(), 20);
}

TEST_F(MainWindowWiring, TheDisplayShiftButtonShiftsTheCurrentFileAndItsCaption) {
  TUIForm& w = Make();
  Open({CopyClip(QStringLiteral("type2_pal.avi"), Videos())});
  OnNextModal([](QWidget& modal) {
    auto* hours = modal.findChild<QSpinBox*>(QStringLiteral("rxHeureSolo"));
    if (!hours) return;
    hours->setValue(3);
    modal.findChild<QPushButton*>(QStringLiteral("bbOK"))->click();
  });
  ClickTool("daDecalageDisplay");
  Settle();
  EXPECT_DOUBLE_EQ(w.CurrentVideo()->DisplayShift, 3.0 / 24);
  EXPECT_EQ(w.CurrentVideo()->DisplayShiftText, QStringLiteral("3 hours"));
  EXPECT_DOUBLE_EQ(Preview()->DisplayShift(), 3.0 / 24);
}

TEST_F(MainWindowWiring, TheInlaySettingsRedrawThePictureInView) {
  TUIForm& w = Make();
  Open({CopyClip(QStringLiteral("type2_pal.avi"), Videos())});
  TVueFrame* player = Player();
  const QImage plain = player->Picture()->Picture();
  ASSERT_FALSE(plain.isNull());
  const auto waitForPicture = [&](const std::function<bool(const QImage&)>& wanted) {
    for (int i = 0; i < 200 && !wanted(player->Picture()->Picture()); ++i) QTest::qWait(10);
    return player->Picture()->Picture();
  };
  // Alt+I shows the datecode over the still picture, and hides it again.
  QTest::keyClick(&w, Qt::Key_I, Qt::AltModifier);
  const QImage captioned = waitForPicture([&](const QImage& p) { return p != plain; });
  EXPECT_NE(captioned, plain);
  // Moving the anchor draws it elsewhere.
  dynamic_cast<TIntegerAction*>(A("iaIncrustY"))->SetValue(100);
  const QImage moved = waitForPicture([&](const QImage& p) { return p != captioned; });
  EXPECT_NE(moved, captioned);
  EXPECT_NE(moved, plain);
  QTest::keyClick(&w, Qt::Key_I, Qt::AltModifier);
  EXPECT_EQ(waitForPicture([&](const QImage& p) { return p == plain; }), plain);

  // Alt+J opens the inlay editor; plain keys go to its fields meanwhile.
  auto* ctrl = dynamic_cast<TCheckAction*>(A("caCTRLShortcuts"));
  auto* editor = w.findChild<InlayEditor*>();
  ASSERT_TRUE(editor);
  QTest::keyClick(&w, Qt::Key_J, Qt::AltModifier);
  Settle();
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(ctrl->Checked());
  EXPECT_EQ(A("caPlayPause")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Space));
  // The lines start aligned on the right; the alignment chosen in the
  // editor is the one the burn-in draws with.
  EXPECT_EQ(editor->Alignment(), 2);
  QAbstractButton* together = nullptr;
  for (QAbstractButton* b : editor->findChildren<QAbstractButton*>())
    if (b->toolTip() == QStringLiteral("Center the two lines together")) together = b;
  ASSERT_TRUE(together);
  QTest::mouseClick(together, Qt::LeftButton);
  ASSERT_TRUE(w.RunCommand(QStringLiteral("Incruster")));
  for (int i = 0; i < 1000 && w.Catalogue().Settings.Inlay.Alignment != 1; ++i) QTest::qWait(10);
  EXPECT_EQ(w.Catalogue().Settings.Inlay.Alignment, 1);
  Settle();
  editor->close();
  Settle();
  EXPECT_FALSE(dynamic_cast<TCheckAction*>(A("caEditerIncrust"))->Checked());
  EXPECT_FALSE(ctrl->Checked());
}

TEST_F(MainWindowWiring, TheReportScriptAndHelpWindowsOpenOnTheirKeys) {
  TUIForm& w = Make();
  const QString pal = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  Open({pal});
  QTest::keyClick(&w, Qt::Key_H, Qt::ControlModifier);
  Settle();
  auto* report = w.findChild<ReportWindow*>();
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->isVisible());
  EXPECT_EQ(report->FileName(), pal);
  EXPECT_TRUE(report->Text()->toPlainText().contains(QStringLiteral("RIFF")));

  auto* help = w.findChild<HelpWindow*>();
  auto* script = w.findChild<::ScriptWindow*>();
  ASSERT_TRUE(help && script);
  report->CloseButton()->click();
  // Each key shows its window; closing the window unchecks its action.
  Activate();
  QTest::keyClick(&w, Qt::Key_F1);
  Settle();
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(w.am().caHelp->Checked());
  help->close();
  Settle();
  EXPECT_FALSE(w.am().caHelp->Checked());
  Activate();
  QTest::keyClick(&w, Qt::Key_F12);
  Settle();
  EXPECT_TRUE(script->isVisible());
  EXPECT_TRUE(w.am().caScript->Checked());
  // F1 in the script window shows the help beside it.
  script->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([script] { return QApplication::activeWindow() == script; }, 2000));
  QTest::keyClick(script, Qt::Key_F1);
  Settle();
  EXPECT_TRUE(help->isVisible());
  help->close();
  script->close();
  Settle();
  EXPECT_FALSE(w.am().caScript->Checked());

  // F11 fills the about page over the work area.
  Activate();
  QTest::keyClick(&w, Qt::Key_F11);
  Settle();
  EXPECT_TRUE(w.Slot(QStringLiteral("AboutFrame"))->isVisible());
  EXPECT_FALSE(w.Slot(QStringLiteral("AboutFrame"))->findChildren<QWidget*>().isEmpty());
}

TEST_F(MainWindowWiring, TheFirstCloseAsksWhereToKeepTheSettings) {
  // The window as the program makes it, with its own chooser.
  auto made = std::make_unique<TUIForm>(Locations());
  made->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(made.get()));
  QString caption;
  OnNextModal([&caption](QWidget& modal) {
    auto* form = qobject_cast<TSavePrefsForm*>(&modal);
    if (!form) return;
    caption = form->windowTitle();
    form->Button("PortableBtn")->click();
  });
  EXPECT_TRUE(made->close());
  EXPECT_FALSE(caption.isEmpty());
  EXPECT_EQ(made->gp().Mode(), PrefsMode::Ini);
}

}  // namespace
}  // namespace tavrin::ui::test
