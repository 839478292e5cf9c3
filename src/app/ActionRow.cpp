/*
 * Turns a static ActionRow into a live action. CreateRowAction has the list create an action of
 * the row's kind and copies the row's strings into it: Latin-1 for identifiers, UTF-8 for text
 * shown to the user. It then parses the shortcuts, picks the captions and keeps integers to the
 * row's range. The default is set and applied last, through SetDefault. RangeText renders the same
 * range and choices as help text.
 */
#include "app/ActionRow.h"

#include "app/ActionTable.h"
#include "app/TBooleanAction.h"
#include "app/TCheckAction.h"
#include "app/TDoubleAction.h"
#include "app/TFontAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtActionList.h"
#include "app/TWStringsAction.h"
#include "app/TWidestringAction.h"

#include <QKeySequence>

namespace tavrin {
namespace {

// An empty shortcut text leaves the action's shortcuts as they are. Otherwise the first part
// becomes the primary shortcut and the rest the secondary ones; e.g. "Ctrl+O, F3" gives Ctrl+O as
// primary and F3 as the one secondary.
void SetShortcuts(TKtAction& action, const QString& text) {
  if (text.isEmpty()) return;
  QList<QKeySequence> keys;
  for (const QString& part : text.split(QStringLiteral(", ")))
    keys.append(QKeySequence::fromString(part, QKeySequence::PortableText));
  action.SetShortCut(keys.takeFirst());
  action.SetSecondaryShortcuts(keys);
}

void SetDefault(TKtAction& action, const ActionRow& row, const ActionDefaults* defaults) {
  const QString text = QString::fromUtf8(row.defaultValue);
  // Reads a machine-dependent default out of `defaults`, or gives `otherwise` when no defaults
  // were passed, which is how such actions start empty.
  const auto computed = [&]<class T>(T ActionDefaults::*field, const T& otherwise) {
    return defaults ? defaults->*field : otherwise;
  };
  // Used by Widestring rows. The computed folder or program replaces the row's text; any other
  // computed kind falls back to that text.
  const auto folder = [&] {
    switch (row.computed) {
      case ComputedDefault::Documents: return computed(&ActionDefaults::documents, QString());
      case ComputedDefault::Videos: return computed(&ActionDefaults::videos, QString());
      case ComputedDefault::Stillsnap: return computed(&ActionDefaults::stillsnap, QString());
      default: return text;
    }
  };
  // Setting the default does not by itself change the current value; ResetValue copies the default
  // in as the action's value.
  const auto set = [](auto& a, const auto& value) {
    a.SetDefaultValue(value);
    a.ResetValue();
  };
  switch (row.kind) {
    // A check action takes its default through its own setter, without the ResetValue step that
    // the other kinds get.
    case ActionKind::Check: static_cast<TCheckAction&>(action).SetDefaultValue(text == u"True"); break;
    case ActionKind::Integer: set(static_cast<TIntegerAction&>(action), qint32(text.toInt())); break;
    case ActionKind::Double: set(static_cast<TDoubleAction&>(action), text.toDouble()); break;
    case ActionKind::Boolean: set(static_cast<TBooleanAction&>(action), text == u"True"); break;
    case ActionKind::Widestring: set(static_cast<TWidestringAction&>(action), folder()); break;
    case ActionKind::WStrings:
      set(static_cast<TWStringsAction&>(action),
          row.computed == ComputedDefault::AvailableColumns  ? computed(&ActionDefaults::availableColumns, QStringList())
          : row.computed == ComputedDefault::SelectedColumns ? computed(&ActionDefaults::selectedColumns, QStringList())
                                                             : QStringList());
      break;
    // Only the overlay-font row gets a default; any other font row keeps what the action was
    // created with.
    case ActionKind::Font:
      if (row.computed == ComputedDefault::OverlayFont) set(static_cast<TFontAction&>(action), computed(&ActionDefaults::overlayFont, KtFont()));
      break;
    // No default is taken from the row for these kinds; their defaultValue text is not read.
    case ActionKind::Nope:
    case ActionKind::Rect: break;
  }
}

}  // namespace

TKtAction* CreateRowAction(TKtActionList& list, const ActionRow& row, const ActionDefaults* defaults) {
  TKtAction* action = list.Create(row.kind, QString::fromLatin1(row.name));
  action->SetInternalId(QString::fromLatin1(row.Id()));
  action->SetCategory(QString::fromUtf8(row.category));
  action->SetScriptName(QString::fromLatin1(row.scriptName));
  if (row.prefsKey) action->SetPrefsKey(QString::fromLatin1(row.prefsKey));
  action->SetSwitch(QString::fromLatin1(row.switchWord));
  action->SetApplyWhenLoad(row.applyWhenLoad);
  action->SetIncludePrefs(row.includePrefs);
  action->SetHint(QString::fromUtf8(row.hint));
  SetShortcuts(*action, QString::fromLatin1(row.shortcuts));
  // Two state captions are set only for a check action with a non-empty false caption. Every other
  // action, a check action without one included, gets the plain caption as its text.
  auto* check = dynamic_cast<TCheckAction*>(action);
  if (check && *row.falseCaption) {
    check->SetTrueCaption(QString::fromUtf8(row.caption));
    check->SetFalseCaption(QString::fromUtf8(row.falseCaption));
  } else {
    action->setText(QString::fromUtf8(row.caption));
  }
  // The range is copied into the lambda, so the lambda does not depend on the row. Every value
  // offered to the integer action passes through that range's Clamp.
  if (auto* integer = dynamic_cast<TIntegerAction*>(action); integer && row.range)
    integer->Constrain = [range = *row.range](const qint32& v) { return range.Clamp(v); };
  // The default is set after Constrain is attached, so the constraint is already in place when the
  // value is reset.
  SetDefault(*action, row, defaults);
  return action;
}

QString RangeText(const ActionRow& row) {
  if (!row.range) return {};
  // Without choices the range prints as "min-max". With choices, each choice is numbered counting
  // up from min; e.g. min 0 with choices {"datecode", "timecode"} gives "0 datecode, 1 timecode".
  if (row.choices.empty()) return QStringLiteral("%1-%2").arg(row.range->min).arg(row.range->max);
  QStringList values;
  for (size_t i = 0; i < row.choices.size(); ++i)
    values += QStringLiteral("%1 %2").arg(row.range->min + qsizetype(i)).arg(QString::fromUtf8(row.choices[i]));
  return values.join(QStringLiteral(", "));
}

}  // namespace tavrin
