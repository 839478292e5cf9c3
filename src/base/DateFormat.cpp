/*
 * Turns one date-time value into text by following a pattern, taking names, separators and nested
 * patterns from FormatSettings. FormatDateTime decodes the value into its parts and weekday.
 * DateFormatter then walks the pattern once, treats each run of one repeated character as a field
 * and appends its text to out_. Fields that stand for the settings' own short or long patterns
 * call Append again with a greater depth. An unterminated quote at any level makes the whole
 * result empty. TwelveHourAhead looks ahead from an hour field to pick the 12-hour clock, and
 * lastLetter lets an m run after an hour mean minutes.
 */
#include "base/DateFormat.h"

#include "base/FormatSettings.h"

#include <algorithm>

namespace tavrin {
namespace {

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Only ASCII letters are raised; any other character stays as it is and falls through to being
// copied.
char16_t Upper(QChar c) { return c >= u'a' && c <= u'z' ? char16_t(c.unicode() - 32) : c.unicode(); }

bool StartsWithNoCase(QStringView text, QStringView prefix) {
  return text.startsWith(prefix, Qt::CaseInsensitive);
}

// True when an am/pm field follows `from` before the next hour field, so
// that the hour is told on the 12-hour clock.
bool TwelveHourAhead(QStringView pattern, qsizetype from) {
  QChar quote;
  // Quoted text is skipped so that letters inside it never count. The scan stops at the first a or
  // A outside quotes: "h:nn a" finds no am/pm prefix there and keeps the 24-hour clock.
  for (qsizetype j = from; j < pattern.size(); ++j) {
    const QChar c = pattern[j];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'a' || c == u'A') {
      const QStringView rest = pattern.mid(j);
      return StartsWithNoCase(rest, u"am/pm") || StartsWithNoCase(rest, u"a/p") || StartsWithNoCase(rest, u"ampm");
    } else if (c == u'h' || c == u'H') {
      return false;
    }
  }
  return false;
}

class DateFormatter {
 public:
  // DayOfWeek counts 1 = Sunday, so subtracting one indexes the Sunday-first day-name arrays.
  DateFormatter(const FormatSettings& settings, const DateTimeParts& parts, int dayOfWeek)
      : s_(settings), d_(parts.Date), t_(parts.Time), dayIndex_(dayOfWeek - 1) {}

  // False for an unterminated quote.
  bool Append(QStringView pattern, int depth);
  // This moves the text out, so it is meant to be called once.
  QString Take() { return std::move(out_); }

 private:
  // Padding never truncates, so Number(2024, 2) gives "2024"; this is why yy takes Year % 100
  // first.
  void Number(int value, qsizetype minDigits) { out_ += QString::number(value).rightJustified(minDigits, u'0'); }
  bool AppendAmPm(QStringView pattern, qsizetype& i);

