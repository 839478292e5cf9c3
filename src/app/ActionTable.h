#pragma once
#include "app/KtFont.h"
#include "app/TKtAction.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <span>

// The main window's action list as data: every command, navigation step and
// setting with its kind, category, captions, shortcuts, script name, switch
// word, default and preference flags, in list order (the order in which
// values are applied at load).
namespace tavrin {

class TKtActionList;

// The preferences key under which the main window's lists keep their values.
inline constexpr const char* kMainWindowPrefsKey = "UIForm";

// What running an action takes besides its own value.
enum class ActionNeed : quint8 {
  Nothing,  // a setting or a step this layer carries out
  Window,   // the main window, its player or panes
  Command,  // the command engine
};

// Defaults that depend on the user's machine.
enum class ComputedDefault : quint8 {
  None,
  Documents,         // the documents folder
  Videos,            // the videos folder
  Stillsnap,         // the program that the Stillsnap key names
  OverlayFont,       // Arial 16, white, plain
  AvailableColumns,  // the video-list columns not exported
  SelectedColumns,   // the video-list columns exported, in order
};

struct ActionRow {
  const char* name;
  const char* internalId;  // null: the name
  ActionKind kind;
  const char* category;
  const char* caption;       // a check action's caption when checked
  const char* falseCaption;  // a check action's caption when unchecked
  // The primary shortcut, then the secondary ones, separated by ", ", in
  // the toolkit's portable key names.
  const char* shortcuts;
  const char* scriptName;
  const char* switchWord;
  const char* defaultValue;  // as a switch value would give it; "True"/"False"
  bool applyWhenLoad;
  bool includePrefs;
  ActionNeed need;
  ComputedDefault computed = ComputedDefault::None;
};

std::span<const ActionRow> MainActionRows();

// The machine-dependent defaults. Folders end with "/".
struct ActionDefaults {
  QString documents;
  QString videos;     // the documents folder when the user has none
  QString stillsnap;  // empty when no Stillsnap program is known
  KtFont overlayFont;
  QStringList availableColumns;
  QStringList selectedColumns;

  // The user's folders, and the Stillsnap program recorded under the
  // per-user store's root `userStoreRoot` (key "Brisko\Stillsnap", value
  // "exename").
  static ActionDefaults ForUser(const QString& userStoreRoot);
};

// Creates the actions of the rows in `list`, in row order, each with its
// default as value, and attaches what this layer does for them: the sort
// actions set SortIndexId, the volume steps change Volume, and Volume and
// the overlay position keep to their ranges.
void CreateMainActions(TKtActionList& list, const ActionDefaults& defaults);

// The row an action of the main list was made from; null for any other.
const ActionRow* MainActionRow(const TKtAction& action);

// Calls `report` each time an action whose need is not met here is applied
// (a front end without a window or command engine tells the user instead
// of doing nothing).
void ReportUnmetNeeds(TKtActionList& list, std::function<void(TKtAction& action, ActionNeed need)> report);

}  // namespace tavrin
