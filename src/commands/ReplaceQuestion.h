#pragma once
// An export's question whether to replace a file, asked through a front
// end's own question box, so that the window and the command line put it
// the same way.
#include "commands/CommandTypes.h"
#include "files/ExportTarget.h"

#include <functional>

namespace tavrin::commands {

// Asks "PATH:" and the question on the next line with `ask` (one file: no
// Yes to All); Yes (to All) replaces, No (to All) keeps the old file,
// anything else cancels.
ReplaceAnswer AskReplace(const std::function<Answer(const QString& text)>& ask, const QString& question,
                         const QString& path);

}  // namespace tavrin::commands
