/*
 * Runs the switch words of tavrin-cli's command line. RunWords first resolves every word to an
 * action, maps the actions that start a command to a catalogue entry and converts their values to
 * parameters; a bad value gives kExitUsage before anything runs. When no word starts a command,
 * the whole list goes to the switch processor in one call. Otherwise the files are opened into one
 * list that is both source and destination, a SIGINT handler is set for the run, and the words run
 * in order: commands through the engine to their end, the other words through the switch
 * processor. The worst status wins.
 */
#include "cli/CommandWords.h"

#include "app/ActionTable.h"
#include "app/CommandSettingsOf.h"
#include "app/TKtAppliMan.h"
#include "base/DateTime.h"
#include "base/TextFormat.h"
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleHost.h"
#include "cli/ConsoleQuestions.h"
#include "cli/ConsoleText.h"
#include "cli/HeadlessActions.h"
#include "cli/OpenedFiles.h"
#include "commands/CommandCatalogue.h"
#include "commands/CommandEngine.h"
#include "files/AbstractFichierListBox.h"
#include "files/AviFichier.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tavrin::cli {
namespace {

using namespace tavrin::commands;

// One parsed word: the argument as typed, the action it names (null when the name is unknown), and
// for a command word the command and its parameters.
struct Word {
  QString argument;
  TKtAction* action = nullptr;
  tAbstractCmd* command = nullptr;  // none for a word that only applies its action
  QStringList params;
};

// "/word=value" -> "word" and the value, when there is one.
std::pair<QString, std::optional<QString>> SplitWord(const QString& argument) {
  // The first character is always dropped. Without '=' the rest is the name; "/cut=5" gives "cut"
  // and "5", and "/cut=" gives an empty value that still counts as given.
  const qsizetype equals = argument.indexOf(u'=');
  if (equals < 0) return {argument.mid(1), std::nullopt};
  return {argument.mid(1, equals - 1), argument.mid(equals + 1)};
}

// A number as the action reads it, else in the C locale; a date-time
// "2010-05-01T12:00:00" (local time) for the date word.
std::optional<double> NumberOf(const QString& text, bool dateAllowed) {
  // The action's own parser is tried first, then the C locale, then the date, so a text that reads
  // as a number never reaches the date parse.
  if (const std::optional<double> value = TryStrToFloat(text)) return value;
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (ok) return value;
  if (!dateAllowed) return std::nullopt;
  const QDateTime dateTime = QDateTime::fromString(text.trimmed(), Qt::ISODate);
  if (!dateTime.isValid()) return std::nullopt;
  return FromQDateTime(dateTime);
}

// The command's parameter from the word's value; the error text otherwise.
std::variant<QStringList, QString> ParamsOf(const TKtAction& action, const QString& argument,
                                             const std::optional<QString>& value) {
  const ActionKind kind = action.Kind();
  // Actions of other kinds take no parameter, and a value given to them is ignored.
  if (kind != ActionKind::Double && kind != ActionKind::Integer && kind != ActionKind::Widestring) return QStringList();
  if (!value) return QStringLiteral("%1 needs a value: %1=VALUE").arg(argument);
  if (kind == ActionKind::Widestring) return QStringList{*value};
  if (kind == ActionKind::Integer) {
    bool ok = false;
    // The number is written out again, so " 42 " is passed on as "42".
    const int number = value->trimmed().toInt(&ok);
    if (!ok) return QStringLiteral("%1: '%2' is not a whole number").arg(argument, *value);
    return QStringList{QString::number(number)};
  }
  // Only the date-code action accepts a date and time besides a number.
  const bool dateAllowed = action.objectName() == QLatin1String("ccIntroduireDatecode");
  const std::optional<double> number = NumberOf(*value, dateAllowed);
  if (!number)
    return dateAllowed ? QStringLiteral("%1: '%2' is neither a number of days nor a date and time "
                                        "(2010-05-01T12:00:00)")
                             .arg(argument, *value)
                       : QStringLiteral("%1: '%2' is not a number").arg(argument, *value);
  // 17 significant digits let the double pass through the text parameter without loss.
  return QStringList{QString::number(*number, 'g', 17)};
}

// The command an action of the main window starts: its name without the
// two letters of the action's kind ("ccConvertirDV1", "naCreerScnByDate").
tAbstractCmd* CommandOf(const ActionRow& row, const CommandCatalogue& catalogue) {
  // The name loses its two-letter kind, so "ccConvertirDV1" looks up "ConvertirDV1"; a row that
  // needs no command gives null.
  if (row.need != ActionNeed::Command) return nullptr;
  return catalogue.Find(QString::fromLatin1(row.name).mid(2));
}

// Ctrl-C reaches the user-interface thread through a pipe, where it aborts
// the running command.
int g_signalPipe[2] = {-1, -1};
// Set in the handler and read between words in RunWords; a sig_atomic_t may be written from a
// signal handler.
volatile std::sig_atomic_t g_interrupted = 0;

// The handler only sets a flag and writes one byte; the engine is aborted later, from the notifier
// on the event loop. A failed write on the non-blocking pipe is ignored, because a byte still
// pending wakes the notifier anyway.
void OnInterrupt(int) {
  g_interrupted = 1;
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

class InterruptScope {
 public:
  explicit InterruptScope(TCommandEngine& engine) {
    // When the pipe cannot be made, Ctrl-C keeps its earlier handling, because no handler is
    // installed.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [&engine] {
      char byte;
      // Every pending byte is drained so the notifier does not fire again for presses already
      // handled; presses that arrived together lead to one AbortAll.
      while (::read(g_signalPipe[0], &byte, 1) > 0) {
      }
      engine.AbortAll();
    });
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a question waiting at the terminal ends
    sigaction(SIGINT, &action, &previous_);
  }
  // The old handler is restored before the pipe is closed, so the handler never writes to a closed
  // descriptor.
  ~InterruptScope() {
    sigaction(SIGINT, &previous_, nullptr);
    notifier_.reset();
    for (int& fd : g_signalPipe)
      if (fd >= 0) ::close(std::exchange(fd, -1));
  }
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction previous_ = {};
};

