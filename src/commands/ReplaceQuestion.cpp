/*
 * Maps a front end's five answers to three: both Yes answers replace, and both No answers keep the
 * old file.
 */
#include "commands/ReplaceQuestion.h"

namespace tavrin::commands {

ReplaceAnswer AskReplace(const std::function<Answer(const QString& text)>& ask, const QString& question,
                         const QString& path) {
  switch (ask(path + QStringLiteral(":\r\n") + question)) {
    case Answer::Yes:
    case Answer::YesToAll:
      return ReplaceAnswer::Yes;
    case Answer::No:
    case Answer::NoToAll:
      return ReplaceAnswer::No;
    // Cancel, and any value outside the listed cases, ends as Cancel.
    case Answer::Cancel:
      break;
  }
  return ReplaceAnswer::Cancel;
}

}  // namespace tavrin::commands
