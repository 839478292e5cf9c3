#pragma once
// The main window's state, shared by the files the window is written in.
#include "app/TBriskoPreferences.h"
#include "app/TKtActionList.h"
#include "app/TKtAppliMan.h"
#include "app/TListFichierMan.h"
#include "app/KtRect.h"
#include "commands/CommandCatalogue.h"
#include "commands/CommandEngine.h"
#include "commands/IntervalModel.h"
#include "commands/OverwriteDatecodeModel.h"
#include "commands/TimeShiftModel.h"
#include "files/AbstractFichierListBox.h"
#include "files/DisplaySettings.h"
#include "files/FichierList.h"
#include "scenes/SceneEditorPrompts.h"
#include "scenes/SceneListModel.h"
#include "ui/TUIForm.h"
#include "ui/WindowHost.h"
#include "ui/WindowMessages.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QSet>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class TLinkEdit;
class AboutPage;
class CodecDialog;
class FrameRateDialog;
class HelpWindow;
class ReportWindow;
class ScriptWindow;

namespace tavrin::preview {
class Tviewdm;
}

namespace tavrin::ui {

class TBaseFrame;
class TFichierListbox2;
class TVueFrame;
class SceneListPane;
class SceneDetailPane;
class TitleEditorDialog;
class InlayEditor;
class TimeShiftDialog;
class IntervalDialog;
class OverwriteDatecodeDialog;

// Pasted and dropped names for the list's open jobs.
struct WindowFileNames : TFileNameSource {
  QStringList dropped;
  QStringList ClipboardFileNames() override;
  QStringList DroppedFileNames() override { return dropped; }
};

// A check action's state shown without applying it (the preview told the
// window that it plays or pauses).
void ShowCheckedState(TKtAction& action, bool checked);

struct TUIForm::Private {
  explicit Private(const TBriskoPreferences::Locations& locations) : gp(locations) {}

  TBriskoPreferences gp;
  TKtAppliMan am;
  TKtActionList al;
  TListFichierMan ficman;
  TFichierList cache;
  std::unique_ptr<TAbstractFichierListBox> list;
  WindowFileNames names;
  std::unique_ptr<WindowHost> host;
  std::unique_ptr<commands::CommandCatalogue> catalogue;
  std::unique_ptr<commands::TCommandEngine> engine;
  commands::TimeShiftModel timeShiftModel;
  commands::IntervalModel intervalModel;
  commands::OverwriteDatecodeModel overwriteModel;
  // The inlay's alignment: not a setting, kept for the run.
  int inlayAlignment = filters::TInlaySettings{}.Alignment;
  TDisplaySettings display;
  TaviFichier* current = nullptr;

  QString commandMessage;
  QString openMessage;
  bool listWasEmpty = false;
  bool sceneGroupVisible = false;
  bool listGroupVisible = true;
  bool playerGroupVisible = true;
  KtRect savedBounds;
  bool muted = false;
  bool loaded = false;

  // Widgets.
  QWidget* work = nullptr;
  TBaseFrame* info = nullptr;
  QWidget* lframe = nullptr;
  TFichierListbox2* listView = nullptr;
  QLabel* countLabel = nullptr;
  QLabel* status = nullptr;
  QWidget* vueFrame = nullptr;
  QWidget* sceneBase = nullptr;
  QWidget* sFrame = nullptr;
  QWidget* videPanel = nullptr;
  QWidget* videFrame = nullptr;
  TLinkEdit* welcome = nullptr;
  QWidget* optionsFrame = nullptr;
  QWidget* aboutFrame = nullptr;
  // The panes and windows of the other parts; deleted before the state
  // above, which they refer to.
  preview::Tviewdm* preview = nullptr;
  TVueFrame* player = nullptr;
  SceneListPane* scenes = nullptr;
  SceneDetailPane* sceneDetail = nullptr;
  TitleEditorDialog* titleEditor = nullptr;
  InlayEditor* inlayEditor = nullptr;
  ::ReportWindow* report = nullptr;
  ::FrameRateDialog* frameRate = nullptr;
  ::CodecDialog* codec = nullptr;
  ::ScriptWindow* script = nullptr;
  ::HelpWindow* help = nullptr;
  ::AboutPage* about = nullptr;
  TimeShiftDialog* timeShift = nullptr;
  IntervalDialog* interval = nullptr;
  OverwriteDatecodeDialog* overwrite = nullptr;
  QToolBar* toolBar = nullptr;
  QList<QAction*> playerGroup;
  QList<QAction*> sceneGroup;
  QList<QAction*> listGroup;
  QMenu* copyMenu = nullptr;
  QMenu* windowMenu = nullptr;
  QMenu* listMenu = nullptr;
  QList<QMenu*> topMenus;
  // Menu items of the window that are no typed actions: shown only with
  // files in the list, as the actions they stand beside.
  QList<QAction*> listItems;

  // The command line, handed over once.
  QStringList arguments;
  bool argumentsHandled = false;
  QStringList words;
  bool quitAfterWords = false;
  bool wordsRan = false;
  bool openingCommandLine = false;
  QSet<QString> commandLineFiles;
  bool closingFromCommandLine = false;
  class EventLoopProbe* probe = nullptr;
  QTimer* countsTimer = nullptr;
};

}  // namespace tavrin::ui
