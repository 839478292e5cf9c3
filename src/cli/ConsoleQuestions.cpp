/*
 * Answers the command engine's questions at the console. A policy set once from --yes, --no,
 * --yes-to-all or --no-to-all answers every question without asking. Otherwise a question is asked
 * only when both stdin and stderr are terminals; elsewhere it is cancelled and counted. The
 * unanswered count and the interrupted flag, read through free functions, let RunWords turn an
 * unanswered question into a failure and a Ctrl-C during a read into an interruption.
 */
#include "cli/ConsoleQuestions.h"

#include "cli/CliArgs.h"
#include "cli/ConsoleText.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace tavrin::cli {
namespace {

using commands::Answer;

AnswerPolicy g_policy = AnswerPolicy::Ask;
int g_unanswered = 0;
bool g_interrupted = false;

// One line from the terminal; none at its end or when a signal broke the
// read (Ctrl-C).
std::optional<QString> ReadAnswerLine() {
  // A line longer than the buffer is split across reads, and its rest is read as the next answer.
  char buffer[64];
  // A previous end-of-file or error flag is cleared, so each question reads again.
  clearerr(stdin);
  if (!std::fgets(buffer, sizeof buffer, stdin)) {
    // EINTR means the SIGINT handler broke the read, which is possible because it is installed
    // without restart.
    if (errno == EINTR) g_interrupted = true;
    return std::nullopt;
  }
  return QString::fromLocal8Bit(buffer).trimmed();
}

std::optional<Answer> AnswerOfText(const QString& text, bool withAll) {
  // "N" (No to All) and "n" (No) differ only by case.
  if (text == u"y" || text == u"Y" || text.compare(u"yes", Qt::CaseInsensitive) == 0) return Answer::Yes;
  if (text == u"n" || text.compare(u"no", Qt::CaseInsensitive) == 0) return Answer::No;
  if (text == u"c" || text == u"C" || text.compare(u"cancel", Qt::CaseInsensitive) == 0) return Answer::Cancel;
  if (withAll && (text == u"a" || text == u"A")) return Answer::YesToAll;
  // "N" means No to All only when that choice is offered; otherwise "N" matches nothing and the
  // question is asked again.
  if (withAll && text == u"N") return Answer::NoToAll;
  return std::nullopt;
}

Answer AskAtTerminal(const QString& question, bool withAll) {
  QString text = question;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  const QString choices = withAll ? QStringLiteral("[y]es, [n]o, yes to [a]ll, [N]o to all, [c]ancel")
                                  : QStringLiteral("[y]es, [n]o, [c]ancel");
  // The question is repeated until the answer is recognized; end of input or Ctrl-C cancels it.
  for (;;) {
    std::fputs(qPrintable(QStringLiteral("\n%1\n%2? ").arg(text, choices)), stderr);
    std::fflush(stderr);
    const std::optional<QString> line = ReadAnswerLine();
    if (!line) return Answer::Cancel;
    if (const std::optional<Answer> answer = AnswerOfText(*line, withAll)) return *answer;
  }
}

}  // namespace

std::optional<AnswerPolicy> AnswerPolicyOf(const CliArgs& args) {
  const std::pair<const char*, AnswerPolicy> options[] = {{"--yes", AnswerPolicy::Yes},
                                                          {"--no", AnswerPolicy::No},
                                                          {"--yes-to-all", AnswerPolicy::YesToAll},
                                                          {"--no-to-all", AnswerPolicy::NoToAll}};
  std::optional<AnswerPolicy> chosen;
  // Any two of the options together is an error, in whatever order they were given.
  for (const auto& [option, policy] : options) {
    if (!args.Has(option)) continue;
    if (chosen) {
      PrintErr(QStringLiteral("--yes, --no, --yes-to-all and --no-to-all exclude each other"));
      return std::nullopt;
    }
    chosen = policy;
  }
  return chosen.value_or(AnswerPolicy::Ask);
}

void SetAnswerPolicy(AnswerPolicy policy) { g_policy = policy; }

Answer AskQuestion(const QString& question, bool withAll) {
  switch (g_policy) {
    case AnswerPolicy::Yes:
      return Answer::Yes;
    case AnswerPolicy::No:
      return Answer::No;
    case AnswerPolicy::YesToAll:
      // A question without the "to all" choices gets the single answer.
      return withAll ? Answer::YesToAll : Answer::Yes;
    case AnswerPolicy::NoToAll:
      return withAll ? Answer::NoToAll : Answer::No;
    case AnswerPolicy::Ask:
      break;
  }
  if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) return AskAtTerminal(question, withAll);
  QString text = question;
  // "\r\n" and a lone "\r" become spaces, while a plain "\n" stays.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ');
  PrintErr(QStringLiteral("%1\ntavrin-cli: nobody can answer here: cancelled (answer with --yes, --no, "
                          "--yes-to-all or --no-to-all)")
               .arg(text));
  // Counted so that RunWords can make the run fail.
  ++g_unanswered;
  return Answer::Cancel;
}

int UnansweredQuestions() { return g_unanswered; }

bool QuestionInterrupted() { return g_interrupted; }

}  // namespace tavrin::cli
