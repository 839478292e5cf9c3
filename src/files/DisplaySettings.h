#pragma once
// Program-wide display settings that records read when they are built; the
// application sets them from its actions. Safe to read from any thread.
#include <QString>

namespace tavrin {

// The pattern datecodes are shown with (default " ddddd tt").
QString DatecodeDisplayFormat();
void SetDatecodeDisplayFormat(const QString& pattern);

}  // namespace tavrin
