// --remux TYPE OUT FILE: FILE rewritten in the other DV layout (1 or 2) as
// OUT, every frame as it is.
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"
#include "commands/RemuxGraphs.h"

namespace tavrin::cli {

int RunRemuxCommand(const CliArgs& args) {
  const QStringList values = args.Values("--remux");
  const QString& type = values.value(0);
  if (type != QLatin1String("1") && type != QLatin1String("2")) {
    PrintErr(QStringLiteral("--remux takes the type to write, 1 or 2, not '%1'").arg(type));
    return kExitUsage;
  }
  const commands::DvLayout layout = type == QLatin1String("1") ? commands::DvLayout::Type1 : commands::DvLayout::Type2;
  if (const media::StageFailure failure = commands::Remux(values.value(2), values.value(1), layout)) {
    PrintFailure(failure);
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace tavrin::cli
