// The main window's menus, tool bar and the handlers of its actions.
#include "app/ActionTable.h"
#include "app/CommandSettingsOf.h"
#include "app/TCheckAction.h"
#include "app/TListFichierMan.h"
#include "files/VideoExtensions.h"
#include "app/TDoubleAction.h"
#include "app/TIntegerAction.h"
#include "app/TNopeAction.h"
#include "app/TWStringsAction.h"
#include "app/TWidestringAction.h"
#include "base/DateFormat.h"
#include "base/TextFormat.h"
#include "commands/Desktop.h"
#include "files/AviFichier.h"
#include "ui/FileListWidget.h"
#include "ui/InfoPanel.h"
#include "ui/SceneListPane.h"
#include "ui/SendToEntry.h"
#include "ui/TUIForm.h"
#include "ui/TUIFormPrivate.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace tavrin::ui {

using namespace tavrin::commands;

namespace {

// Looks the id up in `list` and casts the result to A. The result is null when the action found is
// not an A, so callers test it before use.
template <class A>
A* Find(const TKtActionList& list, const char* id) {
  return dynamic_cast<A*>(list.FindById(QString::fromLatin1(id)));
}

// Runs `handler` each time the action is applied, whatever its kind; the
// window's own step, after the action's internal ones.
void OnApplied(TKtAction* action, std::function<void()> handler) {
  // Menu and table lookups can yield null; such an action simply gets no hook.
  if (!action) return;
  // Each kind keeps its own hook field, so the handler is fitted to the kind's signature. An
  // action of any other kind gets no hook and gives no error.
  if (auto* nope = dynamic_cast<TNopeAction*>(action)) {
    nope->OnAfterApply = std::move(handler);
  } else if (auto* check = dynamic_cast<TCheckAction*>(action)) {
    // The copy must come before the move on the next line: a check action runs the same handler
    // whether it ends checked or unchecked.
    check->OnAfterTrueApply = handler;
    check->OnAfterFalseApply = std::move(handler);
  } else if (auto* number = dynamic_cast<TIntegerAction*>(action)) {
    // The applied value is dropped here. A handler that needs it reads it back from the action, as
    // ParameterOf does.
    number->OnAfterApply = [handler = std::move(handler)](const qint32&) { handler(); };
  } else if (auto* real = dynamic_cast<TDoubleAction*>(action)) {
    real->OnAfterApply = [handler = std::move(handler)](const double&) { handler(); };
  } else if (auto* text = dynamic_cast<TWidestringAction*>(action)) {
    text->OnAfterApply = [handler = std::move(handler)](const QString&) { handler(); };
  }
}

// The value a command with a value is started with.
QString ParameterOf(const TKtAction& action) {
  // 17 significant digits let the text convert back to the same double. For example, 0.1 becomes
  // "0.10000000000000001" rather than a rounded "0.1".
  if (const auto* real = dynamic_cast<const TDoubleAction*>(&action)) return QString::number(real->Value(), 'g', 17);
  if (const auto* number = dynamic_cast<const TIntegerAction*>(&action)) return QString::number(number->Value());
  if (const auto* text = dynamic_cast<const TWidestringAction*>(&action)) return text->Value();
  // Check and plain actions carry no value, so they give an empty string.
  return {};
}

// The commands that read the scene file, which the open scene editor holds.
bool ReadsScenes(const QString& command) {
  // These are matched exactly, with case, against the catalogue name, i.e. the action name without
  // its two-letter prefix.
  static const QStringList names = {QStringLiteral("CutScenes"), QStringLiteral("ExporterScenesTexte"),
                                    QStringLiteral("ExporterScenesExcel"), QStringLiteral("ExporterScenesCalc"),
                                    QStringLiteral("ExporterScenesWriter"), QStringLiteral("ExporterScenesWord")};
  return names.contains(command);
}

// Shown by RunCommand as a warning Yes/No before ExporterScenesWord. Answering No cancels the
// command.
constexpr char kWordCaution[] =
    "Caution !\r\nThis command is no longer available on Windows 10 or later.\r\nYou should use Libre Office instead "
    "to export scenes.\r\nDo you still want to run it on your system ?";

}  // namespace

// Sets the checked state and, for a check action, switches its text to the caption of that state.
// An empty caption leaves the current text in place.
void ShowCheckedState(TKtAction& action, bool checked) {
  action.setChecked(checked);
  if (auto* check = dynamic_cast<TCheckAction*>(&action)) {
    const QString caption = checked ? check->TrueCaption() : check->FalseCaption();
    if (!caption.isEmpty()) check->setText(caption);
  }
}

// ---------------------------------------------------------------- menus

