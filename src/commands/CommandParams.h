#pragma once
// Reading the value a command was started with (the first parameter).
#include <QStringList>
#include <optional>

namespace tavrin::commands {

// A decimal number, with "." or the locale's decimal separator; none for
// any other text or no parameter.
std::optional<double> ParamNumber(const QStringList& params);

}  // namespace tavrin::commands
