/*
 * Builds the exception message and the user text from the same path and reason, joined by a colon.
 */
#include "base/IoError.h"

namespace tavrin {

IoError::IoError(const QString& path, const QString& reason)
    : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString()), path_(path), reason_(reason) {}

QString IoError::Text() const { return path_ + QStringLiteral(": ") + reason_; }

}  // namespace tavrin