void TUIForm::CreateMenus() {
  // Builds the menu bar, the copy menu, and the context menus of the player frame and the list. It
  // then registers every action on the window.
  Private& d = *d_;
  TListFichierMan& f = d.ficman;
  // Returns null for an unknown name.
  const auto a = [this](const char* name) -> QAction* { return Action(QString::fromLatin1(name)); };
  // Items made here belong to no action list. They are collected in listItems so that
  // RefreshActionState shows and hides them with the list's emptiness.
  const auto plain = [this](const QString& text) {
    auto* item = new QAction(text, this);
    d_->listItems += item;
    return item;
  };
  // A null entry in the list becomes a separator, which is how the nullptr entries below lay out
  // groups.
  const auto addAll = [](QMenu* menu, std::initializer_list<QAction*> items) {
    for (QAction* item : items) {
      if (item)
        menu->addAction(item);
      else
        menu->addSeparator();
    }
  };
  // Used for both the Files menu and the list's context menu, so the same sort actions appear in
  // two places.
  const auto sortMenu = [&](QMenu* parent) {
    QMenu* sort = parent->addMenu(QStringLiteral("Sort the list"));
    addAll(sort, {a("naOrdreAlpha"), a("naTriTaille"), a("naTrierModify"), a("naTriDatecode"), a("naTriTimecode"),
                  a("naTriDuree")});
    return sort;
  };

  QMenuBar* bar = menuBar();
  QMenu* files = bar->addMenu(QStringLiteral("Files"));
  addAll(files, {f.saOpenFiles, f.naPasteFiles, f.waOpenFolder, f.naOpenPreferredFolder, f.naOpenAll, nullptr,
                 f.waOpenPlayList, f.naOpenPreferredPlayList, f.waSavePlayList, nullptr});
  // F6 leaves the video-only and reduced views, then shows the list view when there are files, or
  // the welcome panel (view 1) when the list is empty.
  QAction* showList = plain(QStringLiteral("Show the list"));
  showList->setShortcut(QKeySequence(Qt::Key_F6));
  connect(showList, &QAction::triggered, this, [this] {
    for (const char* name : {"caVideoSeule", "caVueReduite"})
      if (auto* check = dynamic_cast<TCheckAction*>(Action(QString::fromLatin1(name))); check && check->Checked())
        check->SetChecked(false);
    SetView(d_->list->Count() ? 0 : 1);
  });
  files->addAction(showList);
  sortMenu(files);
  addAll(files, {f.naVider, a("naOterSelection"), a("ccSupprimerFichier"), a("naDureeTotale"), f.naParentFolder,
                 nullptr});
  QMenu* exports = files->addMenu(QStringLiteral("Export"));
  addAll(exports, {a("naSelectColumns"), a("waExportExcel"), a("waExportCSV")});
  files->addAction(d.am.naQuit);

  QMenu* display = bar->addMenu(QStringLiteral("Display"));
  addAll(display, {a("caVideoSeule"), a("caListeGauche"), a("caFullscreen"), a("caVueReduite")});
  // The reduced view gets Ctrl+F6, next to F6 for returning to the list.
  if (QAction* reduced = a("caVueReduite")) reduced->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6));

  QMenu* video = bar->addMenu(QStringLiteral("Video"));
  addAll(video, {a("caPlayPause"), a("caMute"), a("caDeinterlace"), nullptr, a("ccStillsnap"), a("ccOpenFichierF3"),
                 a("ccOpenFichierF4"), a("ccDefaultPlayer"), nullptr, a("naRiffHeader"), a("ccFrequenceVideo"),
                 a("ccModifierCodec"), a("ccDateFichier"), nullptr});
  // Ctrl+F opens a folder: the item names its shortcut but leaves the key to
  // that action.
  QAction* parent = plain(QStringLiteral("Parent folder\tCtrl+F"));
  // The item triggers the file list's action instead of adding it, so the key stays with that
  // action only.
  connect(parent, &QAction::triggered, this, [this] { d_->ficman.naParentFolder->Trigger(); });
  video->addAction(parent);
  video->addAction(a("ccSupprimerFichier"));

  QMenu* rename = bar->addMenu(QStringLiteral("Rename"));
  addAll(rename, {a("ccAjouterDatecode"), a("ccAjouterTimecode"), a("ccRenommer"), nullptr, a("ccPurgerNom")});
  QMenu* convert = bar->addMenu(QStringLiteral("Convert"));
  addAll(convert, {a("ccConvertirDV1"), a("ccConvertirDV2"), a("ccRecompresserDV2"), a("ccCorrigerType2"), nullptr,
                   a("ccConvertirNTSC"), a("ccConvertirPal"), a("ccConvertir4x3"), a("ccConvertir16x9"), nullptr,
                   a("ccDecalerHoraire"), a("ccIntroduireDatecode"), a("ccExtraireAudio")});
  QMenu* inlay = bar->addMenu(QStringLiteral("Inlay"));
  addAll(inlay, {a("caAfficherIncrustation"), a("caEditerIncrust"), a("ccIncruster"), nullptr, a("ccCreerSrt"), a("ccCreerVtt"),
                 a("ccSupprimerSrt")});
  QMenu* scenes = bar->addMenu(QStringLiteral("Scenes"));
  addAll(scenes, {a("caEditerScenes"), nullptr, a("ccCreerScnByContenu"), a("naCreerScnByDate"),
                  a("ccCreerScnByIntervalle"), a("ccSupprimerScn"), nullptr, a("ccExporterScenesTexte"),
                  a("ccExporterScenesWriter"), a("ccExporterScenesCalc"), a("ccExporterScenesExcel"),
                  a("ccExporterScenesWord"), nullptr, a("ccCutScenes")});
  QMenu* help = bar->addMenu(QStringLiteral("?"));
  addAll(help, {d.am.caHelp, d.am.caOptions, d.am.caAbout, d.am.naHomePage, d.am.naEMail, a("ccVisitBlog")});
  // RefreshActionState walks these to hide a top menu with nothing visible in it.
  d.topMenus = {files, display, video, rename, convert, inlay, scenes, help};

  // The copy menu is built once and handed to the information panel, which shows it.
  d.copyMenu = new QMenu(this);
  d.copyMenu->setObjectName(QStringLiteral("CopyMenu"));
  FillCopyMenu();
  d.info->SetCopyMenu(d.copyMenu);

  // The player frame's context menu, shown at the click point mapped to screen coordinates.
  d.windowMenu = new QMenu(this);
  addAll(d.windowMenu, {a("caFullscreen"), nullptr, a("caPlayPause"), a("caMute"), nullptr});
  QAction* copyImage = d.windowMenu->addAction(QStringLiteral("Copy the current image to the clipboard"));
  connect(copyImage, &QAction::triggered, this, [this] { Action(QStringLiteral("naCopierImageDansPP"))->Trigger(); });
  addAll(d.windowMenu, {nullptr, a("caListeGauche"), a("caVideoSeule")});
  // The custom policy makes a right click emit customContextMenuRequested instead of showing a
  // default menu.
  d.vueFrame->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(d.vueFrame, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { d_->windowMenu->exec(d_->vueFrame->mapToGlobal(at)); });

  d.listMenu = new QMenu(this);
  addAll(d.listMenu, {f.saOpenFiles, f.naPasteFiles, f.waOpenFolder, f.naOpenPreferredFolder, f.naOpenAll, nullptr});
  sortMenu(d.listMenu);
  addAll(d.listMenu, {a("naSelectionnerTout"), nullptr, a("caPlayPause"), f.naVider, d.am.naQuit});
  d.listView->setContextMenuPolicy(Qt::CustomContextMenu);
  // The list is a scroll area: the point it reports is in viewport coordinates, so it is mapped
  // through the viewport.
  connect(d.listView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { d_->listMenu->exec(d_->listView->viewport()->mapToGlobal(at)); });

  // Every action is reachable by its shortcut wherever the focus is.
  for (const TKtActionList* list : {static_cast<const TKtActionList*>(&d.am),
                                    static_cast<const TKtActionList*>(&d.al),
                                    static_cast<const TKtActionList*>(&d.ficman)})
    for (TKtAction* action : list->Actions()) addAction(action);
  // This runs only after all three lists' actions are on the window, so every conflicting key is
  // seen.
  DropAmbiguousShortcuts();
}

