/*
 * Builds the main window's actions from MainActionRows and wires the steps this layer carries out
 * itself. Sort actions write their key into waSortIndexId; volume actions add or subtract
 * kVolumeStep on iaVolume. ForUser gathers the machine-dependent defaults that CreateRowAction
 * consumes. The remaining functions read the datecode display format back out of the list, call
 * back when it is applied, and hook actions whose needs go unmet. AttachSteps finds its targets by
 * id, so it runs only after every row has been created.
 */
#include "app/ActionTable.h"

#include "app/ActionHooks.h"
#include "app/TBooleanAction.h"
#include "app/TCheckAction.h"
#include "app/TDoubleAction.h"
#include "app/TFontAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtActionList.h"
#include "app/TNopeAction.h"
#include "app/TRegPreferencesMan.h"
#include "app/TWStringsAction.h"
#include "app/TWidestringAction.h"
#include "base/Paths.h"
#include "files/VideoListColumns.h"

#include <QDir>
#include <QKeySequence>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>

namespace tavrin {
namespace {

// The sort actions and the key each gives to SortIndexId.
const std::pair<const char*, const char*> kSortKeys[] = {
    {"naOrdreAlpha", "alpha"},       {"naTriTaille", "size"},         {"naTrierModify", "modify"},
    {"naTriDatecode", "datecode"},   {"naTriTimecode", "timecode"},   {"naTriDuree", "duration"},
};

// Returns empty when no store root is given or the key is absent, so the store is opened only for
// a key that exists. A missing exename value also gives empty.
QString StillsnapProgram(const QString& userStoreRoot) {
  const QString key = QStringLiteral("Brisko\\Stillsnap");
  if (userStoreRoot.isEmpty() || !TRegPreferencesMan::KeyExists(userStoreRoot, key)) return {};
  TRegPreferencesMan store(userStoreRoot, key, true);
  return store.ReadString(QStringLiteral("exename")).value_or(QString());
}

template <class A>
A* Find(const TKtActionList& list, const char* id) {
  return dynamic_cast<A*>(list.FindById(QString::fromLatin1(id)));
}

// The targets are held through QPointer, so a step fired after the sort-index or volume action has
// been destroyed does nothing. A sort or step action missing from the list is skipped.
void AttachSteps(const TKtActionList& list) {
  const QPointer<TWidestringAction> sortIndex = Find<TWidestringAction>(list, "waSortIndexId");
  for (const auto& [name, key] : kSortKeys) {
    if (auto* sort = Find<TNopeAction>(list, name))
      sort->InternalApply = [sortIndex, key = QString::fromLatin1(key)] {
        if (sortIndex) sortIndex->SetValue(key);
      };
  }
  const QPointer<TIntegerAction> volume = Find<TIntegerAction>(list, "iaVolume");
  // Each step captures its own signed delta; e.g. naIncVolume at 9500 asks for 10500. Any bound on
  // the result is left to the volume action itself.
  const auto step = [volume](qint32 delta) {
    return [volume, delta] {
      if (volume) volume->SetValue(volume->Value() + delta);
    };
  };
  if (auto* up = Find<TNopeAction>(list, "naIncVolume")) up->InternalApply = step(kVolumeStep);
  if (auto* down = Find<TNopeAction>(list, "naDecVolume")) down->InternalApply = step(-kVolumeStep);
}

}  // namespace

ActionDefaults ActionDefaults::ForUser(const QString& userStoreRoot) {
  ActionDefaults d;
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Without a documents location the home folder stands in, and the videos folder falls back in
  // turn to the documents folder.
  if (documents.isEmpty()) documents = QDir::homePath();
  d.documents = IncludeTrailingSlash(documents);
  const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  d.videos = videos.isEmpty() ? d.documents : IncludeTrailingSlash(videos);
  d.stillsnap = StillsnapProgram(userStoreRoot);
  d.overlayFont.Name = QStringLiteral("Arial");
  d.overlayFont.Size = 16;
  d.overlayFont.Color = 0xFFFFFF;
  d.availableColumns = DefaultAvailableColumns();
  d.selectedColumns = DefaultSelectedColumns();
  return d;
}

void CreateMainActions(TKtActionList& list, const ActionDefaults& defaults) {
  for (const ActionRow& row : MainActionRows()) CreateRowAction(list, row, &defaults);
  AttachSteps(list);
}

// Searches every row, in order, for the action's object name; an action whose name no row carries
// gives null.
const ActionRow* MainActionRow(const TKtAction& action) {
  const QString name = action.objectName();
  for (const ActionRow& row : MainActionRows())
    if (name == QLatin1String(row.name)) return &row;
  return nullptr;
}

TDisplaySettings DisplaySettingsOf(const TKtActionList& list) {
  TDisplaySettings settings;
  if (const auto* pattern = Find<TWidestringAction>(list, "waFormatAfficherDatecode"))
    settings.DatecodeFormat = pattern->Value();
  return settings;
}

void OnDisplaySettingsApplied(TKtActionList& list, std::function<void(const TDisplaySettings&)> apply) {
  auto* pattern = Find<TWidestringAction>(list, "waFormatAfficherDatecode");
  if (!pattern) return;
  // The list is captured by reference, so it must outlive the pattern action's hook. Each apply
  // rebuilds the settings from the whole list instead of using the applied value.
  pattern->InternalApply = [&list, apply = std::move(apply)](const QString&) { apply(DisplaySettingsOf(list)); };
}

void ReportUnmetNeeds(TKtActionList& list, std::function<void(TKtAction& action, ActionNeed need)> report) {
  for (TKtAction* action : list.Actions()) {
    const ActionRow* row = MainActionRow(*action);
    if (!row || row->need == ActionNeed::Nothing) continue;
    // The hook captures the action pointer and the row's need, and replaces any before-apply hook
    // already set on that action.
    SetBeforeApplyHook(*action, [action, need = row->need, report] { report(*action, need); });
  }
}

}  // namespace tavrin
