#pragma once
// The program's main window: the file list, the information panel, the
// player's and the scene panes' places, the welcome panel, the menus, tool
// bar and status bar; the owner of the main action list, the application
// manager, the file list's actions, the preferences, the command engine and
// its catalogue. It turns their events into what the user sees and is the
// target of the messages the player, the preview and the date detector post
// from other threads (WindowMessages.h).
#include "app/TBriskoPreferences.h"
#include "commands/CommandTypes.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QImage;
class QLabel;
class QMenu;
class QToolBar;

namespace tavrin {
enum class ListExportKind;
class SceneListModel;
class TAbstractFichierListBox;
class TKtAction;
class TKtActionList;
class TKtAppliMan;
class TListFichierMan;
class TaviFichier;
struct SceneEditorState;
namespace commands {
class CommandCatalogue;
class TCommandEngine;
class tAbstractCmd;
}  // namespace commands
}  // namespace tavrin

namespace tavrin::ui {

struct TDisplayRecord;
class TBaseFrame;

// The player's steps.
enum class Navigation { FrameForward, SecondForward, MinuteForward, ToEnd, FrameBack, SecondBack, MinuteBack, ToStart };
class TFichierListbox2;
class WindowHost;

// "Tavrin 8.3.7 en by Brisko".
QString MainWindowCaption();
// "Tavrin 8.3.7 en by  Brisko", written into the preferences at each save.
QString PreferencesVersionText();
// "1 file on 3s - in alphabetical order".
QString CountLabelText(int selected, int total, const QString& sortName);
// The total-duration box's text over the durations (100-ns units).
QString TotalDurationText(std::int64_t selected, std::int64_t total);

class TUIForm : public QMainWindow {
 public:
  // The preferences are looked for where `locations` says (the executable's
  // folder and the user's configuration folder by default).
  explicit TUIForm(const TBriskoPreferences::Locations& locations = TBriskoPreferences::Locations::Default(),
                   QWidget* parent = nullptr);
  ~TUIForm() override;

  // The program's arguments, handed over once, at the first activation:
  // files, folders and playlists are opened; switch words then run in
  // order once those files are listed, each command word after the end of
  // the command before it.
  void SetCommandLine(const QStringList& arguments);

  // Components.
  TKtActionList& al();
  TKtAppliMan& am();
  TListFichierMan& ficman();
  TBriskoPreferences& gp();
  commands::TCommandEngine& ce();
  commands::CommandCatalogue& Catalogue();
  TAbstractFichierListBox& List();
  SceneListModel& SceneList();
  SceneEditorState& SceneEditor();

  // An action of `al`, `am` or the file list's actions by its name.
  TKtAction* Action(const QString& name) const;
  TaviFichier* CurrentVideo() const;
  int View() const { return view_; }
  bool CommandRunning() const { return commandRunning_; }

  // Widgets.
  TBaseFrame* InfoPanel() const;
  TFichierListbox2* FileList() const;
  QLabel* CountLabel() const;
  QLabel* StatusLabel() const;
  QWidget* VidePanel() const;
  QToolBar* ToolBar() const;
  // Where the lead puts the panes of the other tasks: the player
  // ("VueFrame"), the scene detail and scene list panes ("SceneBase",
  // "SFrame"), the settings and about pages ("OptionsFrame",
  // "AboutFrame") and the welcome panel's text ("VideFrame").
  QWidget* Slot(const QString& name) const;
  QMenu* CopyMenu() const;
  QMenu* TopMenu(const QString& title) const;

  // The welcome panel's text, as stored (tag markup).
  static QString WelcomeText();

  // The views 0 to 3.
  void SetView(int view);
  // Writes the list's videos to `path` (the proposed name when empty) as
  // CSV or a spreadsheet; false when nothing was written.
  bool ExportList(ListExportKind kind, const QString& path);
  QString ProposedExportTo(ListExportKind kind) const;
  // Runs the command of `TdmAction` named `name` with `params`.
  bool RunCommand(const QString& name, const QStringList& params = {});
  void RefreshActionState();
  void CurrentVideoUpdate();