  const FormatSettings& s_;
  const DateParts& d_;
  const TimeParts& t_;
  int dayIndex_;
  QString out_;
};

bool DateFormatter::AppendAmPm(QStringView pattern, qsizetype& i) {
  const QStringView rest = pattern.mid(i);
  const bool pm = t_.Hour >= 12;
  if (StartsWithNoCase(rest, u"am/pm")) {
    // Offset 0 picks the "am" half and offset 3 the "pm" half, so "AM/pm" at 15:00 gives "pm".
    out_ += rest.mid(pm ? 3 : 0, 2);  // the pattern's own letters keep their case
    i += 5;
  } else if (StartsWithNoCase(rest, u"a/p")) {
    // In "a/p", index 0 holds the a letter and index 2 the p letter.
    out_ += rest[pm ? 2 : 0];
    i += 3;
  } else if (StartsWithNoCase(rest, u"ampm")) {
    out_ += pm ? s_.TimePMString : s_.TimeAMString;
    i += 4;
  } else {
    // i is left unchanged, so the caller copies just the one letter.
    return false;
  }
  return true;
}

bool DateFormatter::Append(QStringView pattern, int depth) {
  // The settings' own patterns are expanded, but what they refer to in turn
  // is not, so a pattern naming itself cannot recurse.
  if (depth > 1) return true;
  char16_t lastLetter = 0;
  qsizetype i = 0;
  const qsizetype n = pattern.size();
  while (i < n) {
    const QChar c = pattern[i];
    qsizetype run = 1;
    while (i + run < n && pattern[i + run] == c) ++run;
    char16_t token = Upper(c);
    if (IsAsciiLetter(c)) {
      // lastLetter changes only on letters, so in "h:mm" the colon between them does not stop mm
      // from becoming minutes.
      if (token == u'M' && lastLetter == u'H') token = u'N';
      lastLetter = token;
    }
    switch (token) {
      case u'Y':
        if (run <= 2)
          Number(d_.Year % 100, 2);
        else
          Number(d_.Year, 4);
        break;
      case u'M':
        if (run <= 2)
          Number(d_.Month, run);
        else
          out_ += run == 3 ? s_.ShortMonthNames[d_.Month - 1] : s_.LongMonthNames[d_.Month - 1];
        break;
      // Runs of 5 expand the short date pattern, and runs of 6 or more expand the long date
      // pattern.
      case u'D':
        if (run <= 2)
          Number(d_.Day, run);
        else if (run == 3)
          out_ += s_.ShortDayNames[dayIndex_];
        else if (run == 4)
          out_ += s_.LongDayNames[dayIndex_];
        else if (!Append(run == 5 ? s_.ShortDateFormat : s_.LongDateFormat, depth + 1))
          return false;
        break;
      case u'H': {
        int hour = t_.Hour;
        // The look-ahead starts after the whole hour run.
        if (TwelveHourAhead(pattern, i + run)) {
          hour %= 12;
          // On the 12-hour clock, hour 0 becomes 12 and hour 13 becomes 1.
          if (hour == 0) hour = 12;
        }
        Number(hour, std::min<qsizetype>(run, 2));
        break;
      }
      case u'N': Number(t_.Minute, std::min<qsizetype>(run, 2)); break;
      case u'S': Number(t_.Second, std::min<qsizetype>(run, 2)); break;
      // A single z is not padded; zzz pads 7 ms to "007".
      case u'Z': Number(t_.Millisecond, std::min<qsizetype>(run, 3)); break;
      case u'T':
        if (!Append(run == 1 ? s_.ShortTimeFormat : s_.LongTimeFormat, depth + 1)) return false;
        break;
      case u'C':
        if (!Append(s_.ShortDateFormat, depth + 1)) return false;
        // The time is left out only at exact midnight, when every time part is zero.
        if (t_ != TimeParts{}) {
          out_ += u' ';
          if (!Append(s_.LongTimeFormat, depth + 1)) return false;
        }
        break;
      case u'A':
        if (!AppendAmPm(pattern, i)) {
          out_ += c;
          ++i;
        }
        // AppendAmPm, or the fallback just above, has already moved i, so the shared run step is
        // skipped.
        continue;
      // Each separator character is handled alone, so "//" gives two separators.
      case u'/': out_ += s_.DateSeparator; run = 1; break;
      case u':': out_ += s_.TimeSeparator; run = 1; break;
      case u'"':
      case u'\'': {
        // Text ends at the next identical quote, with no escape for it inside.
        const qsizetype close = pattern.indexOf(c, i + 1);
        if (close < 0) return false;
        out_ += pattern.mid(i + 1, close - i - 1);
        i = close + 1;
        continue;
      }
      // Unknown characters are copied one at a time, whatever the run length.
      default: out_ += c; run = 1; break;
    }
    i += run;
  }
  return true;
}

}  // namespace

std::optional<QString> FormatDateTime(const QString& pattern, TDateTime value, const FormatSettings& settings) {
  const auto parts = DecodeDateTime(value);
  if (!parts) return std::nullopt;
  // DayOfWeek uses the same Split as DecodeDateTime, so it has a value whenever parts does.
  DateFormatter formatter(settings, *parts, *DayOfWeek(value));
  if (!formatter.Append(pattern.isEmpty() ? QStringView(u"c") : QStringView(pattern), 0)) return std::nullopt;
  return formatter.Take();
}

std::optional<QString> FormatDateTime(const QString& pattern, TDateTime value) {
  // The temporary shared_ptr keeps the settings alive until the call returns, even if they are
  // replaced meanwhile.
  return FormatDateTime(pattern, value, *CurrentFormatSettings());
}

}  // namespace tavrin
