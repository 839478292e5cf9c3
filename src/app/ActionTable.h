#pragma once
#include "app/ActionRow.h"
#include "app/KtFont.h"
#include "app/TKtAction.h"
#include "files/DisplaySettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <span>

// The main window's action list as data: every command, navigation step and
// setting with its kind, category, captions, shortcuts, script name, switch
// word, default, range, description and preference flags, in list order
// (the order in which values are applied at load).
namespace tavrin {

class TKtActionList;

// The preferences key under which the main window's lists keep their values.
inline constexpr const char* kMainWindowPrefsKey = "UIForm";

// The volume's bounds (the player's full scale) and the step of the volume
// actions.
inline constexpr IntRange kVolumeRange{0, 10000};
inline constexpr qint32 kVolumeStep = 1000;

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
// default as value and kept to its row's range, and attaches what this
// layer does for them: the sort actions set SortIndexId and the volume
// steps change Volume.
void CreateMainActions(TKtActionList& list, const ActionDefaults& defaults);

// The display settings the actions of a main list hold.
TDisplaySettings DisplaySettingsOf(const TKtActionList& list);
// Calls `apply` with them each time one of the actions they come from is
// applied; before the load, loaded values reach it too.
void OnDisplaySettingsApplied(TKtActionList& list, std::function<void(const TDisplaySettings&)> apply);

// The row an action of the main list was made from; null for any other.
const ActionRow* MainActionRow(const TKtAction& action);

// Calls `report` each time an action whose need is not met here is applied
// (a front end without a window or command engine tells the user instead
// of doing nothing).
void ReportUnmetNeeds(TKtActionList& list, std::function<void(TKtAction& action, ActionNeed need)> report);

}  // namespace tavrin