  // What the window asks the user. Overridable for scripted runs: a test
  // answers questions without a message box.
  std::function<commands::Answer(const QString& question, bool withAll)> AskOverride;
  // Where the preferences are kept when nothing was chosen yet (the save
  // dialog); nothing keeps the close from happening when unset.
  TBriskoPreferences::ModeChooser ChoosePrefsMode;
  // Errors and information boxes; a test records them instead.
  std::function<void(const QString& text, commands::TErrorType kind)> ErrorOverride;

  // What the player and the preview give the window (their widgets are
  // placed in VueFrame). Each does nothing while unset.
  std::function<void()> StopPreview;                // stop and release it
  std::function<bool()> PreviewRunning;             // the preview graph runs
  std::function<void(TaviFichier*)> RebuildPreview;  // for this video
  std::function<void(TaviFichier*)> OnCurrentVideo;  // none: the empty state
  std::function<void(const TDisplayRecord&)> OnPositionTexts;
  std::function<void()> OnPlayerLayout;             // the display size changed
  std::function<void(bool checked)> OnPlayPause;
  std::function<void(int volume)> OnVolume;         // 0 ... 10000
  std::function<void(Navigation step)> OnNavigate;
  std::function<std::uint32_t()> PlayerPosition;    // the frame shown
  std::function<void(std::uint32_t frame)> OnSeekFrame;
  std::function<void(bool on)> OnFullScreen;
  std::function<void(bool on)> OnDeinterlace;
  std::function<QImage()> CurrentFrame;             // the frame shown

  // The command host's reports.
  commands::Answer Ask(const QString& question, bool withAll);
  void ShowError(const QString& text, commands::TErrorType kind);
  void ShowCommandMessage(const QString& text);
  void CommandStarted();
  void CommandEnded();

  // A command is about to change `path`: the preview lets go of it when it
  // shows it, until the end of the command.
  void ReleasePreview(const QString& path);

  // Posts a window message to this window (any thread).
  void PostMessage(int message, qintptr wParam = 0);
  // The player's timer: formats the position into the texts and posts them.
  void PositionTick(std::int64_t position, TDisplayRecord texts);
  // Files dropped on the window or handed over as if they were.
  void DropFiles(const QStringList& names);
  // Yes / No; true for Yes.
  bool Confirm(const QString& question, bool warning);
  void Inform(const QString& text);

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct Private;
  void CreateComponents();
  void CreateWidgets();
  void CreateMenus();
  void CreateToolBar();
  void AttachActionHooks();
  void AttachListEvents();
  void LayoutPanes();
  void ShowStatus(const QString& text, const QColor& colour);
  void ShowReady();
  void ChooseViewAfterPage();
  void FirstActivation();
  void RunNextWord();
  void HandleWindowMessage(const class WindowMessageEvent& message);
  bool QueryClose();
  void ApplyShortcutSwap(bool ctrl);
  void CopyText(const QString& text);
  void SetToolBarGroups();
  void UpdatePasteAction();
  void UpdateOpenWithCaptions();
  void StartWords();
  void DropAmbiguousShortcuts();
  void FillCopyMenu();
  void AttachExportHooks();
  void AttachFileDialogs();
  void CountsChanged();
  // The player, the preview, the scene panes, the pages, dialogs and
  // windows of the other parts, and the hooks that join them to the actions.
  void PlacePanes();
  void AttachSceneEditor();
  void AttachCommandDialogs();
  void AttachWindows();
  void DestroyPanes();
  void ShowInPlayer(TaviFichier* video);
  void ApplyInlay();
  // caCTRLShortcuts follows the text-editing panes: checked while one is open.
  void UpdateCtrlShortcuts();

  std::unique_ptr<Private> d_;
  int view_ = -1;
  bool commandRunning_ = false;
};

}  // namespace tavrin::ui
