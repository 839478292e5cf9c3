/*
 * The main window: it builds the shared objects (file list, action lists, preferences, command
 * engine) and hangs the window's panes on one central work area, placing them by hand for four
 * views. The constructor's order matters: components come first because the widgets, the options
 * page and the preference hooks all bind to them. Everything lives in the Private `d_`. The list's
 * callbacks, posted window messages, activation, drops and the close query all lead back to
 * SetView, LayoutPanes, CountsChanged and CurrentVideoUpdate. Teardown detaches the list's
 * callbacks before anything else.
 */
#include "ui/TUIForm.h"

#include "app/ActionTable.h"
#include "app/TCheckAction.h"
#include "app/TIntegerAction.h"
#include "app/TNopeAction.h"
#include "app/TWidestringAction.h"
#include "avi/DisplayFormats.h"
#include "base/TextFormat.h"
#include "base/Version.h"
#include "files/AviFichier.h"
#include "files/VideoExtensions.h"
#include "files/VideoSceneContext.h"
#include "ui/EventLoopProbe.h"
#include "ui/FileListWidget.h"
#include "ui/InfoPanel.h"
#include "ui/PlainText.h"
#include "preview/Tviewdm.h"
#include "ui/ProgramIcon.h"
#include "ui/SceneListPane.h"
#include "ui/TVueFrame.h"
#include "ui/TLinkEdit.h"
#include "ui/TOptionsFrame.h"
#include "ui/PlayerTexts.h"
#include "ui/TUIFormPrivate.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace tavrin::ui {

using namespace tavrin::commands;

namespace {

// Width of the side column that stacks the info panel over the file list; the player gets the rest
// of the width, and view 3 shrinks the whole window to this width.
constexpr int kColumnWidth = 296;
constexpr int kToolBarHeight = 41;
constexpr int kStatusHeight = 26;
// Height of the info panel at the top of the column; the file list, or the scene panes that
// replace it, fills the rest below.
constexpr int kInfoHeight = 215;
constexpr int kCountHeight = 20;
// Sky blue marks an opening message (a folder being analysed) and money green a command's message,
// so the status bar shows which of the two it is.
const QColor kSkyBlue(166, 202, 240);
const QColor kMoneyGreen(192, 220, 192);

// Slot() finds these containers by object name, so the name is part of the lookup. The margin-free
// layout lets whatever is added later fill the container edge to edge.
QWidget* NewSlot(QWidget* parent, const char* name) {
  auto* slot = new QWidget(parent);
  slot->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(slot);
  layout->setContentsMargins(0, 0, 0, 0);
  return slot;
}

}  // namespace

QString MainWindowCaption() { return QString::fromLatin1(kProgramText) + QStringLiteral(" by Brisko"); }

// This differs from MainWindowCaption only in spacing; CreateComponents stores this one as the
// preferences version.
QString PreferencesVersionText() { return QString::fromLatin1(kProgramText) + QStringLiteral(" by  Brisko"); }

// Each count is followed by an "s" only when it is 2 or more, so counts of 0 and 1 stay singular;
// the sort name ends the text after a dash.
QString CountLabelText(int selected, int total, const QString& sortName) {
  QString text = QString::number(selected) + QStringLiteral(" file");
  if (selected >= 2) text += u's';
  text += QStringLiteral(" on ") + QString::number(total);
  if (total >= 2) text += u's';
  return text + QStringLiteral(" - ") + sortName;
}

// Both totals are in milliseconds and are formatted the same way; a blank line (CR LF twice)
// separates the two sentences.
QString TotalDurationText(std::int64_t selected, std::int64_t total) {
  return QStringLiteral("Duration of selected videos  = ") + FormatDurationMs(selected) + QStringLiteral("\r\n\r\n") +
         QStringLiteral("Total duration of all videos listed = ") + FormatDurationMs(total);
}

// Rich text with <br> breaks, shown by the read-only welcome editor; the list of accepted
// extensions is inserted into the %s at build time.
QString TUIForm::WelcomeText() {
  return QStringLiteral(
             "Drag and drop one or several files to this window.<br><br>You may also open or paste files with speed "
             "buttons or menus. <br><br>You may open all avi files from your system with Shift+Ctrl+F7.<br><br>") +
         Format(QStringLiteral("Only the files with extension %s will be processed. <br><br>"), {VideoExtensionsText()}) +
         QStringLiteral("Type F10 to modify Settings, F11 to display the About Information.<br><br>") +
         QStringLiteral("Type F1 to display the list opf commands with keyboard shortcuts, or script keywords. ");
}

