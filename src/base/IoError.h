#pragma once
#include <QString>
#include <stdexcept>

namespace tavrin {

// A file that could not be opened, read or written where the caller has to
// know (commands catch it per file and report its text). Malformed content is
// never an IoError: parsers report it as a value.
class IoError : public std::runtime_error {
 public:
  IoError(const QString& path, const QString& reason);
  const QString& Path() const { return path_; }
  const QString& Reason() const { return reason_; }
  QString Text() const;  // "Cannot open <path>: <reason>"-style, for the user

 private:
  QString path_;
  QString reason_;
};

}  // namespace tavrin
