#pragma once
#include <QString>

#include <stdexcept>

namespace tavrin::script {

// A run-time error of a script. Registered routines throw it to stop the
// script with their own text; the engine reports the text with the position
// of the call.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& Text() const { return text_; }

 private:
  QString text_;
};

}  // namespace tavrin::script
