/*
 * Prints the RIFF structure report of each file given with --report as plain text. A missing file,
 * or an IoError from the reporter, prints a message and gives the failed status.
 */
#include "avi/RiffReport.h"
#include "base/IoError.h"
#include "base/Markup.h"
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"

#include <QFileInfo>
#include <algorithm>

namespace tavrin::cli {
namespace {

int Report(const QString& file) {
  if (!QFileInfo::exists(file)) {
    PrintErr(QStringLiteral("%1: no such file").arg(file));
    return kExitFailed;
  }
  try {
    RiffReporter reporter;
    const RiffReport report = reporter.Build(QFileInfo(file).absoluteFilePath());
    PrintOut(MarkupToPlainText(report.Markup()) + u'\n');
    return kExitDone;
  } catch (const IoError& e) {
    PrintErr(e.Text());
    return kExitFailed;
  }
}

}  // namespace

int RunReportCommand(const CliArgs& args) {
  int status = kExitDone;
  // Every --report occurrence is run, and the highest status of all of them is returned.
  for (const QStringList& values : args.AllValues("--report")) status = std::max(status, Report(values.first()));
  return status;
}

}  // namespace tavrin::cli
