#pragma once
// Questions at the command line: answered by an option (--yes, --no,
// --yes-to-all, --no-to-all), else asked at the terminal, else answered
// Cancel with a message naming the options.
#include "commands/CommandTypes.h"

#include <QString>

namespace tavrin::cli {

class CliArgs;

enum class AnswerPolicy { Ask, Yes, No, YesToAll, NoToAll };

// The policy the options choose; none, after a message, when more than one
// is given.
std::optional<AnswerPolicy> AnswerPolicyOf(const CliArgs& args);
void SetAnswerPolicy(AnswerPolicy policy);

// With `withAll`, Yes to All and No to All may be answered too ("a", "N").
commands::Answer AskQuestion(const QString& question, bool withAll);
// How many questions could not be put to anybody (answered Cancel).
int UnansweredQuestions();
// Set when Ctrl-C interrupted a question at the terminal.
bool QuestionInterrupted();

}  // namespace tavrin::cli
