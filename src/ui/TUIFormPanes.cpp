// The main window's panes, pages, dialogs and windows: the player over the
// preview, the scene editor, the inlay and title editors, the report, the
// script and help windows, the about page and the dialogs that prepare the
// commands with a value; and the action hooks that reach them.
#include "app/ActionRow.h"
#include "app/ActionTable.h"
#include "app/CommandSettingsOf.h"
#include "app/TCheckAction.h"
#include "app/TDoubleAction.h"
#include "app/TFontAction.h"
#include "app/TIntegerAction.h"
#include "app/TNopeAction.h"
#include "app/TWidestringAction.h"
#include "base/DateTime.h"
#include "commands/PreviewGraphs.h"
#include "files/AviFichier.h"
#include "files/VideoSceneContext.h"
#include "filters/InlaySettings.h"
#include "filters/Tdv_sceneDetect.h"
#include "preview/Tviewdm.h"
#include "ui/AboutPage.h"
#include "ui/CodecDialog.h"
#include "ui/FileListWidget.h"
#include "ui/FrameRateDialog.h"
#include "ui/HelpWindow.h"
#include "ui/InfoPanel.h"
#include "ui/InlayEditor.h"
#include "ui/IntervalDialog.h"
#include "ui/OverwriteDatecodeDialog.h"
#include "ui/ReportWindow.h"
#include "ui/SavePrefsDialog.h"
#include "ui/SceneDetailPane.h"
#include "ui/SceneListPane.h"
#include "ui/ScriptWindow.h"
#include "ui/TUIFormPrivate.h"
#include "ui/TVueFrame.h"
#include "ui/TimeShiftDialog.h"
#include "ui/TitleEditorDialog.h"

#include <QFileInfo>
#include <QLayout>
#include <QListWidget>

