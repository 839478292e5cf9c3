// tavrin-cli: the headless front end.
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

namespace {

using namespace tavrin::cli;

// Every option of the command line, in the order of the help text.
const CliOptionSpec kOptions[] = {
    {"--report", 1, "FILE", "print the RIFF structure report of FILE as plain text"},
    {"--help", 0, "", "show this help"},
};

// The commands, run in this order when several are given.
struct Command {
  const char* option;
  int (*run)(const CliArgs&);
};
const Command kCommands[] = {
    {"--report", RunReportCommand},
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const ParseResult parsed = ParseCliArgs(app.arguments().mid(1), kOptions);
  const QString usage = UsageText(kOptions);
  if (!parsed.error.isEmpty()) {
    PrintErr(parsed.error);
    std::fputs(qPrintable(usage), stderr);
    return kExitUsage;
  }
  const CliArgs& args = parsed.args;
  if (args.Has("--help")) {
    PrintOut(usage);
    return kExitDone;
  }
  std::vector<const Command*> commands;
  for (const Command& c : kCommands)
    if (args.Has(c.option)) commands.push_back(&c);
  if (commands.empty()) {
    if (!args.positional.isEmpty()) PrintErr(QStringLiteral("nothing to do with the arguments given"));
    std::fputs(qPrintable(usage), stderr);
    return kExitUsage;
  }
  int status = kExitDone;
  for (const Command* c : commands) status = std::max(status, c->run(args));
  return status;
}
