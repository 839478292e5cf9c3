/*
 * Edits the macro script held by a ScriptSession. The window holds an editor with Pascal
 * highlighting over a read-only output memo, a status bar with the file name and a state word,
 * file actions in a menu and a toolbar, and the session's macro actions. Text is copied both ways:
 * session_.OnChanged calls SessionChanged, and the editor's textChanged calls EditorChanged, with
 * syncing_ stopping each copy from echoing back. modified_ tracks unsaved edits, and MayReplace
 * asks about them before a script is replaced. Saves go through a PendingFile, and recently used
 * paths are kept in memory for the recent menu.
 */
#include "ui/ScriptWindow.h"

#include "app/ScriptSession.h"
#include "app/TKtAction.h"
#include "base/IoError.h"
#include "base/Paths.h"
#include "base/PendingFile.h"
#include "base/TextFile.h"
#include "base/Version.h"
#include "commands/Desktop.h"
#include "ui/PascalHighlighter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

// Shown, and used as the save preset, for a script that has no file yet.
const QString ScriptWindow::kNewFileName = QStringLiteral("script.txt");

namespace {

const QString kOpenFilter = QStringLiteral("Text Files (*.txt);;All Files  (*.*)");
const QString kSaveFilter = QStringLiteral("Macro Files (*.txt)");
const QColor kWhite(255, 255, 255);
// The workspace colour of the tag markup's colour table.
const QColor kWorkspace(171, 171, 171);

// The text colour is set to black as well, so it stays readable on every base colour used.
void SetBase(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, colour);
  palette.setColor(QPalette::Text, Qt::black);
  widget->setPalette(palette);
}

}  // namespace

ScriptWindow::ScriptWindow(tavrin::ScriptSession& session, QWidget* parent)
    : QMainWindow(parent), session_(session) {
  setObjectName(QStringLiteral("TScriptForm"));
  setWindowTitle(QStringLiteral("Script for ") + QLatin1String(tavrin::kProgramName));
  setFont(QFont(QStringLiteral("Arial"), 9));
  resize(640, 520);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  editor_ = new QPlainTextEdit(splitter);
  editor_->setObjectName(QStringLiteral("Editor"));
  QFont mono(QStringLiteral("Courier New"), 10);
  mono.setStyleHint(QFont::Monospace);
  editor_->setFont(mono);
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  highlighter_ = new PascalHighlighter(editor_->document());
  memo_ = new QPlainTextEdit(splitter);
  memo_->setObjectName(QStringLiteral("Memo"));
  memo_->setReadOnly(true);
  memo_->setFont(mono);
  splitter->addWidget(editor_);
  splitter->addWidget(memo_);
  // The editor gets three parts of the height for each one part the memo gets.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  setCentralWidget(splitter);

  fileLabel_ = new QLabel(this);
  stateLabel_ = new QLabel(this);
  stateLabel_->setMinimumWidth(80);
  // The file name takes what the state word leaves.
  statusBar()->addWidget(fileLabel_, 1);
  statusBar()->addWidget(stateLabel_);

  CreateFileActions();
  auto* macros = addToolBar(QStringLiteral("Macros"));
  macros->setObjectName(QStringLiteral("MacroBar"));
  // Actions are looked up by id; any that the session lacks are skipped.
  for (const char* id : {"naExecuteMacro", "naStartMacro", "naStopMacro"}) {
    if (tavrin::TKtAction* action = session_.Actions().FindById(QString::fromLatin1(id))) {
      // Added to this window, so that F3, F4 and F5 act here only.
      addAction(action);
      action->setShortcutContext(Qt::WindowShortcut);
      macros->addAction(action);
    }
  }

  ChooseOpenPath = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("Open a script"), QFileInfo(path_).absolutePath(),
                                        kOpenFilter);
  };
  // A name typed without an extension gets .txt, and the preset is preselected in the dialog.
  ChooseSavePath = [this](const QString& preset) {
    QFileDialog dialog(this, QStringLiteral("Save the script"), preset, kSaveFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(preset);
    // Empty when the dialog is cancelled or returns no file.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                  : QString();
  };
  // Returns the button pressed; MayReplace turns it into save, discard or keep.
  AskSaveChanges = [this](const QString& fileName) {
    return QMessageBox::question(this, windowTitle(),
                                 QStringLiteral("%1 has been modified.\nDo you want to save it?").arg(fileName),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  };

  // Cleared in the destructor so the session never calls into a destroyed window.
  session_.OnChanged = [this] { SessionChanged(); };
  connect(editor_, &QPlainTextEdit::textChanged, this, &ScriptWindow::EditorChanged);
  editor_->installEventFilter(this);

  // Remembered so that SessionChanged can tell when recording starts or stops.
  recordingShown_ = session_.Recording();
  ApplyColours();
  // A window opened on a session that holds no script starts a new one.
  syncing_ = true;
  // With syncing_ set, the textChanged that this fires returns at once in EditorChanged instead of
  // writing the same lines back.
  editor_->setPlainText(session_.Lines().join(u'\n'));
  syncing_ = false;
  modified_ = false;
  ShowFileName();
  SetState(QStringLiteral("New"));
}

ScriptWindow::~ScriptWindow() { session_.OnChanged = nullptr; }

void ScriptWindow::CreateFileActions() {
  struct Row {
    const char* name;
    const char* caption;
    QKeySequence key;
    std::function<void()> run;
  };
  // Each name becomes the action's object name, which FileAction looks up.
  const Row rows[] = {
      {"New", "New", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { NewScript(); }},
      {"Open", "Open...", QKeySequence(Qt::CTRL | Qt::Key_O),
       [this] {
         // The open dialog appears only when unsaved changes may be replaced.
         if (!MayReplace()) return;
         const QString path = ChooseOpenPath ? ChooseOpenPath() : QString();
         if (!path.isEmpty()) OpenFile(path);
       }},
      {"Paste", "Paste a file", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { PasteFile(); }},
      {"Save", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Save(); }},
      {"SaveAs", "Save as...", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S),
       [this] {
         // The preset is the current file, or the default name for a script that has no file.
         const QString path = ChooseSavePath ? ChooseSavePath(path_.isEmpty() ? kNewFileName : path_) : QString();
         if (!path.isEmpty()) SaveAsFile(path);
       }},
      {"Close", "Close", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { CloseFile(); }},
      {"ParentFolder", "Parent folder", QKeySequence(Qt::Key_F9), [this] { ShowParentFolder(); }},
  };
  QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
  QToolBar* bar = addToolBar(QStringLiteral("File"));
  bar->setObjectName(QStringLiteral("FileBar"));
  for (const Row& row : rows) {
    auto* action = new QAction(QString::fromLatin1(row.caption), this);
    action->setObjectName(QString::fromLatin1(row.name));
    action->setShortcut(row.key);
    connect(action, &QAction::triggered, this, row.run);
    addAction(action);
    fileMenu->addAction(action);
    // "Parent folder" appears only in the menu, not on the toolbar.
    if (qstrcmp(row.name, "ParentFolder") != 0) bar->addAction(action);
    fileActions_.append(action);
    // Kept for the event filter, which toggles its shortcut.
    if (qstrcmp(row.name, "Paste") == 0) paste_ = action;
  }
  recentMenu_ = fileMenu->addMenu(QStringLiteral("Recent files"));
  FillRecentMenu();
}