// Each item reads its text when triggered, not when built, so it copies whatever video is current
// at that moment.
void TUIForm::FillCopyMenu() {
  QMenu* menu = d_->copyMenu;
  const auto item = [this, menu](const char* caption, std::function<QString()> text) {
    QAction* copy = menu->addAction(QString::fromLatin1(caption));
    connect(copy, &QAction::triggered, this, [this, text = std::move(text)] { CopyText(text()); });
  };
  TBaseFrame* info = d_->info;
  item("Copy the datecode", [info] { return info->DatecodeText(); });
  item("Copy the timecode", [info] { return info->TimecodeText(); });
  item("Copy the codec", [info] { return info->CodecText(); });
  item("Copy the size of image", [info] { return info->ImageText(); });
  item("Copy the duration", [info] { return info->DurationText(); });
  item("Copy the framerate", [info] { return info->FpsText(); });
  // The two audio tracks' texts are joined with " - ".
  item("Copy audio", [info] { return info->Audio1Text() + QStringLiteral(" - ") + info->Audio2Text(); });
  // Linux names are case-sensitive: the name is copied as it is spelt.
  item("Copy the full name", [this] { return d_->current ? d_->current->FullName : QString(); });
  // With no current video, the name items copy an empty string.
  item("Copy the short name", [this] { return d_->current ? QFileInfo(d_->current->FullName).fileName() : QString(); });
  item("Copy the file date", [this] {
    if (!d_->current) return QString();
    // FormatDateTime gives an empty optional when it cannot format. That case also copies an empty
    // string.
    return FormatDateTime(d_->display.DatecodeFormat, d_->current->Modified).value_or(QString());
  });
  item("Copy the size of file", [this] {
    // Size() is passed as a double because the "%.0n" pattern takes a floating argument; it prints
    // no decimals.
    return d_->current ? Format(QStringLiteral("%.0n"), {double(d_->current->Size())}) : QString();
  });
  QAction* image = menu->addAction(QStringLiteral("Copy the current image to the clipboard"));
  connect(image, &QAction::triggered, this, [this] { Action(QStringLiteral("naCopierImageDansPP"))->Trigger(); });
}

// Replaces the clipboard text, even with an empty string.
void TUIForm::CopyText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

// Two actions on one key would both lose it: the toolkit triggers neither.
// The first action in load order (manager, window, file list) keeps it.
void TUIForm::DropAmbiguousShortcuts() {
  // Keys are compared as portable text, so the same combination matches however the sequence was
  // built.
  QSet<QString> taken;
  for (const TKtActionList* list : {static_cast<const TKtActionList*>(&d_->am),
                                    static_cast<const TKtActionList*>(&d_->al),
                                    static_cast<const TKtActionList*>(&d_->ficman)})
    for (TKtAction* action : list->Actions()) {
      QList<QKeySequence> kept;
      // A key already taken is dropped, even when taken by an earlier key of the same action. For
      // example, if a manager action and a window action both have Ctrl+O, the window action loses
      // Ctrl+O but keeps its other keys.
      for (const QKeySequence& key : action->shortcuts()) {
        const QString text = key.toString(QKeySequence::PortableText);
        if (taken.contains(text)) continue;
        taken.insert(text);
        kept += key;
      }
      // Shortcuts are rewritten only when something was dropped.
      if (kept.size() != action->shortcuts().size()) action->setShortcuts(kept);
    }
}

// ---------------------------------------------------------------- tool bar

