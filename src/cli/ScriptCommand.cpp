/*
 * Runs a script file from the command line through the headless application's script host and
 * turns the outcome into an exit code. The file must exist and fit under a size cap. The host is
 * given a wall-clock deadline and a text length cap for the run, then compiles and runs the
 * source, printing its messages after each step. The run options are cleared again before
 * returning. The exit is success only when compiling and running both succeed and the run added
 * nothing to the unmet count.
 */
#include "app/TKtAppliMan.h"
#include "base/IoError.h"
#include "base/TextFile.h"
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"
#include "cli/HeadlessActions.h"

#include <QDeadlineTimer>
#include <QFileInfo>

namespace tavrin::cli {
namespace {

// 16 shifted left by 20 is 16,777,216 bytes; the size is checked before the file is read.
constexpr qint64 kMaxScriptBytes = qint64{16} << 20;
constexpr int kDefaultSeconds = 60;
// A script from the command line may build long texts, but not enough of
// them to exhaust the machine's memory.
constexpr qint64 kMaxTextLength = qint64{1} << 24;

void PrintMessages(const QStringList& messages) {
  QString out;
  for (const QString& m : messages) out += m + u'\n';
  PrintOut(out);
}

}  // namespace

int RunScriptCommand(const CliArgs& args) {
  int seconds = kDefaultSeconds;
  if (args.Has("--script-timeout")) {
    bool ok = false;
    seconds = args.Value("--script-timeout").toInt(&ok);
    // Refuses non-numeric text, zero and negative values alike; "0" or "abc" both end as a usage
    // error.
    if (!ok || seconds <= 0) {
      PrintErr(QStringLiteral("--script-timeout takes a number of seconds above 0"));
      return kExitUsage;
    }
  }
  const QString path = args.Value("--script");
  const QFileInfo info(path);
  if (!info.isFile()) {
    PrintErr(QStringLiteral("%1: no such script file").arg(path));
    return kExitFailed;
  }
  if (info.size() > kMaxScriptBytes) {
    PrintErr(QStringLiteral("%1: a script file may not exceed %2 bytes").arg(path).arg(kMaxScriptBytes));
    return kExitFailed;
  }
  QString source;
  try {
    source = ReadTextFile(path);
  } catch (const IoError& e) {
    PrintErr(e.Text());
    return kExitFailed;
  }

  HeadlessActions& actions = Headless();
  TKtScript& host = actions.Manager().Script();
  // The clock starts here, after the file is read, so compiling and running share the whole
  // budget.
  const QDeadlineTimer deadline{std::chrono::seconds(seconds)};
  script::RunOptions options;
  // Captures the local deadline by reference, which is why the options are cleared before this
  // function returns.
  options.cancelled = [&deadline] { return deadline.hasExpired(); };
  options.maxTextLength = kMaxTextLength;
  host.SetRunOptions(options);

  // The script is run even when compiling fails; `compiled` still fails the exit code below.
  const bool compiled = host.CompileScript(source);
  PrintMessages(host.Messages());
  // Taken after compiling, so only what the run itself leaves unmet counts against it.
  const int before = actions.UnmetCount();
  const bool ran = host.RunScript();
  PrintMessages(host.Messages());
  host.SetRunOptions({});
  // The timeout note is printed only when the run failed and the deadline had passed.
  if (!ran && deadline.hasExpired())
    PrintErr(QStringLiteral("%1: stopped after %2 seconds (see --script-timeout)").arg(path).arg(seconds));
  return compiled && ran && actions.UnmetCount() == before ? kExitDone : kExitFailed;
}

}  // namespace tavrin::cli