// Only local-file URLs count, each with its path cleaned; a clipboard with no URLs, or with only
// remote ones, gives an empty list.
QStringList WindowFileNames::ClipboardFileNames() {
  QStringList names;
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime || !mime->hasUrls()) return names;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) names += QDir::cleanPath(url.toLocalFile());
  return names;
}

TUIForm::TUIForm(const TBriskoPreferences::Locations& locations, QWidget* parent)
    : QMainWindow(parent), d_(std::make_unique<Private>(locations)) {
  setObjectName(QStringLiteral("UIForm"));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  setFont(font);
  setAcceptDrops(true);
  setWindowIcon(ProgramIcon());
  // This may be null, so every later use checks it first.
  d_->probe = EventLoopProbe::FromEnvironment(this);
  CreateComponents();
  CreateWidgets();
  PlacePanes();
  CreateMenus();
  CreateToolBar();
  AttachActionHooks();
  AttachExportHooks();
  AttachListEvents();
  setWindowTitle(MainWindowCaption());
  ShowReady();
  // Centred on the screen at the size the window was designed for.
  resize(962, 751);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.left() + (area.width() - 962) / 2, area.top() + (area.height() - 751) / 2);
  }
  // The window opens on the welcome view; CountsChanged and activation switch views once files
  // arrive.
  SetView(1);
  RefreshActionState();
}

TUIForm::~TUIForm() {
  // The list's events reach this window: detach them before the widgets go.
  d_->list->OnCountsChange = nullptr;
  d_->list->OnActiveChange = nullptr;
  d_->list->OnOpenEnd = nullptr;
  d_->list->OnOpenStart = nullptr;
  d_->list->OnOpenFolderFound = nullptr;
  d_->list->OnOpenFileFound = nullptr;
  // A command still running ends while the window is whole: its end
  // refreshes the window's actions through the engine.
  if (d_->engine) {
    d_->engine->AbortAll();
    d_->engine->WaitIdle();
  }
  // The engine is dropped only after it has aborted and gone idle, and before the panes it may
  // have been working with are destroyed.
  d_->engine.reset();
  DestroyPanes();
  // With the callbacks already detached, stopping the opening and clearing the list update nothing
  // in the window.
  d_->list->AbortOpening();
  d_->list->Clear();
}

void TUIForm::CreateComponents() {
  Private& d = *d_;
  d.gp.SetTitre(QString::fromLatin1(kProgramName));
  d.gp.SetVersion(PreferencesVersionText());
  // The cache creates TaviFichier records, which is why ActiveRecord() is cast to TaviFichier*
  // elsewhere; the class is set before the list is built on the cache.
  d.cache.SetRecordClass(MakeRecordClass<TaviFichier>());
  d.list = std::make_unique<TAbstractFichierListBox>(d.cache);
  // The list reads dropped and pasted names through d.names: DropFiles fills names.dropped and
  // then calls Drop.
  d.list->FileNameSource = &d.names;
  d.list->SelectionnerOuverts = true;
  d.list->OnOpenTestExtension = IsVideoExtension;
  // Action defaults come from the default locations' user store root, not from the locations
  // passed to the constructor.
  CreateMainActions(d.al, ActionDefaults::ForUser(TBriskoPreferences::Locations::Default().UserStoreRoot));
  d.ficman.SetFichierListBox(d.list.get());
  d.ficman.Titre = QString::fromLatin1(kProgramText);
  d.ficman.Slogan = QStringLiteral("Done on ") + QString::fromLatin1(kHomePage);
  d.am.Title = QString::fromLatin1(kProgramName);
  d.am.MakerEmail = QString::fromLatin1(kContactAddress);
  d.am.HomePageUrl = QString::fromLatin1(kHomePageUrl);
  // Action() later searches these same three lists: al, then am, then ficman.
  d.am.AddList(QStringLiteral("Commands"), d.al);
  d.am.AddList(QStringLiteral("Files"), d.ficman);
  d.host = std::make_unique<WindowHost>(*this);
  d.catalogue = std::make_unique<CommandCatalogue>();
  // The engine reaches the window through the host; source and destination are the same list, so
  // commands act on the files shown.
  d.engine = std::make_unique<TCommandEngine>(*d.host);
  d.engine->SourceFichierListbox = d.list.get();
  d.engine->DestFichierListbox = d.list.get();

  // Load and save open the same key (OpenKey gets false on load and true on save) and visit the
  // three lists in opposite orders; CloseKey must follow either way.
  d.gp.OnLoadPrefs = [this] {
    Private& p = *d_;
    p.gp.OpenKey(QString::fromLatin1(kMainWindowPrefsKey), false);
    p.am.LoadAllFromPrefs(p.gp);
    p.al.LoadAllFromPrefs(p.gp);
    p.ficman.LoadAllFromPrefs(p.gp);
    p.gp.CloseKey();
  };
  d.gp.OnSavePrefs = [this] {
    Private& p = *d_;
    p.gp.OpenKey(QString::fromLatin1(kMainWindowPrefsKey), true);
    p.ficman.SaveAllToPrefs(p.gp);
    p.al.SaveAllToPrefs(p.gp);
    p.am.SaveAllToPrefs(p.gp);
    p.gp.CloseKey();
  };
  // Preference errors are shown as etNoError, which gets the information icon in ShowError.
  d.gp.OnError = [this](const QString& text) { ShowError(text, etNoError); };
}