// The opened files are selected again before each command; the files the
// commands added are not.
void SelectOpened(TAbstractFichierListBox& list, const ConsoleHost& host) {
  // Each row is selected unless its record is one the commands added; the test compares record
  // pointers with those the host collected.
  for (int i = 0; i < list.Count(); ++i)
    list.SetSelected(i, !host.Added().contains(static_cast<const TaviFichier*>(list.Record(i))));
  // The current item becomes the first selected row, or -1 when no row is selected.
  int first = -1;
  for (int i = 0; i < list.Count() && first < 0; ++i)
    if (list.IsSelected(i)) first = i;
  list.SetItemIndex(first);
}

int RunCommand(const Word& word, CommandCatalogue& catalogue, TCommandEngine& engine, OpenedFiles& files,
               const ConsoleHost& host) {
  tAbstractCmd& command = *word.command;
  // Settings are read again from the main list before each command, so a setting changed by an
  // earlier word applies to it.
  catalogue.Settings = CommandSettingsOf(Headless().MainList(), catalogue.Settings);
  // Each /Renommer word numbers its renames from 1.
  if (command.Name == QLatin1String("Renommer")) catalogue.RenameCounter = 1;
  SelectOpened(files.List(), host);
  if (!command.CommandCondition(engine)) {
    // A program that is not set, a page in another language: the settings
    // keep the command from running at all.
    PrintErr(QStringLiteral("%1: cannot run with the current settings").arg(word.argument));
    return kExitFailed;
  }
  // Execute fails only when there is no file to work on; this counts as done, not failed.
  if (!engine.Execute(command, word.params)) {
    PrintErr(QStringLiteral("%1: nothing to run it on: no file is listed").arg(word.argument));
    return kExitDone;
  }
  // The call waits for the command to finish, so the next word sees its results.
  engine.WaitIdle();
  const CommandOutcome& outcome = engine.Outcome();
  // Any error, cancellation or abort makes the word fail.
  return outcome.errors > 0 || outcome.cancelled || outcome.abortedFile || outcome.abortedAll ? kExitFailed
                                                                                                 : kExitDone;
}

}  // namespace

