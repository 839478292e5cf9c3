#include "app/ActionTable.h"
#include "app/TKtAction.h"
#include "app/ValueText.h"
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"
#include "cli/HeadlessActions.h"

#include <utility>
#include <vector>

namespace tavrin::cli {

namespace {

// A whole number for an integer action, within the bounds of its row when
// it has some; false, with a message naming them, otherwise. Values are
// refused rather than clamped: a mistyped number must not run a command on
// a setting the user did not ask for.
bool Acceptable(const TKtAction& action, const QString& value) {
  if (action.Kind() != ActionKind::Integer) return true;
  const ActionRow* row = MainActionRow(action);
  const std::optional<qint32> number = valuetext::ParseInteger(value);
  if (number && (!row || !row->range || row->range->Contains(*number))) return true;
  QString expected = QStringLiteral("a whole number");
  if (row && row->range) {
    expected += QStringLiteral(" from %1 to %2").arg(row->range->min).arg(row->range->max);
    if (!row->choices.empty()) expected += QStringLiteral(" (%1)").arg(RangeText(*row));
  }
  PrintErr(QStringLiteral("--set: %1 takes %2, not '%3'").arg(action.ScriptName(), expected, value));
  return false;
}

}  // namespace

int RunSetCommand(const CliArgs& args) {
  // Every name is checked before any value is set: a mistyped one is a
  // usage error and nothing runs.
  std::vector<std::pair<TKtAction*, QString>> settings;
  for (const QStringList& values : args.AllValues("--set")) {
    const QString& assignment = values.first();
    const qsizetype equals = assignment.indexOf(u'=');
    if (equals <= 0) {
      PrintErr(QStringLiteral("--set takes NAME=VALUE, not '%1'").arg(assignment));
      return kExitUsage;
    }
    const QString name = assignment.left(equals);
    TKtAction* action = Headless().FindByScriptName(name);
    if (!action) {
      PrintErr(QStringLiteral("--set: no action has the script name '%1' (see --list-actions)").arg(name));
      return kExitUsage;
    }
    if (action->Kind() == ActionKind::Font) {
      // A font has no text form; a script sets it: IncrustFont('Arial', 16, $FFFFFF, ...).
      PrintErr(QStringLiteral("--set: '%1' is a font, which only a script can set").arg(name));
      return kExitUsage;
    }
    const QString value = assignment.mid(equals + 1);
    if (!Acceptable(*action, value)) return kExitUsage;
    settings.emplace_back(action, value);
  }
  const int before = Headless().UnmetCount();
  for (const auto& [action, value] : settings) action->ApplyText(value);
  return Headless().UnmetCount() > before ? kExitFailed : kExitDone;
}

}  // namespace tavrin::cli