void TUIForm::CreateToolBar() {
  // A fixed, unmovable bar 41 pixels high, with 22-pixel icons on 28-pixel buttons set at the end.
  Private& d = *d_;
  d.toolBar = addToolBar(QStringLiteral("Tools"));
  d.toolBar->setObjectName(QStringLiteral("ToolBar"));
  d.toolBar->setMovable(false);
  d.toolBar->setFixedHeight(41);
  d.toolBar->setIconSize(QSize(22, 22));
  QStyle* s = style();
  const auto button = [&](QAction* action, QStyle::StandardPixmap icon) {
    // Unlike the menus, an absent action here adds nothing, not even a separator.
    if (!action) return;
    // An icon the action already has is kept; the style's standard icon is only a fallback.
    if (action->icon().isNull()) action->setIcon(s->standardIcon(icon));
    d.toolBar->addAction(action);
  };
  const auto a = [this](const char* name) -> QAction* { return Action(QString::fromLatin1(name)); };
  TListFichierMan& f = d.ficman;
  button(f.waOpenFolder, QStyle::SP_DirOpenIcon);
  button(f.saOpenFiles, QStyle::SP_DialogOpenButton);
  button(f.naPasteFiles, QStyle::SP_FileDialogNewFolder);
  button(f.naOpenPreferredFolder, QStyle::SP_DirHomeIcon);
  button(f.waOpenPlayList, QStyle::SP_FileDialogContentsView);
  // Taken after the five open buttons, so only the clear button and its separator join listGroup;
  // the open buttons belong to no group.
  const int before = d.toolBar->actions().size();
  button(f.naVider, QStyle::SP_TrashIcon);
  d.listGroup += d.toolBar->actions().mid(before);
  d.listGroup += d.toolBar->addSeparator();

  // Each group is the slice of bar actions added since `start`. Absent actions add nothing, so a
  // group may be shorter than its list, or empty apart from its separator.
  int start = d.toolBar->actions().size();
  button(a("caMute"), QStyle::SP_MediaVolumeMuted);
  button(a("caAfficherIncrustation"), QStyle::SP_FileDialogInfoView);
  button(a("caDeinterlace"), QStyle::SP_BrowserReload);
  button(a("caFullscreen"), QStyle::SP_TitleBarMaxButton);
  button(f.naParentFolder, QStyle::SP_DirLinkIcon);
  button(a("daDecalageDisplay"), QStyle::SP_ArrowRight);
  button(a("caEditerScenes"), QStyle::SP_FileDialogDetailedView);
  button(a("caEditerIncrust"), QStyle::SP_FileDialogListView);
  // Each group also holds its trailing separator, so the separator goes with the group's buttons.
  d.playerGroup = d.toolBar->actions().mid(start);
  d.playerGroup += d.toolBar->addSeparator();

  start = d.toolBar->actions().size();
  button(a("saInsererScene"), QStyle::SP_FileIcon);
  button(a("saSupprimerScene"), QStyle::SP_DialogDiscardButton);
  button(a("caEditerTitres"), QStyle::SP_FileDialogToParent);
  button(a("saEnregistrerScn"), QStyle::SP_DialogSaveButton);
  d.sceneGroup = d.toolBar->actions().mid(start);
  d.sceneGroup += d.toolBar->addSeparator();

  start = d.toolBar->actions().size();
  // A window-owned action rather than waSavePlayList itself, with its own icon and tooltip. It
  // forwards to that action when triggered.
  auto* saveList = new QAction(s->standardIcon(QStyle::SP_DriveFDIcon), QStringLiteral("Save the list"), this);
  saveList->setToolTip(QStringLiteral("Save the list of files in a text file"));
  connect(saveList, &QAction::triggered, this, [this] { d_->ficman.waSavePlayList->Trigger(); });
  d.toolBar->addAction(saveList);
  button(a("naSelectionnerTout"), QStyle::SP_DialogApplyButton);
  d.listGroup += d.toolBar->actions().mid(start);
  d.listGroup += d.toolBar->addSeparator();

  // The last buttons join no group and end without a separator.
  button(d.am.caHelp, QStyle::SP_DialogHelpButton);
  button(d.am.caOptions, QStyle::SP_FileDialogDetailedView);
  button(d.am.caScript, QStyle::SP_FileIcon);
  button(d.am.caAbout, QStyle::SP_MessageBoxInformation);
  button(d.am.naQuit, QStyle::SP_DialogCloseButton);
  // Separators and actions without a button widget are skipped when fixing button sizes.
  for (QAction* action : d.toolBar->actions())
    if (QWidget* w = d.toolBar->widgetForAction(action); w && !action->isSeparator()) w->setFixedSize(28, 28);
}

// ---------------------------------------------------------------- state

void TUIForm::RefreshActionState() {
  // Every action of `al` starts visible and enabled only when the list has files. Actions named
  // cc… are then narrowed by their catalogue command's conditions. For example, with three files
  // and none selected, an fnSelect command ends visible but disabled.
  Private& d = *d_;
  const bool any = d.list->Count() > 0;
  try {
    for (TKtAction* action : d.al.Actions()) {
      bool visible = any;
      bool enabled = visible;
      const QString name = action->objectName();
      // The prefix test ignores case. The catalogue name is the rest after the first two
      // characters.
      if (name.startsWith(QLatin1String("cc"), Qt::CaseInsensitive)) {
        if (tAbstractCmd* command = d.catalogue->Find(name.mid(2))) {
          if (command->OnCommandCondition) visible = visible && command->CommandCondition(*d.engine);
          switch (command->Nombre) {
            // A single-file command is judged on the current video alone. With no current video it
            // stays visible but is disabled.
            case fnSingle:
              if (d.current) {
                bool v = true, e = true;
                command->FileCondition(*d.current, v, e);
                visible = visible && v;
                enabled = enabled && e;
              } else {
                enabled = false;
              }
              break;
            case fnSelect:
            case fnAll: {
              bool one = false;
              // The scan stops at the first file whose condition enables the command. Only the
              // enabled answer counts here; the visible answer of each file is ignored.
              for (int i = 0; i < d.list->Count() && !one; ++i) {
                if (command->Nombre == fnSelect && !d.list->IsSelected(i)) continue;
                bool v = true, e = true;
                command->FileCondition(*static_cast<const TaviFichier*>(d.list->Record(i)), v, e);
                one = e;
              }
              enabled = enabled && one;
              break;
            }
            // fnNone commands depend only on the list having files and on the command condition.
            case fnNone:
              break;
          }
        }
      }
      action->setVisible(visible);
      action->setEnabled(enabled);
    }
    // The window's own items follow the list's emptiness only.
    for (QAction* item : d.listItems) {
      item->setVisible(any);
      item->setEnabled(any);
    }
    for (QMenu* menu : d.topMenus) {
      bool shown = false;
      // A top menu stays visible when at least one item is a visible non-separator. A submenu
      // counts only when isEmpty is false, and Qt counts only visible actions for that.
      for (QAction* item : menu->actions())
        shown = shown || (!item->isSeparator() && item->isVisible() && (!item->menu() || !item->menu()->isEmpty()));
      menu->menuAction()->setVisible(shown);
    }
    // Scene editing is disabled again when the current video's ImageText reads N/A.
    if (d.current)
      if (QAction* edit = Action(QStringLiteral("caEditerScenes")))
        edit->setEnabled(edit->isEnabled() && d.current->ImageText != QLatin1String("N/A"));
  } catch (...) {
    // A condition that fails leaves the actions as they are.
  }
  // The tool bar groups are updated even when a condition threw above.
  SetToolBarGroups();
}

