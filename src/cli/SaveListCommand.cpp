/*
 * Opens the positional arguments in the --sort order and writes the list's playlist text to the
 * --save-list path; a write IoError or any missing argument makes the run fail.
 */
#include "files/AbstractFichierListBox.h"
#include "files/PlayListText.h"
#include "base/IoError.h"
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"
#include "cli/OpenedFiles.h"

namespace tavrin::cli {

int RunSaveListCommand(const CliArgs& args) {
  const auto order = SortOption(args);
  if (!order) return kExitUsage;
  const OpenedFiles files(args.positional, *order);
  try {
    files.List().SaveListText(args.Value("--save-list"), QLatin1String(kPlayListTitle), PlayListSlogan());
  } catch (const IoError& e) {
    PrintErr(e.Text());
    return kExitFailed;
  }
  return files.Missing().isEmpty() ? kExitDone : kExitFailed;
}

}  // namespace tavrin::cli
