/*
 * Prints the full path of each listed file, one per line, in the --sort order; any argument that
 * was not listed makes the status failed.
 */
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"
#include "cli/OpenedFiles.h"
#include "files/AviFichier.h"

namespace tavrin::cli {

int RunListCommand(const CliArgs& args) {
  const auto order = SortOption(args);
  if (!order) return kExitUsage;
  const OpenedFiles files(args.positional, *order);
  QString text;
  for (const TaviFichier* record : files.Records()) text += record->FullName + u'\n';
  PrintOut(text);
  return files.Missing().isEmpty() ? kExitDone : kExitFailed;
}

}  // namespace tavrin::cli