// Each caption names the program set in waFichierF3 or waFichierF4 by its file name only. For
// example, "/usr/bin/vlc" gives "Open with vlc". Nothing changes when either action is missing.
void TUIForm::UpdateOpenWithCaptions() {
  for (const auto& [command, setting] : {std::pair{"ccOpenFichierF3", "waFichierF3"}, std::pair{"ccOpenFichierF4", "waFichierF4"}}) {
    auto* program = Find<TWidestringAction>(d_->al, setting);
    if (TKtAction* action = Action(QString::fromLatin1(command)); action && program)
      action->setText(QStringLiteral("Open with ") + QFileInfo(program->Value()).fileName());
  }
}

// ---------------------------------------------------------------- commands

bool TUIForm::RunCommand(const QString& name, const QStringList& params) {
  // Returns false without running when the name is unknown, or when a command is already running
  // by either the window's flag or the engine.
  Private& d = *d_;
  tAbstractCmd* command = d.catalogue->Find(name);
  if (!command || commandRunning_ || d.engine->Running()) return false;
  // The pane asks to close the editor first; it stays open on Cancel or a
  // save that failed, and the command does not run then.
  if (ReadsScenes(command->Name) && !d.scenes->ContinueBeforeSceneCommand()) return false;
  if (command->Name == QLatin1String("ExporterScenesWord") && !Confirm(QString::fromLatin1(kWordCaution), true))
    return false;
  // The settings are rebuilt from al's current values at every run, with the previous settings
  // passed in, so a command always sees the latest choices.
  d.catalogue->Settings = CommandSettingsOf(d.al, d.catalogue->Settings);
  // The burn-in draws with the alignment the editor and the preview show.
  d.catalogue->Settings.Inlay.Alignment = std::uint8_t(d.inlayAlignment);
  // Renommer's numbering restarts at 1 on each run.
  if (command->Name == QLatin1String("Renommer")) d.catalogue->RenameCounter = 1;
  // The result is the engine's answer to Execute.
  return d.engine->Execute(*command, params);
}

// Moves four keys between bare and Ctrl forms. For example, `ctrl` true gives caPlayPause
// Ctrl+Space, and false gives Space. The keypad flag restricts plus and minus to the keypad.
void TUIForm::ApplyShortcutSwap(bool ctrl) {
  const Qt::KeyboardModifiers modifier = ctrl ? Qt::ControlModifier : Qt::NoModifier;
  const std::pair<const char*, QKeyCombination> keys[] = {
      {"caPlayPause", QKeyCombination(modifier, Qt::Key_Space)},
      {"naIncVolume", QKeyCombination(modifier | Qt::KeypadModifier, Qt::Key_Plus)},
      {"naDecVolume", QKeyCombination(modifier | Qt::KeypadModifier, Qt::Key_Minus)},
      {"naOterSelection", QKeyCombination(modifier, Qt::Key_Delete)},
  };
  for (const auto& [name, key] : keys)
    if (TKtAction* action = Action(QString::fromLatin1(name))) {
      // Secondary shortcuts are cleared first, so each action is left with exactly the one key set
      // here.
      action->SetSecondaryShortcuts({});
      action->SetShortCut(QKeySequence(key));
    }
}

// ---------------------------------------------------------------- hooks

