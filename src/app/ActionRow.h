#pragma once
#include "app/TKtAction.h"
#include "base/IntRange.h"

#include <optional>
#include <span>

// One description per typed action: what the action lists are made from and
// what the preferences, the script host, the switch processor, the command
// line's checks and help and the lower layers' bounds take their facts from.
namespace tavrin {

class TKtActionList;
struct ActionDefaults;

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
  const char* name;                  // the object name
  const char* internalId = nullptr;  // null: the name
  ActionKind kind = ActionKind::Nope;
  const char* category = "";
  // A check action shows the caption when checked and the false caption
  // when unchecked; without a false caption it shows the caption in both.
  const char* caption = "";
  const char* falseCaption = "";
  // The primary shortcut, then the secondary ones, separated by ", ", in
  // the toolkit's portable key names.
  const char* shortcuts = "";
  const char* hint = "";  // the tool tip and status tip
  const char* scriptName = "";
  const char* prefsKey = nullptr;  // null: the script name
  const char* switchWord = "";
  const char* defaultValue = "";  // as a switch value would give it; "True"/"False"
  // An integer's bounds: every value the action takes is kept to them, and
  // the command line refuses values outside.
  std::optional<IntRange> range;
  // What each value means, from the range's low bound on.
  std::span<const char* const> choices;
  const char* description = "";  // one line; the hint when empty
  bool applyWhenLoad = false;
  bool includePrefs = true;
  ActionNeed need = ActionNeed::Nothing;
  ComputedDefault computed = ComputedDefault::None;

  const char* Description() const { return *description ? description : hint; }
  const char* Id() const { return internalId ? internalId : name; }
};

// The action of `row`, created in `list` with its default as value. The
// machine-dependent defaults come from `defaults`; without them those
// actions start empty.
TKtAction* CreateRowAction(TKtActionList& list, const ActionRow& row, const ActionDefaults* defaults = nullptr);

// "0-1000", and for choices "0 datecode, 1 timecode, 2 custom"; empty for a
// row without a range.
QString RangeText(const ActionRow& row);

}  // namespace tavrin