void TUIForm::CreateWidgets() {
  Private& d = *d_;
  // The work area has no layout of its own: LayoutPanes sets every child's geometry from its size.
  d.work = new QWidget(this);
  d.work->setObjectName(QStringLiteral("WorkArea"));
  setCentralWidget(d.work);

  d.info = new TBaseFrame(d.work);
  d.lframe = new QWidget(d.work);
  d.lframe->setObjectName(QStringLiteral("LframeBox"));
  d.listView = new TFichierListbox2(*d.list, d.lframe);
  d.countLabel = NewPlainLabel(d.lframe);
  d.countLabel->setObjectName(QStringLiteral("CountLabel"));
  d.countLabel->setFixedHeight(kCountHeight);
  d.countLabel->setIndent(4);
  auto* listLayout = new QVBoxLayout(d.lframe);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(0);
  listLayout->addWidget(d.listView);
  listLayout->addWidget(d.countLabel);

  // The player's face: its picture and backdrop are black, while its navy
  // time stamp needs the light face to be read.
  d.vueFrame = NewSlot(d.work, "VueFrame");
  d.vueFrame->setAutoFillBackground(true);
  d.sceneBase = NewSlot(d.work, "SceneBase");
  d.sFrame = NewSlot(d.work, "SFrame");
  // The scene panes stay hidden until LayoutPanes shows them in view 0 while the scene editor is
  // open.
  d.sceneBase->hide();
  d.sFrame->hide();

  d.videPanel = new QWidget(d.work);
  d.videPanel->setObjectName(QStringLiteral("VidePanel"));
  d.videPanel->setAutoFillBackground(true);
  d.videFrame = NewSlot(d.videPanel, "VideFrame");
  // The welcome frame keeps this fixed size: SetView(1) derives the window's minimum from it, and
  // LayoutPanes centres it.
  d.videFrame->resize(560, 330);
  d.welcome = new TLinkEdit(d.videFrame);
  d.welcome->setObjectName(QStringLiteral("WelcomeText"));
  d.welcome->setReadOnly(true);
  // Read, never edited: no caret, no focus, the text in its own colours.
  d.welcome->setTextInteractionFlags(Qt::NoTextInteraction);
  d.welcome->setFocusPolicy(Qt::NoFocus);
  d.welcome->setFrameShape(QFrame::NoFrame);
  d.welcome->SetRichText(WelcomeText());
  d.welcome->viewport()->setAutoFillBackground(false);
  // A transparent background lets the welcome panel's fill show through the text.
  d.welcome->setStyleSheet(QStringLiteral("background: transparent;"));
  auto* picture = new QLabel(d.videFrame);
  picture->setObjectName(QStringLiteral("WelcomePicture"));
  picture->setPixmap(ProgramIcon().pixmap(64, 64));
  picture->setAlignment(Qt::AlignCenter);
  picture->setToolTip(QStringLiteral("Don't forget to support Brisko"));
  d.videFrame->layout()->addWidget(picture);
  d.videFrame->layout()->addWidget(d.welcome);

  d.optionsFrame = NewSlot(d.work, "OptionsFrame");
  d.aboutFrame = NewSlot(d.work, "AboutFrame");
  // Both pages start hidden and cover the whole work area when shown; while either is visible,
  // CountsChanged and activation leave the view as it is.
  for (QWidget* page : {d.optionsFrame, d.aboutFrame}) {
    page->setAutoFillBackground(true);
    QPalette silver = page->palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    page->setPalette(silver);
    page->hide();
  }
  // CurrentVideoUpdate finds this page again with findChild to pass it the current video.
  static_cast<QVBoxLayout*>(d.optionsFrame->layout())->addWidget(new TOptionsFrame(d.al, d.am, d.ficman, d.gp, d.optionsFrame), 0, Qt::AlignCenter);

  d.status = NewPlainLabel(this);
  d.status->setObjectName(QStringLiteral("StatusText"));
  d.status->setAlignment(Qt::AlignCenter);
  d.status->setAutoFillBackground(true);
  // A stretch of 1 makes the status label span the whole bar.
  statusBar()->addWidget(d.status, 1);
  statusBar()->setFixedHeight(kStatusHeight);
  statusBar()->setSizeGripEnabled(false);
}