void TUIForm::AttachActionHooks() {
  // Wires the actions' apply and prepare hooks to the window, the list, the engine, the player
  // hooks and the file dialogs.
  Private& d = *d_;
  TKtActionList& al = d.al;
  const auto a = [this](const char* name) { return Action(QString::fromLatin1(name)); };

  // Every action that starts a command of the catalogue.
  for (TKtAction* action : al.Actions()) {
    // Only actions whose table row says they need a command and whose name minus the prefix is in
    // the catalogue start a command.
    const ActionRow* row = MainActionRow(*action);
    if (!row || row->need != ActionNeed::Command) continue;
    const QString name = action->objectName();
    if (!d.catalogue->Find(name.mid(2))) continue;
    // Number and text kinds pass their value as the only parameter, read when applied, so the
    // latest value is used.
    const bool withValue = action->Kind() == ActionKind::Double || action->Kind() == ActionKind::Integer ||
                           action->Kind() == ActionKind::Widestring;
    OnApplied(action, [this, action, name, withValue] {
      RunCommand(name.mid(2), withValue ? QStringList{ParameterOf(*action)} : QStringList());
    });
  }
  // While full screen is on, the first interrupt only leaves full screen. Otherwise it aborts the
  // engine's current file and any opening in progress.
  OnApplied(a("naInterrompre"), [this] {
    if (auto* full = dynamic_cast<TCheckAction*>(Action(QStringLiteral("caFullscreen"))); full && full->Checked()) {
      full->SetChecked(false);
      return;
    }
    d_->engine->AbortFile();
    d_->list->AbortOpening();
  });
  OnApplied(a("naInterrompreTous"), [this] { d_->engine->AbortAll(); });

  // Toggles: select all when any file is unselected, deselect all when every file is selected. For
  // example, 2 of 5 selected becomes 5 of 5, and 5 of 5 becomes none.
  OnApplied(a("naSelectionnerTout"), [this] {
    TAbstractFichierListBox& list = *d_->list;
    list.SelectAll(list.SelectedCount() < list.Count());
    list.Refresh();
  });
  OnApplied(a("naOterSelection"), [this] { d_->list->RemoveSelected(); });
  OnApplied(a("naDureeTotale"), [this] {
    // Durations are summed in the header's 100-ns units, for all files and for the selected files.
    std::int64_t selected = 0, total = 0;
    for (int i = 0; i < d_->list->Count(); ++i) {
      const auto* record = static_cast<const TaviFichier*>(d_->list->Record(i));
      total += record->Duration;
      if (d_->list->IsSelected(i)) selected += record->Duration;
    }
    Inform(TotalDurationText(selected, total));
  });
  if (auto* sort = Find<TWidestringAction>(al, "waSortIndexId"))
    sort->OnAfterApply = [this](const QString& key) {
      // The key word names the sort order; the list is redrawn in it.
      d_->list->SetSortIndex(SortOrderFromKeyWord(key));
      d_->list->Refresh();
    };
  if (auto* select = Find<TCheckAction>(al, "caSelectionnerOuverts")) {
    select->OnAfterTrueApply = [this] { d_->list->SelectionnerOuverts = true; };
    select->OnAfterFalseApply = [this] { d_->list->SelectionnerOuverts = false; };
  }
  // The new display settings are stored, given to the cache, and used at once to redraw the
  // current video's information.
  OnDisplaySettingsApplied(al, [this](const TDisplaySettings& display) {
    d_->display = display;
    d_->cache.SetDisplaySettings(display);
    if (d_->current) d_->info->ShowFileInfo(d_->current, display);
  });
  // Changing either program setting renames its Open with item.
  for (const char* program : {"waFichierF3", "waFichierF4"})
    OnApplied(a(program), [this] { UpdateOpenWithCaptions(); });

  // Views.
  if (auto* view = Find<TIntegerAction>(al, "iaVue"))
    // The welcome panel stays while the list is empty, whatever view was kept.
    view->OnAfterApply = [this](const qint32& value) { SetView(d_->list->Count() ? value : 1); };
  if (auto* mirror = Find<TCheckAction>(al, "caListeGauche")) {
    // The mirror's preparation answers true only in the list view (0).
    mirror->OnPrepare = [this] { return view_ == 0; };
    OnApplied(mirror, [this] { LayoutPanes(); });
  }
  // The video-only and reduced views need files and a closed scene editor.
  const auto viewAllowed = [this] { return d_->list->Count() > 0 && !SceneEditor().Open; };
  if (auto* videoOnly = Find<TCheckAction>(al, "caVideoSeule")) {
    videoOnly->OnPrepare = viewAllowed;
    videoOnly->OnAfterTrueApply = [this] { SetView(2); };
    // Leaving video-only lets ChooseViewAfterPage pick the view. Leaving the reduced view goes
    // straight to the list, or the welcome panel when the list is empty.
    videoOnly->OnAfterFalseApply = [this] { ChooseViewAfterPage(); };
  }
  if (auto* reduced = Find<TCheckAction>(al, "caVueReduite")) {
    reduced->OnPrepare = viewAllowed;
    reduced->OnAfterTrueApply = [this] { SetView(3); };
    reduced->OnAfterFalseApply = [this] { SetView(d_->list->Count() ? 0 : 1); };
  }
  if (auto* size = Find<TIntegerAction>(al, "iaWindowSize"))
    size->OnAfterApply = [this](const qint32& value) {
      if (auto* full = dynamic_cast<TCheckAction*>(Action(QStringLiteral("caFullscreen"))); full && full->Checked())
        full->SetChecked(false);
      if (value == 0) {
        resize(600, 540);
      } else if (value == 2) {
        if (const QScreen* screen = this->screen()) setGeometry(screen->availableGeometry());
      } else if (d_->savedBounds.Right > d_->savedBounds.Left) {
        const KtRect& r = d_->savedBounds;
        setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
      }
    };
  // KtRect's right and bottom are left+width and top+height. For example, 800×600 at (100, 50)
  // gives Right 900 and Bottom 650.
  d.am.WindowBounds = [this] {
    const QRect r = geometry();
    return KtRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  };
  d.am.SetWindowBounds = [this](const KtRect& r) {
    // The bounds are kept even when empty; the window moves only when both width and height are
    // positive.
    d_->savedBounds = r;
    if (r.Right > r.Left && r.Bottom > r.Top) setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  };
  d.am.ScreenBounds = [this] {
    // Without a screen, a 1280×1024 area is assumed.
    const QRect r = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    return KtRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  };
  d.am.OnQuit = [this] { close(); };
  AttachFileDialogs();
  d.ficman.ShowInFileManager = [](const QString& path) { commands::ShowInFileManager(path); };

  // The pages over the work area.
  const auto page = [this](QWidget* frame, bool options) {
    return [this, frame, options](bool shown) {
      frame->setVisible(shown);
      if (shown) {
        frame->raise();
        setMinimumWidth(930);
      } else {
        ChooseViewAfterPage();
      }
      if (options) UpdateCtrlShortcuts();
    };
  };
  d.am.SetPageView(AppPage::Options, page(d.optionsFrame, true));
  d.am.SetPageView(AppPage::About, page(d.aboutFrame, false));

  // The player's steps, sound and picture.
  const std::pair<const char*, Navigation> steps[] = {
      {"naAvanceFrame", Navigation::FrameForward}, {"naAvanceSeconde", Navigation::SecondForward},
      {"naAvanceMinute", Navigation::MinuteForward}, {"naAvanceFin", Navigation::ToEnd},
      {"naReculeFrame", Navigation::FrameBack},     {"naReculeSeconde", Navigation::SecondBack},
      {"naReculeMinute", Navigation::MinuteBack},   {"naReculeDebut", Navigation::ToStart}};
  // Each step is copied into its handler, so every action sends its own step.
  for (const auto& entry : steps) {
    const Navigation step = entry.second;
    OnApplied(a(entry.first), [this, step] {
      if (OnNavigate) OnNavigate(step);
    });
  }
  // Moves to the start of the next or previous scene from the frame shown, or from 0 without a
  // position hook. Nothing happens without a current video with scenes, or without a seek hook.
  const auto sceneStep = [this](bool next) {
    return [this, next] {
      TaviFichier* video = d_->current;
      if (!video || !video->HasScn || !OnSeekFrame) return;
      const std::uint32_t at = PlayerPosition ? PlayerPosition() : 0;
      OnSeekFrame(next ? SceneList().NextSceneStart(at, std::uint32_t(video->FrameCount))
                       : SceneList().PreviousSceneStart(at));
    };
  };
  OnApplied(a("naAvanceScene"), sceneStep(true));
  OnApplied(a("naReculeScene"), sceneStep(false));
  if (auto* play = Find<TCheckAction>(al, "caPlayPause")) {
    play->OnAfterTrueApply = [this] {
      if (OnPlayPause) OnPlayPause(true);
    };
    play->OnAfterFalseApply = [this] {
      if (OnPlayPause) OnPlayPause(false);
    };
  }
  // The muted flag is shared with caMute: a volume change is passed on only while not muted.
  if (auto* volume = Find<TIntegerAction>(al, "iaVolume"))
    volume->OnAfterApply = [this](const qint32& value) {
      if (!d_->muted && OnVolume) OnVolume(value);
    };
  if (auto* mute = Find<TCheckAction>(al, "caMute")) {
    mute->OnAfterTrueApply = [this] {
      // Muting sends 0; unmuting resends iaVolume's current value, so a change made while muted
      // takes effect then.
      d_->muted = true;
      if (OnVolume) OnVolume(0);
    };
    mute->OnAfterFalseApply = [this] {
      d_->muted = false;
      if (auto* volume = Find<TIntegerAction>(d_->al, "iaVolume"); volume && OnVolume) OnVolume(volume->Value());
    };
  }
  if (auto* deinterlace = Find<TCheckAction>(al, "caDeinterlace")) {
    deinterlace->OnAfterTrueApply = [this] {
      if (OnDeinterlace) OnDeinterlace(true);
    };
    deinterlace->OnAfterFalseApply = [this] {
      if (OnDeinterlace) OnDeinterlace(false);
    };
  }
  if (auto* full = Find<TCheckAction>(al, "caFullscreen")) {
    // Full screen can always be left, but can only be entered with a current video.
    full->OnPrepare = [this, full] { return full->Checked() || d_->current != nullptr; };
    full->OnAfterTrueApply = [this] {
      // The about and options pages are unchecked before entering full screen.
      d_->am.caAbout->SetCheckedUnrecorded(false);
      d_->am.caOptions->SetCheckedUnrecorded(false);
      RefreshActionState();
      if (OnFullScreen) OnFullScreen(true);
    };
    full->OnAfterFalseApply = [this] {
      if (OnFullScreen) OnFullScreen(false);
      RefreshActionState();
    };
  }
  // The frame shown is scaled back to the video's own size when that size is known, then put on
  // the clipboard as 24-bit RGB.
  OnApplied(a("naCopierImageDansPP"), [this] {
    if (!CurrentFrame || !d_->current) return;
    QImage frame = CurrentFrame();
    if (frame.isNull()) return;
    if (d_->current->Width > 0 && d_->current->Height > 0)
      frame = frame.scaled(d_->current->Width, d_->current->Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QGuiApplication::clipboard()->setImage(frame.convertToFormat(QImage::Format_RGB888));
  });
  if (auto* ctrl = Find<TCheckAction>(al, "caCTRLShortcuts")) {
    ctrl->OnAfterTrueApply = [this] { ApplyShortcutSwap(true); };
    ctrl->OnAfterFalseApply = [this] { ApplyShortcutSwap(false); };
    // Starts unchecked; UpdateCtrlShortcuts checks it while a text-editing pane is open.
    ctrl->SetCheckedUnrecorded(false);
  }
  // Keypad shortcuts for the two conversions; their others stay.
  if (TKtAction* one = a("ccConvertirDV1")) one->SetShortCut(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_1)));
  if (TKtAction* two = a("ccConvertirDV2")) two->SetShortCut(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_2)));

  if (auto* sendTo = Find<TCheckAction>(al, "caSendTo")) {
    const auto entry = [this](bool on) {
      // A failed write of the Send To entry is reported with the entry's path.
      if (!SetSendToEntry(on, QCoreApplication::applicationFilePath()))
        ShowError(QStringLiteral("Cannot write ") + SendToEntryPath(), etNoError);
    };
    sendTo->OnAfterTrueApply = [entry] { entry(true); };
    sendTo->OnAfterFalseApply = [entry] { entry(false); };
  }

  // A clipboard change can change what Paste files offers.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdatePasteAction(); });
}

