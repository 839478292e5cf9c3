#include "app/TKtAction.h"
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"
#include "cli/HeadlessActions.h"

#include <utility>
#include <vector>

namespace tavrin::cli {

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
    settings.emplace_back(action, assignment.mid(equals + 1));
  }
  const int before = Headless().UnmetCount();
  for (const auto& [action, value] : settings) action->ApplyText(value);
  return Headless().UnmetCount() > before ? kExitFailed : kExitDone;
}

}  // namespace tavrin::cli
