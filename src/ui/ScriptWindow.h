#pragma once
#include <QMainWindow>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class PascalHighlighter;

namespace tavrin {
class ScriptSession;
}

// The script window: a Pascal editor over the script host, its messages
// below, the macro actions (F5 runs, F3 starts recording, F4 stops; their
// shortcuts work in this window only) and one script file at a time (new,
// open, paste a file name, save, save as, close, parent folder, recent
// files).
class ScriptWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit ScriptWindow(tavrin::ScriptSession& session, QWidget* parent = nullptr);
  ~ScriptWindow() override;

  static constexpr int kRecentFiles = 10;
  static const QString kNewFileName;  // "script.txt"

  // Each returns whether it was done (the user may cancel on the way).
  bool NewScript();
  bool OpenFile(const QString& path);
  bool Save();
  bool SaveAsFile(const QString& path);
  bool CloseFile();
  // Opens the file whose name or address the clipboard holds.
  bool PasteFile();
  // Shows the current file in its folder.
  void ShowParentFolder();

  QString CurrentFile() const { return path_; }  // empty for a new script
  bool Modified() const { return modified_; }
  const QStringList& RecentFiles() const { return recent_; }
  QString StatusWord() const;

  // The dialogs; empty answers when dismissed. File dialogs by default.
  std::function<QString()> ChooseOpenPath;
  std::function<QString(const QString& preset)> ChooseSavePath;
  // Before a changed script is replaced: Yes saves it first, No drops it,
  // Cancel keeps it. A message box by default.
  std::function<int(const QString& fileName)> AskSaveChanges;

  QPlainTextEdit* Editor() const { return editor_; }
  QPlainTextEdit* Memo() const { return memo_; }
  QAction* FileAction(const QString& name) const;

 signals:
  // The user closed the window (the script-page action is unchecked then).
  void Closed();
  // A file could not be read or written: the reason.
  void StatusText(const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateFileActions();
  void SessionChanged();
  void EditorChanged();
  void SetState(const QString& word);
  void ShowFileName();
  void AddRecent(const QString& path);
  void FillRecentMenu();
  bool MayReplace();
  void ApplyColours();

  tavrin::ScriptSession& session_;
  QPlainTextEdit* editor_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  PascalHighlighter* highlighter_ = nullptr;
  QLabel* fileLabel_ = nullptr;
  QLabel* stateLabel_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QAction* paste_ = nullptr;
  QList<QAction*> fileActions_;
  QString path_;
  QString state_;
  QStringList recent_;
  bool modified_ = false;
  bool syncing_ = false;
  bool recordingShown_ = false;
  QStringList outputShown_;
};