// ---------------------------------------------------------------- file dialogs

void TUIForm::AttachFileDialogs() {
  TListFichierMan& f = d_->ficman;
  // The dialogs start in waDossierOuvrir when it names an existing folder, else in
  // waDossierFavori.
  const auto openFolder = [this] {
    auto* folder = Find<TWidestringAction>(d_->al, "waDossierOuvrir");
    const QString start = folder && QFileInfo(folder->Value()).isDir() ? folder->Value() : QString();
    return start.isEmpty() ? Find<TWidestringAction>(d_->al, "waDossierFavori")->Value() : start;
  };
  const QString playLists = QString::fromLatin1(kPlayListFilter);
  // Each preparation fills in the chosen names and answers false when the dialog was cancelled or
  // nothing was chosen.
  f.saOpenFiles->OnPrepare = [this, openFolder](QStringList& names) {
    names = QFileDialog::getOpenFileNames(this, QString::fromLatin1(kOpenFilesTitle), openFolder(),
                                          QStringList{QString::fromLatin1(kOpenAviFilter), VideoFilesFilter(),
                                                      QString::fromLatin1(kOpenAllFilter)}
                                              .join(QStringLiteral(";;")));
    return !names.isEmpty();
  };
  // One folder chooser serves both the open-folder and preferred-folder actions.
  const auto chooseFolder = [this, openFolder](QString& folder) {
    folder = QFileDialog::getExistingDirectory(this, QString::fromLatin1(kSelectFolderTitle), openFolder());
    return !folder.isEmpty();
  };
  f.waOpenFolder->OnPrepare = chooseFolder;
  f.waPreferredFolderName->OnPrepare = chooseFolder;
  f.waOpenPlayList->OnPrepare = [this, openFolder, playLists](QString& path) {
    path = QFileDialog::getOpenFileName(this, QString::fromLatin1(kOpenPlayListTitle), openFolder(), playLists);
    return !path.isEmpty();
  };
  f.waPreferredPlayListName->OnPrepare = [this, openFolder, playLists](QString& path) {
    path = QFileDialog::getOpenFileName(this, QString::fromLatin1(kPreferredPlayListTitle), openFolder(), playLists);
    return !path.isEmpty();
  };
  f.waSavePlayList->OnPrepare = [this, playLists](QString& path) {
    // The save dialog starts in the play-list folder setting, or in no folder when it is absent.
    auto* folder = Find<TWidestringAction>(d_->al, "waDossierPlayList");
    path = QFileDialog::getSaveFileName(this, QString::fromLatin1(kSavePlayListTitle), folder ? folder->Value() : QString(),
                                        playLists);
    return !path.isEmpty();
  };
  // The list's folders follow the settings that name them.
  const auto preferred = [this] {
    if (auto* folder = Find<TWidestringAction>(d_->al, "waDossierFavori")) d_->list->PreferredFolder = folder->Value();
    if (auto* lists = Find<TWidestringAction>(d_->al, "waDossierPlayList"))
      d_->list->PreferredPlayList = lists->Value() + QStringLiteral("tavrin.list");
  };
  for (const char* name : {"waDossierFavori", "waDossierPlayList"}) OnApplied(Action(QString::fromLatin1(name)), preferred);
  // Applied once now, so the list starts with the current settings.
  preferred();
}

