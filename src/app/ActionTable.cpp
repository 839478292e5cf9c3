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

// Settings kept to a range whatever sets them.
struct Range {
  const char* name;
  qint32 min;
  qint32 max;
};
const Range kRanges[] = {{"iaVolume", 0, 10000}, {"iaIncrustX", 0, 1000}, {"iaIncrustY", 0, 1000}};

constexpr qint32 kVolumeStep = 1000;

QString StillsnapProgram(const QString& userStoreRoot) {
  const QString key = QStringLiteral("Brisko\\Stillsnap");
  if (userStoreRoot.isEmpty() || !TRegPreferencesMan::KeyExists(userStoreRoot, key)) return {};
  TRegPreferencesMan store(userStoreRoot, key, true);
  return store.ReadString(QStringLiteral("exename")).value_or(QString());
}

void SetShortcuts(TKtAction& action, const QString& text) {
  if (text.isEmpty()) return;
  QList<QKeySequence> keys;
  for (const QString& part : text.split(QStringLiteral(", ")))
    keys.append(QKeySequence::fromString(part, QKeySequence::PortableText));
  action.SetShortCut(keys.takeFirst());
  action.SetSecondaryShortcuts(keys);
}

void SetDefault(TKtAction& action, const ActionRow& row, const ActionDefaults& defaults) {
  const QString text = QString::fromUtf8(row.defaultValue);
  const auto folder = [&](ComputedDefault c) {
    switch (c) {
      case ComputedDefault::Documents: return defaults.documents;
      case ComputedDefault::Videos: return defaults.videos;
      case ComputedDefault::Stillsnap: return defaults.stillsnap;
      default: return text;
    }
  };
  const auto set = [](auto& a, const auto& value) {
    a.SetDefaultValue(value);
    a.ResetValue();
  };
  switch (row.kind) {
    case ActionKind::Check: static_cast<TCheckAction&>(action).SetDefaultValue(text == u"True"); break;
    case ActionKind::Integer: set(static_cast<TIntegerAction&>(action), qint32(text.toInt())); break;
    case ActionKind::Double: set(static_cast<TDoubleAction&>(action), text.toDouble()); break;
    case ActionKind::Boolean: set(static_cast<TBooleanAction&>(action), text == u"True"); break;
    case ActionKind::Widestring: set(static_cast<TWidestringAction&>(action), folder(row.computed)); break;
    case ActionKind::WStrings:
      set(static_cast<TWStringsAction&>(action), row.computed == ComputedDefault::AvailableColumns
                                                      ? defaults.availableColumns
                                                      : row.computed == ComputedDefault::SelectedColumns
                                                            ? defaults.selectedColumns
                                                            : QStringList());
      break;
    case ActionKind::Font: set(static_cast<TFontAction&>(action), defaults.overlayFont); break;
    case ActionKind::Nope:
    case ActionKind::Rect: break;
  }
}

TKtAction* Make(TKtActionList& list, const ActionRow& row, const ActionDefaults& defaults) {
  TKtAction* action = list.Create(row.kind, QString::fromLatin1(row.name));
  action->SetInternalId(QString::fromLatin1(row.internalId ? row.internalId : row.name));
  action->SetCategory(QString::fromUtf8(row.category));
  action->SetScriptName(QString::fromLatin1(row.scriptName));
  action->SetSwitch(QString::fromLatin1(row.switchWord));
  action->SetApplyWhenLoad(row.applyWhenLoad);
  action->SetIncludePrefs(row.includePrefs);
  SetShortcuts(*action, QString::fromLatin1(row.shortcuts));
  if (auto* check = dynamic_cast<TCheckAction*>(action)) {
    check->SetTrueCaption(QString::fromUtf8(row.caption));
    check->SetFalseCaption(QString::fromUtf8(row.falseCaption));
  } else {
    action->setText(QString::fromUtf8(row.caption));
  }
  SetDefault(*action, row, defaults);
  return action;
}

template <class A>
A* Find(const TKtActionList& list, const char* id) {
  return dynamic_cast<A*>(list.FindById(QString::fromLatin1(id)));
}

void AttachSteps(const TKtActionList& list) {
  const QPointer<TWidestringAction> sortIndex = Find<TWidestringAction>(list, "waSortIndexId");
  for (const auto& [name, key] : kSortKeys) {
    if (auto* sort = Find<TNopeAction>(list, name))
      sort->InternalApply = [sortIndex, key = QString::fromLatin1(key)] {
        if (sortIndex) sortIndex->SetValue(key);
      };
  }
  for (const Range& r : kRanges) {
    if (auto* a = Find<TIntegerAction>(list, r.name))
      a->Constrain = [min = r.min, max = r.max](const qint32& v) { return std::clamp(v, min, max); };
  }
  const QPointer<TIntegerAction> volume = Find<TIntegerAction>(list, "iaVolume");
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
  for (const ActionRow& row : MainActionRows()) Make(list, row, defaults);
  AttachSteps(list);
}

const ActionRow* MainActionRow(const TKtAction& action) {
  const QString name = action.objectName();
  for (const ActionRow& row : MainActionRows())
    if (name == QLatin1String(row.name)) return &row;
  return nullptr;
}

void ReportUnmetNeeds(TKtActionList& list, std::function<void(TKtAction& action, ActionNeed need)> report) {
  for (TKtAction* action : list.Actions()) {
    const ActionRow* row = MainActionRow(*action);
    if (!row || row->need == ActionNeed::Nothing) continue;
    SetBeforeApplyHook(*action, [action, need = row->need, report] { report(*action, need); });
  }
}

}  // namespace tavrin