QString CommandWordsHelp() {
  const CommandCatalogue catalogue;
  QString text = QStringLiteral("\nCommand words, run in order over the listed files:\n");
  for (const ActionRow& row : MainActionRows()) {
    // Rows with an empty switch word, or with no command, are left out.
    if (!*row.switchWord || !CommandOf(row, catalogue)) continue;
    QString word = QStringLiteral("  /") + QLatin1String(row.switchWord);
    if (row.kind == ActionKind::Double)
      word += QLatin1String(row.name) == QLatin1String("ccIntroduireDatecode") ? QStringLiteral("=DAYS|DATE")
                                                                              : QStringLiteral("=NUMBER");
    if (row.kind == ActionKind::Integer) word += QStringLiteral("=N");
    if (row.kind == ActionKind::Widestring) word += QStringLiteral("=TEXT");
    // Padded to 28 like UsageText, so the two lists line up.
    text += word.leftJustified(28) + u' ' + QString::fromUtf8(row.Description()) + u'\n';
  }
  return text;
}

int RunWords(const QStringList& arguments, const CliArgs& args) {
  if (arguments.isEmpty()) return kExitDone;
  HeadlessActions& actions = Headless();
  CommandCatalogue catalogue;
  std::vector<Word> words;
  bool commands = false;
  for (const QString& argument : arguments) {
    Word word{argument};
    const auto [name, value] = SplitWord(argument);
    // An unknown name leaves the action null, and the word is then handed to the switch processor
    // like any word that is not a command.
    word.action = actions.Manager().Switch().Find(name);
    if (const ActionRow* row = word.action ? MainActionRow(*word.action) : nullptr) word.command = CommandOf(*row, catalogue);
    if (word.command) {
      auto params = ParamsOf(*word.action, argument, value);
      // A bad value stops the run before any file is opened.
      if (const QString* error = std::get_if<QString>(&params)) {
        PrintErr(*error);
        return kExitUsage;
      }
      word.params = std::get<QStringList>(params);
      commands = true;
    }
    words.push_back(std::move(word));
  }
  if (!commands) {
    // Settings and views only: the switch processor runs them all.
    const int before = actions.UnmetCount();
    actions.Manager().Switch().ProcessCommandLine(arguments);
    return actions.UnmetCount() > before ? kExitFailed : kExitDone;
  }
  // The file arguments are checked only when a command will run; each must exist.
  for (const QString& file : args.positional) {
    if (QFileInfo::exists(file)) continue;
    PrintErr(QStringLiteral("%1: neither a file, a folder, a playlist nor a switch word").arg(file));
    return kExitUsage;
  }
  const std::optional<SortOrder> order = SortOption(args);
  const std::optional<AnswerPolicy> policy = AnswerPolicyOf(args);
  // An invalid sort or answer option ends the run with kExitUsage before any file is opened.
  if (!order || !policy) return kExitUsage;
  SetAnswerPolicy(*policy);

  OpenedFiles files(args.positional, *order, actions.Display());
  ConsoleHost host(args.Has("--quiet"));
  TCommandEngine engine(host);
  // One list is both source and destination, so files a command adds land in it; SelectOpened then
  // keeps them unselected.
  engine.SourceFichierListbox = &files.List();
  engine.DestFichierListbox = &files.List();
  // Made after the engine and destroyed before it, because locals are destroyed in reverse order.
  const InterruptScope interrupts(engine);
  // Files that were named but not found make the run fail, while the words still run over the
  // rest.
  int status = files.Missing().isEmpty() ? kExitDone : kExitFailed;
  for (const Word& word : words) {
    if (word.command) {
      // RunCommand gives only kExitDone (0) or kExitFailed (1), so max keeps the worst status
      // seen.
      status = std::max(status, RunCommand(word, catalogue, engine, files, host));
    } else {
      const int before = actions.UnmetCount();
      actions.Manager().Switch().ProcessCommandLine({word.argument});
      if (actions.UnmetCount() > before) status = std::max(status, kExitFailed);
    }
    // Checked after each word: the handler's flag, or a terminal read broken by the signal; the
    // remaining words are skipped.
    if (g_interrupted || QuestionInterrupted()) {
      PrintErr(QStringLiteral("interrupted"));
      return kExitInterrupted;
    }
  }
  // A question that could not be asked makes the run fail even when every command reported
  // success.
  return std::max(status, UnansweredQuestions() > 0 ? kExitFailed : kExitDone);
}

}  // namespace tavrin::cli
