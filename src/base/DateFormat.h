#pragma once
#include "base/DateTime.h"

#include <QString>
#include <optional>

// Date-time patterns in the platform's language. Letters are case-insensitive
// and a run of the same letter is one field:
//   c        short date, then the long time unless the time is midnight
//   d dd     day; ddd dddd short and long day name; ddddd short date; dddddd long date
//   m mm     month; mmm mmmm short and long month name; any run of m whose
//            last letter field before it is an hour field means minutes
//            (other characters may stand between them: "h:mm")
//   yy yyyy  two- and four-digit year (y counts as yy, yyy as yyyy)
//   h hh     hour, 12-hour when an am/pm field follows before the next hour field
//   n nn     minute;  s ss  second;  z zzz  millisecond
//   t tt     short and long time
//   am/pm a/p  the letters of the pattern itself, in its case
//   ampm     the locale's AM or PM text
//   / :      the locale's date and time separators
//   "..." '...'  text copied as it is
// Any other character is copied. An empty pattern means "c". The short and
// long patterns of the settings are expanded one level deep.
namespace tavrin {

struct FormatSettings;

// Nothing when the pattern has an unterminated quote or the value is not a
// date in the years 1..9999.
std::optional<QString> FormatDateTime(const QString& pattern, TDateTime value, const FormatSettings& settings);
std::optional<QString> FormatDateTime(const QString& pattern, TDateTime value);  // current settings

}  // namespace tavrin