TAbstractFichierListBox& TUIForm::List() { return *d_->list; }
TKtActionList& TUIForm::al() { return d_->al; }
TKtAppliMan& TUIForm::am() { return d_->am; }
TListFichierMan& TUIForm::ficman() { return d_->ficman; }
TBriskoPreferences& TUIForm::gp() { return d_->gp; }
TCommandEngine& TUIForm::ce() { return *d_->engine; }
CommandCatalogue& TUIForm::Catalogue() { return *d_->catalogue; }
SceneListModel& TUIForm::SceneList() { return d_->scenes->Model(); }
SceneEditorState& TUIForm::SceneEditor() { return d_->scenes->EditorState(); }
TaviFichier* TUIForm::CurrentVideo() const { return d_->current; }
TBaseFrame* TUIForm::InfoPanel() const { return d_->info; }
TFichierListbox2* TUIForm::FileList() const { return d_->listView; }
QLabel* TUIForm::CountLabel() const { return d_->countLabel; }
QLabel* TUIForm::StatusLabel() const { return d_->status; }
QWidget* TUIForm::VidePanel() const { return d_->videPanel; }
QToolBar* TUIForm::ToolBar() const { return d_->toolBar; }
QMenu* TUIForm::CopyMenu() const { return d_->copyMenu; }

// A linear search of the six named containers; an unknown name returns null.
QWidget* TUIForm::Slot(const QString& name) const {
  for (QWidget* slot : {d_->vueFrame, d_->sceneBase, d_->sFrame, d_->optionsFrame, d_->aboutFrame, d_->videFrame})
    if (slot->objectName() == name) return slot;
  return nullptr;
}

QMenu* TUIForm::TopMenu(const QString& title) const {
  for (QMenu* menu : d_->topMenus)
    if (menu->title() == title) return menu;
  return nullptr;
}

// The first match wins, checking al before am before ficman, and either the object name or the
// internal id can match; no match returns null.
TKtAction* TUIForm::Action(const QString& name) const {
  for (const TKtActionList* list : {static_cast<const TKtActionList*>(&d_->al),
                                    static_cast<const TKtActionList*>(&d_->am),
                                    static_cast<const TKtActionList*>(&d_->ficman)})
    for (TKtAction* action : list->Actions())
      if (action->objectName() == name || action->InternalId() == name) return action;
  return nullptr;
}

// ---------------------------------------------------------------- status

void TUIForm::ShowStatus(const QString& text, const QColor& colour) {
  // An invalid colour, such as the default one ShowReady passes, falls back to the application's
  // button colour.
  d_->status->setText(text);
  QPalette palette = d_->status->palette();
  palette.setColor(QPalette::Window, colour.isValid() ? colour : QApplication::palette().color(QPalette::Button));
  d_->status->setPalette(palette);
}

void TUIForm::ShowReady() { ShowStatus(QStringLiteral("Ready"), QColor()); }

// The message is kept so that opening messages do not overwrite it (OnOpenFolderFound checks it).
// repaint() draws at once rather than at the next pass of the event loop.
void TUIForm::ShowCommandMessage(const QString& text) {
  d_->commandMessage = text;
  ShowStatus(text, kMoneyGreen);
  d_->status->repaint();
}

void TUIForm::CommandStarted() { commandRunning_ = true; }

void TUIForm::CommandEnded() {
  // The player's break state is read before it is ended: it tells below whether the player let go
  // of the current video.
  const bool released = d_->preview->CommandBreak();
  d_->preview->EndCommandBreak();
  d_->commandMessage.clear();
  // An opening still under way gets its message back; otherwise the bar returns to Ready.
  if (!d_->openMessage.isEmpty())
    ShowStatus(d_->openMessage, kSkyBlue);
  else
    ShowReady();
  // With the editor closed the current video is fully refreshed. With it open, the video is only
  // shown again in the player, and only if the player released it and it is still the active
  // record.
  if (!SceneEditor().Open)
    CurrentVideoUpdate();
  else if (released && d_->current && d_->list->ActiveRecord() == d_->current)
    // The editor keeps the current video, but the player had let go of it.
    ShowInPlayer(d_->current);
  commandRunning_ = false;
  // The engine clears its running state after this event: the next word of
  // the command line waits for that.
  if (!d_->words.isEmpty() || d_->quitAfterWords) QTimer::singleShot(0, this, [this] { RunNextWord(); });
}