// ---------------------------------------------------------------- command line

void TUIForm::SetCommandLine(const QStringList& arguments) { d_->arguments = arguments; }

void TUIForm::FirstActivation() {
  Private& d = *d_;
  // Runs once only; later activations change nothing.
  if (d.argumentsHandled) return;
  d.argumentsHandled = true;
  QStringList files;
  for (const QString& argument : d.arguments) {
    const QChar first = argument.isEmpty() ? QChar() : argument.front();
    // A leading +, - or / marks a switch. The word is what follows, up to any '='. For example,
    // "-Renommer=5" gives the word "Renommer", and the whole argument is kept for the switch.
    const bool prefixed = first == u'+' || first == u'-' || first == u'/';
    const QString word = prefixed ? argument.mid(1).section(u'=', 0, 0) : argument;
    // "quit", in any case and with or without a prefix, only asks for a close after the words.
    if (word.compare(QLatin1String("quit"), Qt::CaseInsensitive) == 0) {
      d.quitAfterWords = true;
    } else if (prefixed && d.am.Switch().Find(word)) {
      d.words += argument;
    } else {
      // Anything else is kept as a file only if it exists, as a cleaned absolute path. A Linux
      // path such as "/home/a.avi" is first tried as a switch, then lands here.
      const QFileInfo entry(argument);
      if (entry.exists()) files += QDir::cleanPath(entry.absoluteFilePath());
    }
  }
  // With no files, the words start on the next turn of the event loop.
  if (files.isEmpty()) {
    QTimer::singleShot(0, this, [this] { StartWords(); });
    return;
  }
  // The files of the previous run may still be opening: they stay, and
  // their job's end is not taken for the end of this one.
  d.list->WaitOpened();
  // The drop is marked as coming from the command line before it is made.
  d.openingCommandLine = true;
  DropFiles(files);
}

void TUIForm::StartWords() {
  Private& d = *d_;
  // The command words work on the files the command line named.
  if (!d.commandLineFiles.isEmpty()) {
    for (int i = 0; i < d.list->Count(); ++i)
      d.list->SetSelected(i, d.commandLineFiles.contains(d.list->Record(i)->FullName));
    d.list->Refresh();
  }
  RunNextWord();
}

void TUIForm::RunNextWord() {
  Private& d = *d_;
  // Nothing starts while a command runs.
  if (commandRunning_ || d.engine->Running()) return;
  if (d.words.isEmpty()) {
    // The close happens only when quit was asked and at least one word ran. A lone "-quit" leaves
    // the window open. The request is cleared either way.
    if (d.quitAfterWords && d.wordsRan) {
      d.quitAfterWords = false;
      d.closingFromCommandLine = true;
      close();
    }
    d.quitAfterWords = false;
    return;
  }
  const QString argument = d.words.takeFirst();
  // The states are refreshed first, so the switch sees what is enabled now.
  RefreshActionState();
  if (d.am.Switch().RunArgument(argument))
    d.wordsRan = true;
  else
    ShowStatus(argument + QStringLiteral(": nothing to do now"), QColor());
  // A command word's command runs on: the next word waits for its end.
  if (!d.engine->Running()) QTimer::singleShot(0, this, [this] { RunNextWord(); });
}

}  // namespace tavrin::ui
