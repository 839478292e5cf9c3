#pragma once
// The switch words of tavrin-cli's command line, run in order after the
// files are opened: the words of commands run the command engine over the
// opened files, each to its end; the other words apply their actions.
#include <QStringList>

namespace tavrin::cli {

class CliArgs;

// The exit status: done, failed (a file failed, a question was not
// answered, a command was cancelled or could not run), usage (a bad word or
// value, or a file argument that names nothing, before anything ran), or
// 130 after Ctrl-C, which aborts the running command and every later one.
int RunWords(const QStringList& words, const CliArgs& args);

inline constexpr int kExitInterrupted = 130;

// The help's list of the words that start commands, with their values.
QString CommandWordsHelp();

}  // namespace tavrin::cli