// A linear search by object name; null for an unknown name.
QAction* ScriptWindow::FileAction(const QString& name) const {
  for (QAction* action : fileActions_)
    if (action->objectName() == name) return action;
  return nullptr;
}

bool ScriptWindow::eventFilter(QObject* watched, QEvent* event) {
  // Ctrl+V pastes text while the editor has the focus.
  if (watched == editor_ && paste_) {
    // The window-wide Ctrl+V would take the key from the editor, so it is removed while the editor
    // has the focus and restored when the focus leaves.
    if (event->type() == QEvent::FocusIn) paste_->setShortcut(QKeySequence());
    if (event->type() == QEvent::FocusOut) paste_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  }
  return QMainWindow::eventFilter(watched, event);
}

void ScriptWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  // The event is not ignored, so the window closes before Closed is emitted.
  emit Closed();
}

void ScriptWindow::ApplyColours() {
  // White while a macro is recorded, the tooltip colour otherwise.
  SetBase(editor_, session_.Recording() ? kWhite : QApplication::palette().color(QPalette::ToolTipBase));
  // The memo goes back to empty and grey. Clearing outputShown_ makes the next SessionChanged show
  // the output again even when it has not changed.
  memo_->clear();
  SetBase(memo_, kWorkspace);
  outputShown_.clear();
}

void ScriptWindow::SessionChanged() {
  // Colours are applied again only when the recording state has changed.
  if (session_.Recording() != recordingShown_) {
    recordingShown_ = session_.Recording();
    ApplyColours();
  }
  // Skipped when the change came from EditorChanged's own SetLines. The setPlainText inside
  // likewise triggers no copy back.
  if (!syncing_) {
    syncing_ = true;
    const QString text = session_.Lines().join(u'\n');
    // Replaced only when the text differs. A recorded step that adds a line replaces the text,
    // moves the cursor to the end and marks the script modified.
    if (editor_->toPlainText() != text) {
      editor_->setPlainText(text);
      editor_->moveCursor(QTextCursor::End);
      modified_ = true;
      SetState(QStringLiteral("Modified"));
    }
    syncing_ = false;
  }
  if (session_.Output() != outputShown_) {
    outputShown_ = session_.Output();
    memo_->setPlainText(outputShown_.join(u'\n'));
    // The memo turns the tooltip colour once there is output to show.
    if (!outputShown_.isEmpty()) SetBase(memo_, QApplication::palette().color(QPalette::ToolTipBase));
  }
}

void ScriptWindow::EditorChanged() {
  if (syncing_) return;
  syncing_ = true;
  // The text is split on newlines, so an empty editor gives one empty line.
  session_.SetLines(editor_->toPlainText().split(u'\n'));
  syncing_ = false;
  modified_ = true;
  SetState(QStringLiteral("Modified"));
}

