#include "base/DateTime.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tavrin {
namespace {

constexpr std::int64_t kMsPerDayInt = 86400000;
constexpr int kDaysPer400Years = 146097;
constexpr int kDaysPer100Years = 36524;
constexpr int kDaysPer4Years = 1461;
// Day numbers count 0001-01-01 as day 1 (proleptic Gregorian calendar).
constexpr int kEpochDayNumber = 693594;     // 1899-12-30
constexpr int kLastDayNumber = 3652059;     // 9999-12-31

// Day number of the first day of `year`, minus one.
int DaysBeforeYear(int year) {
  const int y = year - 1;
  return 365 * y + y / 4 - y / 100 + y / 400;
}

int DaysBeforeMonth(int year, int month) {
  static constexpr int kCumulative[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  return kCumulative[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0);
}

DateParts FromDayNumber(int dayNumber) {
  int n = dayNumber - 1;  // days after 0001-01-01
  const int cycles400 = n / kDaysPer400Years;
  n %= kDaysPer400Years;
  // The last day of a 400-year cycle would otherwise count as a fifth century.
  const int centuries = std::min(n / kDaysPer100Years, 3);
  n -= centuries * kDaysPer100Years;
  const int cycles4 = n / kDaysPer4Years;
  n %= kDaysPer4Years;
  // Likewise the leap day at the end of a 4-year cycle.
  const int years = std::min(n / 365, 3);
  n -= years * 365;

  DateParts d;
  d.Year = 400 * cycles400 + 100 * centuries + 4 * cycles4 + years + 1;
  d.Month = 1;
  while (d.Month < 12 && n >= DaysBeforeMonth(d.Year, d.Month + 1)) ++d.Month;
  d.Day = n - DaysBeforeMonth(d.Year, d.Month) + 1;
  return d;
}

struct SplitValue {
  int dayNumber;    // day number of the date part
  std::int64_t ms;  // milliseconds after midnight
};

std::optional<SplitValue> Split(TDateTime value) {
  // Checked before the multiplication so that huge values cannot overflow it.
  if (!std::isfinite(value) || std::fabs(value) > double(kLastDayNumber)) return std::nullopt;
  const auto total = std::int64_t(std::llround(value * kMsPerDay));
  // The date part truncates towards zero and the time counts forward from
  // midnight on either side of the epoch.
  const std::int64_t days = total / kMsPerDayInt;
  const std::int64_t dayNumber = days + kEpochDayNumber;
  if (dayNumber < 1 || dayNumber > kLastDayNumber) return std::nullopt;
  return SplitValue{int(dayNumber), (total < 0 ? -total : total) % kMsPerDayInt};
}

TimeParts FromMs(std::int64_t ms) {
  TimeParts t;
  t.Millisecond = int(ms % 1000);
  ms /= 1000;
  t.Second = int(ms % 60);
  ms /= 60;
  t.Minute = int(ms % 60);
  t.Hour = int(ms / 60);
  return t;
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

std::optional<TDateTime> EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  const int dayNumber = DaysBeforeYear(year) + DaysBeforeMonth(year, month) + day;
  return TDateTime(dayNumber - kEpochDayNumber);
}

std::optional<TDateTime> EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return std::nullopt;
  const std::int64_t ms = ((std::int64_t(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
  return double(ms) / kMsPerDay;
}

std::optional<TDateTime> EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                                        int millisecond) {
  const auto date = EncodeDate(year, month, day);
  const auto time = EncodeTime(hour, minute, second, millisecond);
  if (!date || !time) return std::nullopt;
  // Before the epoch the time is subtracted so that it still counts forward
  // from midnight when decoded.
  return *date < 0 ? *date - *time : *date + *time;
}

std::optional<DateTimeParts> DecodeDateTime(TDateTime value) {
  const auto split = Split(value);
  if (!split) return std::nullopt;
  return DateTimeParts{FromDayNumber(split->dayNumber), FromMs(split->ms)};
}

std::optional<DateParts> DecodeDate(TDateTime value) {
  const auto split = Split(value);
  if (!split) return std::nullopt;
  return FromDayNumber(split->dayNumber);
}

std::optional<TimeParts> DecodeTime(TDateTime value) {
  const auto split = Split(value);
  if (!split) return std::nullopt;
  return FromMs(split->ms);
}

std::optional<int> DayOfWeek(TDateTime value) {
  const auto split = Split(value);
  if (!split) return std::nullopt;
  // Day 1, 0001-01-01, was a Monday.
  return split->dayNumber % 7 + 1;
}

TDateTime Now() { return *FromQDateTime(QDateTime::currentDateTime()); }

std::optional<TDateTime> FromQDateTime(const QDateTime& dateTime) {
  if (!dateTime.isValid()) return std::nullopt;
  const QDateTime local = dateTime.toLocalTime();
  const QDate d = local.date();
  const QTime t = local.time();
  return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

QDateTime ToQDateTime(TDateTime value) {
  const auto parts = DecodeDateTime(value);
  if (!parts) return {};
  const DateParts& d = parts->Date;
  const TimeParts& t = parts->Time;
  return QDateTime(QDate(d.Year, d.Month, d.Day), QTime(t.Hour, t.Minute, t.Second, t.Millisecond),
                   Qt::LocalTime);
}

}  // namespace tavrin
