/*
 * Serves the command engine as its host at the console. Each kind of output first erases any
 * progress bar left on stderr's last line, so text never runs into the bar. The bar is drawn only
 * when the host is not quiet and stderr is a terminal, and it is redrawn only when the whole
 * percent changes. Added files are remembered for reselection and printed on stdout, while
 * messages, errors and the bar go to stderr. The desktop calls pass straight to the commands
 * helpers.
 */
#include "cli/ConsoleHost.h"

#include "cli/ConsoleQuestions.h"
#include "cli/ConsoleText.h"
#include "commands/Desktop.h"
#include "files/AviFichier.h"

#include <cstdio>
#include <unistd.h>

namespace tavrin::cli {

using namespace tavrin::commands;

Answer ConsoleHost::Ask(const QString& question, bool withAll) {
  ClearBar();
  return AskQuestion(question, withAll);
}

void ConsoleHost::Error(const QString& text, TErrorType kind) {
  ClearBar();
  // Windows line ends become "\n", and the kind's text, when there is one, goes on its own line.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QString kindText = ErrorKindText(kind);
  PrintErr(kindText.isEmpty() ? shown : shown + u'\n' + kindText);
}

void ConsoleHost::Message(const QString& text) {
  // Quiet mode hides messages but never errors.
  if (quiet_) return;
  ClearBar();
  PrintErr(text);
}

void ConsoleHost::StartProgress(int range) {
  range_ = range;
  shownPercent_ = -1;
  if (!quiet_ && isatty(STDERR_FILENO)) DrawBar(0);
}

void ConsoleHost::SetProgress(int position) {
  if (!quiet_ && isatty(STDERR_FILENO)) DrawBar(position);
}

void ConsoleHost::EndProgress() { ClearBar(); }

void ConsoleHost::DrawBar(int position) {
  // Widened to 64 bits so position * 100 cannot overflow int: position 250 of range 1000 gives
  // 25%, which is 10 '#' of 40. A range of 0 shows 0%.
  const int percent = range_ > 0 ? std::clamp(int(std::int64_t(position) * 100 / range_), 0, 100) : 0;
  // When the percent is unchanged the write is skipped; the first draw after a clear always
  // writes.
  if (bar_ && percent == shownPercent_) return;
  shownPercent_ = percent;
  constexpr int kWidth = 40;
  const int filled = percent * kWidth / 100;
  std::fprintf(stderr, "\r[%s%s] %3d%%", QByteArray(filled, '#').constData(), QByteArray(kWidth - filled, ' ').constData(),
               percent);
  std::fflush(stderr);
  bar_ = true;
}

void ConsoleHost::ClearBar() {
  if (!bar_) return;
  // "\r" returns to the start of the line and "ESC[K" erases to its end.
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  bar_ = false;
}

void ConsoleHost::FileAdded(TaviFichier* file) {
  added_.insert(file);
  ClearBar();
  PrintOut(file->FullName + u'\n');
}

bool ConsoleHost::OpenUrl(const QString& url) { return commands::OpenUrl(url); }

bool ConsoleHost::OpenWithDefault(const QString& path) { return commands::OpenWithDefault(path); }

bool ConsoleHost::StartProgram(const QString& program, const QString& path) {
  return commands::StartProgram(program, path);
}

bool ConsoleHost::ShowInFileManager(const QString& path) { return commands::ShowInFileManager(path); }

}  // namespace tavrin::cli