void ScriptWindow::SetState(const QString& word) {
  state_ = word;
  stateLabel_->setText(word);
}

QString ScriptWindow::StatusWord() const { return state_; }

void ScriptWindow::ShowFileName() {
  fileLabel_->setText(path_.isEmpty() ? kNewFileName : tavrin::ExtractFileName(path_));
}

bool ScriptWindow::MayReplace() {
  // No question is asked for an unmodified script or when no asker is set.
  if (!modified_ || !AskSaveChanges) return true;
  // Yes continues only if the save succeeds, No discards, and Cancel or any other answer keeps the
  // script.
  switch (AskSaveChanges(path_.isEmpty() ? kNewFileName : tavrin::ExtractFileName(path_))) {
    case QMessageBox::Yes: return Save();
    case QMessageBox::No: return true;
    default: return false;
  }
}

bool ScriptWindow::NewScript() {
  if (!MayReplace()) return false;
  path_.clear();
  // The session and the editor are emptied together under syncing_, and the state becomes New.
  syncing_ = true;
  session_.NewScript();
  editor_->setPlainText(session_.Lines().join(u'\n'));
  syncing_ = false;
  modified_ = false;
  ShowFileName();
  SetState(QStringLiteral("New"));
  return true;
}

bool ScriptWindow::OpenFile(const QString& path) {
  QStringList lines;
  try {
    // On a read failure the path, editor and session are left untouched.
    lines = tavrin::ReadTextLines(path);
  } catch (const tavrin::IoError& e) {
    emit StatusText(e.Text());
    return false;
  }
  // Stored as an absolute path, so the recent list's removeAll spots the same file reached by
  // another relative name.
  path_ = QFileInfo(path).absoluteFilePath();
  syncing_ = true;
  session_.SetLines(lines);
  editor_->setPlainText(lines.join(u'\n'));
  syncing_ = false;
  modified_ = false;
  AddRecent(path_);
  ShowFileName();
  SetState(QStringLiteral("Open"));
  return true;
}

bool ScriptWindow::Save() {
  if (path_.isEmpty()) {
    // An untitled script asks for a name first; cancelling returns false.
    const QString path = ChooseSavePath ? ChooseSavePath(kNewFileName) : QString();
    return !path.isEmpty() && SaveAsFile(path);
  }
  return SaveAsFile(path_);
}

bool ScriptWindow::SaveAsFile(const QString& path) {
  const QString target = QFileInfo(path).absoluteFilePath();
  try {
    // Written beside the file and renamed over it, so a full disk never
    // leaves half a script in place of the one that was there.
    tavrin::PendingFile pending(target);
    // The editor's text is written with the local 8-bit encoding.
    tavrin::WriteTextFile(pending.TempPath(), editor_->toPlainText().split(u'\n'), tavrin::TextEncoding::Local8Bit);
    // Any IoError from creating, writing or committing the pending file lands in the catch below.
    pending.Commit();
  } catch (const tavrin::IoError& e) {
    emit StatusText(e.Text());
    return false;
  }
  // The path and the saved state change only after a successful write.
  path_ = target;
  modified_ = false;
  AddRecent(path_);
  ShowFileName();
  SetState(QStringLiteral("Saved"));
  return true;
}

// Closing a script is the same as starting a new one, with the same question first.
bool ScriptWindow::CloseFile() { return NewScript(); }

bool ScriptWindow::PasteFile() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return false;
  QString path;
  if (data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile())
    path = data->urls().first().toLocalFile();
  else if (data->hasText())
    path = data->text().trimmed().section(u'\n', 0, 0).trimmed();
  if (path.startsWith(QStringLiteral("file://"))) path = QUrl(path).toLocalFile();
  // Only an existing regular file goes on; anything else returns false without a question.
  if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
  return MayReplace() && OpenFile(path);
}

void ScriptWindow::ShowParentFolder() {
  // Does nothing for a script that has no file yet.
  if (!path_.isEmpty()) tavrin::commands::ShowInFileManager(path_);
}

void ScriptWindow::AddRecent(const QString& path) {
  // Duplicates are removed before the path goes to the front, and the list is trimmed to
  // kRecentFiles. For example, adding b to [a, b, c] gives [b, a, c].
  recent_.removeAll(path);
  recent_.prepend(path);
  while (recent_.size() > kRecentFiles) recent_.removeLast();
  FillRecentMenu();
}

void ScriptWindow::FillRecentMenu() {
  // clear() deletes the menu's old actions before the list is rebuilt.
  recentMenu_->clear();
  for (const QString& path : recent_) {
    QAction* action = recentMenu_->addAction(path);
    connect(action, &QAction::triggered, this, [this, path] {
      // The path is captured by value. The user is asked before the current script is replaced,
      // and a failed open is reported through StatusText.
      if (MayReplace()) OpenFile(path);
    });
  }
  // The submenu is disabled while the list is empty.
  recentMenu_->setEnabled(!recent_.isEmpty());
}