namespace tavrin::ui {

using namespace tavrin::commands;

namespace {

template <class A>
A* Find(const TKtActionList& list, const char* id) {
  return dynamic_cast<A*>(list.FindById(QString::fromLatin1(id)));
}

// Runs `handler` after each application of a setting, whatever its kind.
void AfterApply(TKtAction* action, const std::function<void()>& handler) {
  if (auto* check = dynamic_cast<TCheckAction*>(action)) {
    check->OnAfterTrueApply = handler;
    check->OnAfterFalseApply = handler;
  } else if (auto* number = dynamic_cast<TIntegerAction*>(action)) {
    number->OnAfterApply = [handler](const qint32&) { handler(); };
  } else if (auto* text = dynamic_cast<TWidestringAction*>(action)) {
    text->OnAfterApply = [handler](const QString&) { handler(); };
  } else if (auto* font = dynamic_cast<TFontAction*>(action)) {
    font->OnAfterApply = [handler](const KtFont&) { handler(); };
  }
}

// A window of its own first shows over the middle of the main window: with
// no window manager to place it, it would sit in the screen's corner.
void PlaceOver(QWidget* window, const QWidget* main) {
  if (window->property("placed").toBool()) return;
  window->setProperty("placed", true);
  const QRect area = main->frameGeometry();
  const QSize size = window->frameGeometry().size().expandedTo(window->sizeHint());
  window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

// A window of its own shown in front, or hidden.
void ShowWindow(QWidget* window, bool shown) {
  if (!shown) {
    window->hide();
    return;
  }
  if (QWidget* main = window->parentWidget()) PlaceOver(window, main->window());
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

void TUIForm::PlacePanes() {
  Private& d = *d_;
  d.preview = new preview::Tviewdm(this);
  d.player = new TVueFrame(d.al, *d.preview, d.vueFrame);
  d.vueFrame->layout()->addWidget(d.player);

  // The player's timer hands its texts to the window, which adds the
  // position and shows them in the information panel.
  connect(d.player, &TVueFrame::PositionTextsReady, this, [this](const TDisplayRecord& record) {
    std::int64_t position = 0;
    if (d_->preview->CurrentPosition(&position)) PositionTick(position, record);
  });
  connect(d.preview, &preview::Tviewdm::PlayStateChanged, this, [this](int state) { PostMessage(WM_PLAY_STATE, state); });
  // Emitted on the streaming thread: the window's context queues it here.
  connect(&d.preview->Detector().AspectNotifier(), &filters::TAspectNotifier::AspectChanged, this,
          [this](bool wide) { PostMessage(WM_ASPECT_CHANGED, wide ? 1 : 0); });

  StopPreview = [this] { d_->preview->ClearPreview(); };
  PreviewRunning = [this] { return d_->preview->IsPlaying(); };
  RebuildPreview = [this](TaviFichier* video) { ShowInPlayer(video); };
  OnCurrentVideo = [this](TaviFichier* video) {
    if (!video) {
      d_->player->SetCurrentVideo(nullptr);
      d_->preview->ClearPreview();
      return;
    }
    // While it plays, the window posts the rebuild that loads the new video.
    if (!d_->preview->IsPlaying()) ShowInPlayer(video);
  };
  OnPlayerLayout = [this] { d_->player->LayoutPlayer(); };
  OnPlayPause = [this](bool play) { d_->preview->SetPlaying(play); };
  OnVolume = [this](int volume) { d_->preview->SetVolume(volume); };
  OnNavigate = [this](Navigation step) {
    TVueFrame& p = *d_->player;
    switch (step) {
      case Navigation::FrameForward: p.aeAvanceLow(); break;
      case Navigation::SecondForward: p.aeAvanceMedium(); break;
      case Navigation::MinuteForward: p.aeAvanceHigh(); break;
      case Navigation::ToEnd: p.aeAvanceEnd(); break;
      case Navigation::FrameBack: p.aeReculeLow(); break;
      case Navigation::SecondBack: p.aeReculeMedium(); break;
      case Navigation::MinuteBack: p.aeReculeHigh(); break;
      case Navigation::ToStart: p.aeReculeStart(); break;
    }
  };
  PlayerPosition = [this]() -> std::uint32_t {
    std::int64_t position = 0;
    // Scene positions are frames: a preview in time units has none.
    if (d_->preview->TimeFormat() != media::TimeFormat::Frame || !d_->preview->CurrentPosition(&position)) return 0;
    return std::uint32_t(std::max<std::int64_t>(position, 0));
  };
  OnSeekFrame = [this](std::uint32_t frame) {
    if (d_->preview->TimeFormat() != media::TimeFormat::Frame) return;
    d_->preview->PauseAndReport();
    d_->preview->SeekAndWait(frame);
  };
  OnFullScreen = [this](bool on) { d_->player->SetFullScreen(on); };
  OnDeinterlace = [this](bool) { ApplyInlay(); };
  CurrentFrame = [this] { return d_->preview->LastPicture(); };

  // Every inlay setting reaches the overlay and shows on the picture in view.
  for (TKtAction* action : d.al.Actions()) {
    const ActionRow* row = MainActionRow(*action);
    if (!row || QLatin1String(row->category) != QLatin1String("incrust")) continue;
    if (action->objectName() == QLatin1String("caEditerIncrust")) continue;
    AfterApply(action, [this] { ApplyInlay(); });
  }

  AttachSceneEditor();
  AttachCommandDialogs();
  AttachWindows();
}

void TUIForm::ShowInPlayer(TaviFichier* video) {
  Private& d = *d_;
  d.player->SetCurrentVideo(video);
  if (!video) {
    d.preview->ClearPreview();
    return;
  }
  // The file's facts for the custom lines, before the load draws the first
  // picture with them.
  filters::TInlaySettings settings = InlaySettingsOf(d.al);
  settings.Alignment = std::uint8_t(d.inlayAlignment);
  const filters::TInlayFileFacts facts = InlayFactsOf(*video);
  d.preview->ApplyInlaySettings(settings, &facts);
  d.preview->LoadPreview(video);
  d.player->LayoutPlayer();
  // The open editor keeps the scenes being edited.
  if (!d.scenes->EditorOpen()) d.scenes->LoadVideo(video->FullName, SceneContextOf(*video));
}

void TUIForm::ApplyInlay() {
  Private& d = *d_;
  filters::TInlaySettings settings = InlaySettingsOf(d.al);
  settings.Alignment = std::uint8_t(d.inlayAlignment);
  const TaviFichier* video = d.player->CurrentVideo();
  const filters::TInlayFileFacts facts = video ? InlayFactsOf(*video) : filters::TInlayFileFacts{};
  d.preview->ApplyInlaySettings(settings, video ? &facts : nullptr);
  d.preview->RefreshStill();
}

void TUIForm::ReleasePreview(const QString& path) {
  Private& d = *d_;
  const TaviFichier* shown = d.player->CurrentVideo();
  if (!shown) return;
  if (!path.isEmpty() && QFileInfo(shown->FullName) != QFileInfo(path)) return;
  d.preview->BreakForCommand();
  if (TKtAction* play = Action(QStringLiteral("caPlayPause"))) ShowCheckedState(*play, false);
  d.player->ShowPlayerMessage(kPreviewCommandBreak);
}

void TUIForm::UpdateCtrlShortcuts() {
  Private& d = *d_;
  auto* ctrl = Find<TCheckAction>(d.al, "caCTRLShortcuts");
  if (!ctrl) return;
  const auto checked = [this](const char* name) {
    auto* action = dynamic_cast<TCheckAction*>(Action(QString::fromLatin1(name)));
    return action && action->Checked();
  };
  // Plain keys go to the text fields while any of these is open.
  const bool editing = d.scenes->EditorOpen() || checked("caEditerTitres") || checked("caEditerIncrust") ||
                       (d.am.caOptions && d.am.caOptions->Checked());
  if (ctrl->Checked() != editing) ctrl->SetCheckedUnrecorded(editing);
}

// ---------------------------------------------------------------- scenes

void TUIForm::AttachSceneEditor() {
  Private& d = *d_;
  d.sceneDetail = new SceneDetailPane(d.sceneBase);
  d.sceneBase->layout()->addWidget(d.sceneDetail);
  d.scenes = new SceneListPane(d.sFrame);
  d.sFrame->layout()->addWidget(d.scenes);
  ConnectScenePanes(*d.scenes, *d.sceneDetail);
  d.titleEditor = new TitleEditorDialog(*d.scenes, this);

  d.scenes->ConfirmSave = [this](const QString& question) { return Confirm(question, false); };
  d.scenes->AskContinue = [this](const QString& question) {
    const Answer answer = Ask(question, false);
    return answer == Answer::Yes ? PromptAnswer::Yes : answer == Answer::No ? PromptAnswer::No : PromptAnswer::Cancel;
  };
  d.scenes->ReportError = [this](const QString&) {
    const SceneListModel& scenes = d_->scenes->Model();
    ShowError(QStringLiteral("The scenes could not be saved in the scn file associated with ") + scenes.VideoPath() +
                  QStringLiteral(".\r\n") + scenes.SaveErrorText(),
              etNoError);
  };
  connect(d.scenes, &SceneListPane::SeekRequested, this, [this](std::uint32_t frame) {
    if (OnSeekFrame) OnSeekFrame(frame);
  });
  connect(d.scenes, &SceneListPane::PlayRangeChanged, this, [this](std::uint32_t start, std::uint32_t stop) {
    if (d_->preview->TimeFormat() != media::TimeFormat::Frame) return;
    // The pane names the last frame that plays; the preview stops before
    // its stop. The whole video comes as its frame count, which the preview
    // keeps to the file.
    d_->preview->SetPlayRange(start, std::int64_t(stop) + 1);
  });
  connect(d.player, &TVueFrame::ScenePictureRequested, this, [this] {
    if (d_->scenes->EditorOpen() && PlayerPosition) d_->scenes->ChoosePicture(PlayerPosition());
  });

  auto* edit = Find<TCheckAction>(d.al, "caEditerScenes");
  auto* titles = Find<TCheckAction>(d.al, "caEditerTitres");
  connect(d.sceneDetail, &SceneDetailPane::CaptionClicked, this, [titles] {
    if (titles) titles->SetChecked(!titles->Checked());
  });
  connect(d.titleEditor, &TitleEditorDialog::CloseRequested, this, [titles] {
    if (titles && titles->Checked()) titles->SetChecked(false);
  });
  connect(d.scenes, &SceneListPane::EditorOpenChanged, this, [this, edit, titles](bool open) {
    d_->player->SetSceneEditorOpen(open);
    // Closed by the pane itself (the prompt before a scene command): the
    // action shows it without closing again.
    if (edit && edit->Checked() != open) ShowCheckedState(*edit, open);
    if (!open && titles && titles->Checked()) titles->SetChecked(false);
    UpdateCtrlShortcuts();
    SetView(view_);
    if (open)
      d_->scenes->List()->setFocus();
    else
      d_->listView->setFocus();
    RefreshActionState();
  });

  if (edit) {
    edit->OnPrepare = [this, edit] {
      return edit->Checked() || (d_->current && d_->current->ImageText != QLatin1String("N/A"));
    };
    edit->OnAfterTrueApply = [this, edit] {
      TaviFichier* video = d_->current;
      if (d_->scenes->EditorOpen()) return;
      if (!video || video->ImageText == QLatin1String("N/A")) {
        ShowCheckedState(*edit, false);
        return;
      }
      // The editor takes the place of the list: the normal view first.
      for (const char* name : {"caVideoSeule", "caVueReduite"})
        if (auto* view = dynamic_cast<TCheckAction*>(Action(QString::fromLatin1(name))); view && view->Checked())
          view->SetChecked(false);
      SetView(0);
      if (d_->scenes->Model().VideoPath() != video->FullName)
        d_->scenes->LoadVideo(video->FullName, SceneContextOf(*video));
      d_->scenes->OpenEditor();
    };
    edit->OnAfterFalseApply = [this, edit] {
      // A save that failed keeps the editor, and the action, open.
      if (d_->scenes->EditorOpen() && !d_->scenes->CloseEditor()) ShowCheckedState(*edit, true);
    };
  }
  if (auto* insert = Find<TNopeAction>(d.al, "saInsererScene"))
    insert->OnAfterApply = [this] {
      if (d_->scenes->EditorOpen() && PlayerPosition) d_->scenes->InsertSceneAt(PlayerPosition());
    };
  if (auto* erase = Find<TNopeAction>(d.al, "saSupprimerScene"))
    erase->OnAfterApply = [this] {
      if (d_->scenes->EditorOpen()) d_->scenes->DeleteSelectedScene();
    };
  if (auto* save = Find<TNopeAction>(d.al, "saEnregistrerScn"))
    save->OnAfterApply = [this] {
      if (d_->scenes->EditorOpen()) d_->scenes->Save();
    };
  if (titles) {
    titles->OnAfterTrueApply = [this, titles] {
      if (!d_->scenes->EditorOpen()) {
        ShowCheckedState(*titles, false);
        return;
      }
      PlaceOver(d_->titleEditor, this);
      d_->titleEditor->Open();
      UpdateCtrlShortcuts();
    };
    titles->OnAfterFalseApply = [this] {
      d_->titleEditor->hide();
      UpdateCtrlShortcuts();
    };
  }

  // The inlay editor.
  d.inlayEditor = new InlayEditor(d.al, this);
  connect(d.inlayEditor, &InlayEditor::AlignmentChanged, this, [this](int alignment) {
    d_->inlayAlignment = alignment;
    ApplyInlay();
  });
  if (auto* inlay = Find<TCheckAction>(d.al, "caEditerIncrust")) {
    inlay->OnAfterTrueApply = [this] {
      Private& p = *d_;
      const TaviFichier* video = p.current;
      const filters::TInlayFileFacts facts = video ? InlayFactsOf(*video) : filters::TInlayFileFacts{};
      std::optional<TDateTime> datecode;
      if (video && video->Datecode > 0) datecode = video->Datecode + video->DisplayShift;
      p.inlayEditor->ShowSettings();
      p.inlayEditor->SetAlignment(p.inlayAlignment);
      p.inlayEditor->SetShownFile(video ? &facts : nullptr, datecode, video ? video->TimecodeText : QString());
      // Beside the picture it edits, not over it: at the window's lower left.
      if (!p.inlayEditor->property("placed").toBool()) {
        p.inlayEditor->setProperty("placed", true);
        const QRect area = frameGeometry();
        const QSize size = p.inlayEditor->sizeHint();
        p.inlayEditor->move(area.left(), std::max(area.top(), area.bottom() - size.height()));
      }
      ShowWindow(p.inlayEditor, true);
      p.preview->SetInlayEditing(true);
      UpdateCtrlShortcuts();
    };
    inlay->OnAfterFalseApply = [this] {
      d_->inlayEditor->hide();
      d_->preview->SetInlayEditing(false);
      UpdateCtrlShortcuts();
    };
  }
}

// ---------------------------------------------------------------- dialogs

void TUIForm::AttachCommandDialogs() {
  Private& d = *d_;
  d.frameRate = new FrameRateDialog(this);
  d.codec = new CodecDialog(this);
  d.timeShift = new TimeShiftDialog(d.timeShiftModel, this);
  d.interval = new IntervalDialog(d.intervalModel, this);
  d.overwrite = new OverwriteDatecodeDialog(d.overwriteModel, this);

  if (auto* rate = Find<TDoubleAction>(d.al, "ccFrequenceVideo"))
    rate->OnPrepare = [this](double& value) {
      const std::optional<double> chosen = d_->frameRate->Ask(d_->current ? d_->current->FrameRate : 0);
      if (chosen) value = *chosen;
      return chosen.has_value();
    };
  if (auto* codec = Find<TWidestringAction>(d.al, "ccModifierCodec"))
    codec->OnPrepare = [this](QString& value) {
      const std::optional<QString> chosen = d_->codec->Ask(d_->current ? d_->current->Codec : QString());
      if (chosen) value = *chosen;
      return chosen.has_value();
    };

  // The time-shift dialog moves the player's caption while it is open.
  connect(d.timeShift, &TimeShiftDialog::DisplayShiftChanged, this,
          [this](double days) { d_->preview->SetDisplayShift(days); });
  auto* advanced = Find<TCheckAction>(d.al, "caAdvancedDecalage");
  connect(d.timeShift, &TimeShiftDialog::AdvancedChanged, this, [advanced](bool on) {
    if (advanced && advanced->Checked() != on) advanced->SetChecked(on);
  });
  if (advanced) AfterApply(advanced, [this, advanced] { d_->timeShift->ApplyAdvanced(advanced->Checked()); });
  const auto askShift = [this](double& value) {
    const TaviFichier* video = d_->current;
    const std::optional<double> shift =
        d_->timeShift->Prepare(TimeShiftBase(video ? video->Datecode : 0, Now()), video ? video->DisplayShift : 0);
    // Whatever the dialog showed live, the player goes back to the file's
    // own shift: a confirmed one reaches the file first (the command, or
    // the display setting below).
    d_->preview->SetDisplayShift(d_->player->CurrentVideo() ? d_->player->CurrentVideo()->DisplayShift : 0);
    if (shift) value = *shift;
    return shift.has_value();
  };
  for (const char* name : {"ccDecalageHoraire", "ccDecalerHoraire", "daDecalageDisplay"})
    if (auto* action = Find<TDoubleAction>(d.al, name)) action->OnPrepare = askShift;
  if (auto* display = Find<TDoubleAction>(d.al, "daDecalageDisplay"))
    display->OnAfterApply = [this](const double& days) {
      double shift = days;
      const QString text = FormatTimeShift(shift);
      if (TaviFichier* video = d_->current) {
        video->DisplayShift = shift;
        video->DisplayShiftText = text;
        d_->info->ShowFileInfo(video, d_->display);
      }
      d_->preview->SetDisplayShift(shift);
    };

  // The interval of the run follows the setting; a confirmed dialog
  // replaces it without changing the setting.
  if (auto* setting = Find<TIntegerAction>(d.al, "iaIntervalle")) {
    d.intervalModel.ApplySetting(setting->Value());
    setting->OnAfterApply = [this](const qint32& seconds) { d_->intervalModel.ApplySetting(seconds); };
  }
  if (auto* byInterval = Find<TIntegerAction>(d.al, "ccCreerScnByIntervalle"))
    byInterval->OnPrepare = [this](qint32& value) {
      const std::optional<int> seconds = d_->interval->Prepare();
      if (seconds) value = *seconds;
      return seconds.has_value();
    };
  if (auto* overwrite = Find<TDoubleAction>(d.al, "ccIntroduireDatecode"))
    overwrite->OnPrepare = [this](double& value) {
      const std::optional<TDateTime> start = d_->overwrite->Prepare(Now());
      if (start) value = *start;
      return start.has_value();
    };
}

// ---------------------------------------------------------------- windows

void TUIForm::AttachWindows() {
  Private& d = *d_;
  d.report = new ReportWindow(this);
  connect(d.report, &ReportWindow::StatusText, this, [this](const QString& text) { ShowStatus(text, QColor()); });
  if (auto* riff = Find<TNopeAction>(d.al, "naRiffHeader"))
    riff->OnAfterApply = [this] {
      if (!d_->current) return;
      PlaceOver(d_->report, this);
      d_->report->ShowRiffReport(d_->current->FullName);
    };

  d.script = new ::ScriptWindow(d.am.ScriptWindow(), this);
  connect(d.script, &::ScriptWindow::Closed, this, [this] { d_->am.WindowClosed(AppPage::Script); });
  connect(d.script, &::ScriptWindow::StatusText, this, [this](const QString& text) { ShowStatus(text, QColor()); });
  d.am.SetPageView(AppPage::Script, [this](bool shown) { ShowWindow(d_->script, shown); });
  // Help for the script's words is one key away in the script window too.
  d.script->addAction(d.am.caHelp);

  d.help = new HelpWindow(d.am.Help(), this);
  connect(d.help, &HelpWindow::Closed, this, [this] { d_->am.WindowClosed(AppPage::Help); });
  d.am.SetPageView(AppPage::Help, [this](bool shown) {
    if (shown) d_->help->Refresh();
    ShowWindow(d_->help, shown);
  });

  d.about = new AboutPage(d.am, d.aboutFrame);
  d.aboutFrame->layout()->addWidget(d.about);
  d.aboutFrame->layout()->setAlignment(d.about, Qt::AlignCenter);
  d.am.OnFillAbout = [this] { d_->about->Fill(); };

  ChoosePrefsMode = [this](const QString& caption) {
    TSavePrefsForm form(this);
    return form.Choose(caption);
  };
}

void TUIForm::DestroyPanes() {
  Private& d = *d_;
  // They refer to the window's state, which goes before its child widgets.
  StopPreview = nullptr;
  OnCurrentVideo = nullptr;
  d.am.OnFillAbout = nullptr;
  for (QWidget* w : std::initializer_list<QWidget*>{d.overwrite, d.interval, d.timeShift, d.codec, d.frameRate,
                                                    d.about, d.help, d.script, d.report, d.inlayEditor,
                                                    d.titleEditor, d.scenes, d.sceneDetail, d.player})
    delete w;
  d.overwrite = nullptr;
  d.interval = nullptr;
  d.timeShift = nullptr;
  d.codec = nullptr;
  d.frameRate = nullptr;
  d.about = nullptr;
  d.help = nullptr;
  d.script = nullptr;
  d.report = nullptr;
  d.inlayEditor = nullptr;
  d.titleEditor = nullptr;
  d.scenes = nullptr;
  d.sceneDetail = nullptr;
  d.player = nullptr;
  delete d.preview;
  d.preview = nullptr;
}

}  // namespace tavrin::ui