// ---------------------------------------------------------------- boxes

Answer TUIForm::Ask(const QString& question, bool withAll) {
  // A set override answers instead of any dialog.
  if (AskOverride) return AskOverride(question, withAll);
  QMessageBox box(QMessageBox::Question, windowTitle(), question, QMessageBox::NoButton, this);
  box.setTextFormat(Qt::PlainText);
  box.setObjectName(QStringLiteral("QuestionBox"));
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  if (withAll) buttons |= QMessageBox::YesToAll | QMessageBox::NoToAll;
  box.setStandardButtons(buttons);
  box.setDefaultButton(QMessageBox::Yes);
  // Closing the box by any other means counts as Cancel.
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::YesToAll: return Answer::YesToAll;
    case QMessageBox::NoToAll: return Answer::NoToAll;
    default: return Answer::Cancel;
  }
}

void TUIForm::ShowError(const QString& text, TErrorType kind) {
  // The kind's text follows a carriage return; the override receives this combined text too.
  const QString shown = text + u'\r' + ErrorKindText(kind);
  if (ErrorOverride) {
    ErrorOverride(shown, kind);
  } else {
    // etAllError gets the critical icon, etError a warning, and any other kind information.
    const QMessageBox::Icon icon = kind == etAllError ? QMessageBox::Critical
                                   : kind == etError  ? QMessageBox::Warning
                                                      : QMessageBox::Information;
    QMessageBox box(icon, windowTitle(), shown, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
  // The gauge ends whether or not the override took the message.
  d_->info->EndGauge();
}

bool TUIForm::Confirm(const QString& question, bool warning) {
  // Only a Yes answer from the override counts as confirmed.
  if (AskOverride) return AskOverride(question, false) == Answer::Yes;
  QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question, windowTitle(), question,
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setTextFormat(Qt::PlainText);
  return box.exec() == QMessageBox::Yes;
}

void TUIForm::Inform(const QString& text) {
  if (ErrorOverride) {
    ErrorOverride(text, etNoError);
    return;
  }
  QMessageBox box(QMessageBox::Information, windowTitle(), text, QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// ---------------------------------------------------------------- views

void TUIForm::SetView(int view) {
  Private& d = *d_;
  // From the code: 0 is the info panel and list column beside the player, 1 the welcome panel, 2
  // the player alone, 3 the info panel over the player at column width. Out-of-range values are
  // clamped, so SetView(7) gives view 3.
  view_ = std::clamp(view, 0, 3);
  const bool welcome = view_ == 1;
  d.videPanel->setVisible(welcome);
  if (welcome) d.videPanel->raise();
  d.info->setVisible(view_ == 0 || view_ == 3);
  d.lframe->setVisible(view_ == 0);
  d.vueFrame->setVisible(!welcome);
  if (welcome) {
    d.playerGroupVisible = d.listGroupVisible = d.sceneGroupVisible = false;
    // For the 560 by 330 welcome frame this gives a minimum of 580 by 330 + 41 + 26 + 20 = 417.
    setMinimumSize(d.videFrame->width() + 20, d.videFrame->height() + kToolBarHeight + kStatusHeight + 20);
    UpdatePasteAction();
  } else {
    d.playerGroupVisible = true;
    // The list's toolbar group shows only in view 0 and only while the scene editor is closed; the
    // scene group follows the editor.
    d.listGroupVisible = view_ == 0 && !SceneEditor().Open;
    d.sceneGroupVisible = SceneEditor().Open;
    if (view_ == 0) setMinimumSize(740, 550);
    if (view_ == 2) setMinimumSize(300, 200);
    if (view_ == 3) {
      setMinimumSize(kColumnWidth, 550);
      resize(kColumnWidth, height());
    }
  }
  // An open options or about page needs 930 pixels, which overrides the minimum width set for the
  // view above.
  if (d.optionsFrame->isVisible() || d.aboutFrame->isVisible()) setMinimumWidth(930);
  SetToolBarGroups();
  LayoutPanes();
}

void TUIForm::SetToolBarGroups() {
  for (QAction* a : d_->playerGroup) a->setVisible(d_->playerGroupVisible);
  for (QAction* a : d_->sceneGroup) a->setVisible(d_->sceneGroupVisible);
  for (QAction* a : d_->listGroup) a->setVisible(d_->listGroupVisible);
}

// Pasting is always enabled outside the welcome view; on the welcome view the clipboard must hold
// at least one local file.
void TUIForm::UpdatePasteAction() {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  bool files = false;
  if (mime && mime->hasUrls())
    for (const QUrl& url : mime->urls()) files = files || url.isLocalFile();
  d_->ficman.naPasteFiles->setEnabled(view_ != 1 || files);
}

// Used when a page closes: an empty list goes to the welcome view, caVueReduite checked to view 3,
// and otherwise view 0; caVideoSeule is not consulted here.
void TUIForm::ChooseViewAfterPage() {
  const auto* reduced = dynamic_cast<TCheckAction*>(Action(QStringLiteral("caVueReduite")));
  if (d_->list->Count() == 0)
    SetView(1);
  else if (reduced && reduced->Checked())
    SetView(3);
  else
    SetView(0);
}

void TUIForm::LayoutPanes() {
  Private& d = *d_;
  const int w = d.work->width();
  const int h = d.work->height();
  d.videPanel->setGeometry(0, 0, w, h);
  d.videFrame->move(std::max(0, (w - d.videFrame->width()) / 2), std::max(0, (h - d.videFrame->height()) / 2));
  for (QWidget* page : {d.optionsFrame, d.aboutFrame}) page->setGeometry(0, 0, w, h);
  // A missing caListeGauche action counts as checked, putting the column on the left.
  const auto* mirror = dynamic_cast<TCheckAction*>(Action(QStringLiteral("caListeGauche")));
  const bool left = !mirror || mirror->Checked();
  if (view_ == 2) {
    d.vueFrame->setGeometry(0, 0, w, h);
    return;
  }
  if (view_ == 3) {
    d.info->setGeometry(0, 0, w, kInfoHeight);
    d.vueFrame->setGeometry(0, kInfoHeight, w, std::max(0, h - kInfoHeight));
    return;
  }
  // With a work width of 1000: on the left the column starts at 0 and the player at 296, 704 wide;
  // on the right the column starts at 704 and the player at 0.
  const int columnX = left ? 0 : std::max(0, w - kColumnWidth);
  const int playerX = left ? kColumnWidth : 0;
  d.vueFrame->setGeometry(playerX, 0, std::max(0, w - kColumnWidth), h);
  d.info->setGeometry(columnX, 0, kColumnWidth, kInfoHeight);
  d.lframe->setGeometry(columnX, kInfoHeight, kColumnWidth, std::max(0, h - kInfoHeight));
  d.sceneBase->setGeometry(d.info->geometry());
  d.sFrame->setGeometry(d.lframe->geometry());
  // In view 0 with the editor open, the scene panes take over the column's two places and the info
  // panel and list are hidden.
  const bool editing = SceneEditor().Open && view_ == 0;
  d.sceneBase->setVisible(editing);
  d.sFrame->setVisible(editing);
  if (editing) {
    d.info->hide();
    d.lframe->hide();
  }
}

void TUIForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  LayoutPanes();
}

// ---------------------------------------------------------------- list events

void TUIForm::AttachListEvents() {
  Private& d = *d_;
  TAbstractFichierListBox& list = *d.list;
  // While a job lists files one by one, the views catch up a few times a
  // second instead of after every file: refreshing every action for every
  // file made opening a large folder quadratic.
  d.countsTimer = new QTimer(this);
  d.countsTimer->setSingleShot(true);
  d.countsTimer->setInterval(100);
  connect(d.countsTimer, &QTimer::timeout, this, [this] { CountsChanged(); });
  list.OnCountsChange = [this](int, int) {
    if (d_->list->Busy()) {
      if (!d_->countsTimer->isActive()) d_->countsTimer->start();
      return;
    }
    CountsChanged();
  };
  list.OnActiveChange = [this](TSRFichier*) { CurrentVideoUpdate(); };
  list.OnOpenStart = [this] {
    // Remembered so that OnOpenEnd can make the first file active when files arrive into an empty
    // list.
    d_->listWasEmpty = d_->list->Count() == 0;
    if (d_->probe) d_->probe->OpenStarted();
  };
  list.OnOpenFolderFound = [this](const QString& folder) {
    d_->openMessage = QStringLiteral("Analysing ") + folder;
    if (d_->commandMessage.isEmpty()) ShowStatus(d_->openMessage, kSkyBlue);
  };
  list.OnOpenFileFound = [this](const QString&, TSRFichier* record) {
    // Only during the command line's own opening are the full names of the found files collected.
    if (d_->openingCommandLine && record) d_->commandLineFiles.insert(record->FullName);
  };
  list.OnOpenEnd = [this](int) {
    Private& p = *d_;
    // Any pending delayed refresh is replaced by one done now, so the final counts are shown.
    p.countsTimer->stop();
    CountsChanged();
    if (p.probe) p.probe->OpenEnded(p.list->Count());
    // Only a list that was empty before the opening gets its first record made active, through the
    // active-file action.
    if (p.listWasEmpty && p.list->Count() > 0 && p.list->Record(0)) {
      p.ficman.waActiveFile->SetValue(p.list->Record(0)->FullName);
    }
    p.openMessage.clear();
    if (p.commandMessage.isEmpty()) ShowReady();
    if (p.openingCommandLine) {
      p.openingCommandLine = false;
      // The command line's words start from the event loop after this opening ends, and only once,
      // since the flag is cleared first.
      QTimer::singleShot(0, this, [this] { StartWords(); });
    }
  };
}

// Unless a page is open, an empty list goes to view 1, caVideoSeule to view 2, and otherwise view
// 0, except that view 3 is kept.
void TUIForm::CountsChanged() {
  Private& d = *d_;
  const int count = d.list->Count();
  d.listView->SyncFromList();
  d.countLabel->setText(
      CountLabelText(d.list->SelectedCount(), count, QString::fromLatin1(SortOrderFacts(d.list->SortIndex()).caption)));
  const auto* videoOnly = dynamic_cast<TCheckAction*>(Action(QStringLiteral("caVideoSeule")));
  if (!d.optionsFrame->isVisible() && !d.aboutFrame->isVisible()) {
    if (count == 0)
      SetView(1);
    else if (videoOnly && videoOnly->Checked())
      SetView(2);
    else if (view_ != 3)
      SetView(0);
  }
  RefreshActionState();
}

void TUIForm::CurrentVideoUpdate() {
  Private& d = *d_;
  // A running command with the editor open only swaps in a replacement record; it skips the full
  // refresh below.
  if (SceneEditor().Open && commandRunning_) {
    // The editor keeps what it shows, but a command that reads the file
    // again replaces its record: the old one is gone, so the window and the
    // player hold the new one.
    auto* active = static_cast<TaviFichier*>(d.list->ActiveRecord());
    if (active && active != d.current) {
      d.current = active;
      if (d.player->CurrentVideo()) d.player->SetCurrentVideo(active);
      if (auto* options = d.optionsFrame->findChild<TOptionsFrame*>()) options->SetCurrentVideo(active);
    }
    return;
  }
  d.current = static_cast<TaviFichier*>(d.list->ActiveRecord());
  if (auto* options = d.optionsFrame->findChild<TOptionsFrame*>()) options->SetCurrentVideo(d.current);
  if (d.current) {
    d.info->ShowFileInfo(d.current, d.display);
    if (OnCurrentVideo) OnCurrentVideo(d.current);
    // The rebuild is posted rather than done here, so it runs later from HandleWindowMessage.
    if (PreviewRunning && PreviewRunning()) PostMessage(WM_REBUILD_PREVIEW);
  } else {
    d.info->ClearFileInfo();
    if (StopPreview) StopPreview();
    if (OnCurrentVideo) OnCurrentVideo(nullptr);
  }
  RefreshActionState();
}

// ---------------------------------------------------------------- messages

void TUIForm::PostMessage(int message, qintptr wParam) {
  // Posted, not sent: event() handles it on a later pass of the event loop.
  QCoreApplication::postEvent(this, new WindowMessageEvent(message, wParam));
}

void TUIForm::PositionTick(std::int64_t position, TDisplayRecord texts) {
  // Ticks that arrive with no current video are dropped; the position text needs that video's
  // frame rate.
  if (!d_->current) return;
  texts.Position = PlayerPositionText(position, d_->current->FrameRate);
  QCoreApplication::postEvent(this, new WindowMessageEvent(texts));
}

bool TUIForm::event(QEvent* event) {
  if (WindowMessageEvent::IsWindowMessage(event)) {
    HandleWindowMessage(*static_cast<WindowMessageEvent*>(event));
    return true;
  }
  return QMainWindow::event(event);
}

void TUIForm::HandleWindowMessage(const WindowMessageEvent& message) {
  Private& d = *d_;
  switch (message.Message()) {
    case WM_POSITION_TEXTS: {
      const TDisplayRecord& texts = message.Texts();
      d.info->SetPositionTexts(texts.Datecode, texts.Timecode);
      if (OnPositionTexts) OnPositionTexts(texts);
      // Audio texts apply only to DvType 1 with a first audio text present, and the picture size
      // only when the video also has an aspect text.
      if (d.current && d.current->DvType == 1 && !texts.Audio1.isEmpty()) {
        d.info->SetAudioTexts(texts.Audio1, texts.Audio2);
        if (!d.current->AspectText.isEmpty()) d.info->SetPictureSizeText(texts.ImageSize);
      }
      break;
    }
    case WM_PLAY_STATE:
      // Only 0 and 1 are acted on; 1 shows Play/Pause checked.
      if (message.WParam() == 0 || message.WParam() == 1)
        if (TKtAction* play = Action(QStringLiteral("caPlayPause"))) ShowCheckedState(*play, message.WParam() == 1);
      break;
    case WM_ASPECT_CHANGED:
      if (d.current && d.current->IsDv) {
        // 1 selects 16:9 and anything else 4:3: for a width of 720 that gives 405 or 540.
        d.current->Height = message.WParam() == 1 ? d.current->Width * 9 / 16 : d.current->Width * 3 / 4;
        if (OnPlayerLayout) OnPlayerLayout();
      }
      break;
    case WM_REBUILD_PREVIEW:
      // The player loads the scenes of the video it shows.
      if (d.current && RebuildPreview) RebuildPreview(d.current);
      break;
    case WM_SELECT_FIRST:
      if (d.list->Count() > 0) d.list->SetActive(0);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- activation

void TUIForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The first show loads the preferences (through OnLoadPrefs) before the open-with captions and
  // the layout that depend on them.
  if (!d_->loaded) {
    d_->loaded = true;
    d_->info->ClearFileInfo();
    d_->gp.Load();
    UpdateOpenWithCaptions();
    LayoutPanes();
    d_->listView->setFocus();
    // The first activation may not come on every platform (an offscreen
    // run): the command line is handed over once the window is up.
    QTimer::singleShot(0, this, [this] { FirstActivation(); });
  }
}

void TUIForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Each activation calls FirstActivation and then picks the view again, unless the options or
  // about page is open.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    FirstActivation();
    if (d_->list->Count() == 0) {
      SetView(1);
    } else {
      const auto* videoOnly = dynamic_cast<TCheckAction*>(Action(QStringLiteral("caVideoSeule")));
      const auto* reduced = dynamic_cast<TCheckAction*>(Action(QStringLiteral("caVueReduite")));
      if (!d_->optionsFrame->isVisible() && !d_->aboutFrame->isVisible())
        SetView(videoOnly && videoOnly->Checked() ? 2 : reduced && reduced->Checked() ? 3 : 0);
    }
  }
}

// ---------------------------------------------------------------- drops

void TUIForm::dragEnterEvent(QDragEnterEvent* event) {
  // Any URL drag is accepted here; dropEvent keeps only the local files.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TUIForm::dropEvent(QDropEvent* event) {
  QStringList names;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) names += QDir::cleanPath(url.toLocalFile());
  // A drop with no local files is ignored and not accepted.
  if (names.isEmpty()) return;
  event->acceptProposedAction();
  DropFiles(names);
}

void TUIForm::DropFiles(const QStringList& names) {
  // The names go where the list's FileNameSource reads them, so they must be set before Drop.
  d_->names.dropped = names;
  d_->list->Drop();
}

// ---------------------------------------------------------------- close

void TUIForm::closeEvent(QCloseEvent* event) {
  if (QueryClose())
    event->accept();
  else
    event->ignore();
}

bool TUIForm::QueryClose() {
  Private& d = *d_;
  // Commands, the opening and the preview are stopped before the editor is asked, so nothing is
  // still changing while it decides.
  d.engine->AbortAll();
  d.list->AbortOpening();
  if (StopPreview) StopPreview();
  // The pane asks about modified scenes; a save that failed keeps the
  // edits, and the window, open.
  if (d.scenes->EditorOpen() && !d.scenes->CloseEditor()) {
    d.closingFromCommandLine = false;
    return false;
  }
  // The engine must go idle before the preferences are saved.
  d.engine->WaitIdle();
  // A scripted run that ends with "quit" asks nothing: with no store chosen
  // yet it keeps nothing.
  const bool ask = !(d.closingFromCommandLine && d.gp.Mode() == PrefsMode::None);
  if (ask && (ChoosePrefsMode || d.gp.Mode() != PrefsMode::None) && !d.gp.SaveOnClose(ChoosePrefsMode)) {
    d.closingFromCommandLine = false;
    return false;
  }
  return true;
}

}  // namespace tavrin::ui
