/*
 * Parses the first parameter as a finite decimal, trying Qt's C-locale reading first and the
 * user's locale only when that fails.
 */
#include "commands/CommandParams.h"

#include <QLocale>
#include <cmath>

namespace tavrin::commands {

std::optional<double> ParamNumber(const QStringList& params) {
  if (params.isEmpty()) return std::nullopt;
  const QString text = params.first().trimmed();
  bool ok = false;
  double value = text.toDouble(&ok);
  if (!ok) value = QLocale().toDouble(text, &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace tavrin::commands
