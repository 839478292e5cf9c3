#pragma once
// The small values commands, the engine and their hosts share.
#include <QString>
#include <cstdint>
#include <exception>

namespace tavrin::commands {

// Which files a command takes: none (it runs once with no file), the list's
// current item, the selected items, all items.
enum TcmdNombre : std::uint8_t { fnNone, fnSingle, fnSelect, fnAll };

// When the file list refreshes its active item: never, once at the end of
// the command, before each file.
enum TUpdateDisplay : std::uint8_t { udNone, udFinal, udEach };

// The list update after each file.
enum TUpdateFile : std::uint8_t { ufNone, ufAdd, ufRemove, ufReload, ufReplace, ufRename };

// The kind of a reported error: none, the current file failed, the whole
// command fails.
enum TErrorType : std::uint8_t { etNoError, etError, etAllError };

// The answers to a question, as the values of a message box's buttons.
enum class Answer : std::int16_t { Cancel = 2, Yes = 6, No = 7, NoToAll = 9, YesToAll = 10 };

// What a command's work throws when it fails: the reason, in the user's
// words (the file, the operation, the system's own error text). The command
// kind puts its error message in front of it.
class CommandFailure : public std::exception {
 public:
  explicit CommandFailure(QString reason) : reason_(std::move(reason)) {}
  const QString& Reason() const { return reason_; }
  const char* what() const noexcept override { return "command failure"; }

 private:
  QString reason_;
};

}  // namespace tavrin::commands
