#pragma once
#include <optional>

class QDateTime;

// The date-time value used for datecodes, file times and display shifts: a
// double counting days since 1899-12-30, the time of day as the fraction.
//
// Values before 1899-12-30 are negative, and their fraction still counts the
// time forward from midnight: -1.25 is 1899-12-29 06:00, not 1899-12-28
// 18:00. Decoding rounds to the millisecond first, so a value computed as a
// sum of fractions still gives the second it was made from.
namespace tavrin {

using TDateTime = double;

inline constexpr double kMsPerDay = 86400000.0;

struct DateParts {
  int Year = 0;
  int Month = 0;  // 1..12
  int Day = 0;    // 1..31
  friend bool operator==(const DateParts&, const DateParts&) = default;
};

struct TimeParts {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
  friend bool operator==(const TimeParts&, const TimeParts&) = default;
};

struct DateTimeParts {
  DateParts Date;
  TimeParts Time;
  friend bool operator==(const DateTimeParts&, const DateTimeParts&) = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12

// Strict calendar check: year 1..9999, the real length of the month, hour < 24,
// minute < 60, second < 60, millisecond < 1000. Nothing for an impossible date.
std::optional<TDateTime> EncodeDate(int year, int month, int day);
std::optional<TDateTime> EncodeTime(int hour, int minute, int second, int millisecond = 0);
std::optional<TDateTime> EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                                        int millisecond = 0);

// Nothing for a value that is not finite or lies outside the years 1..9999.
std::optional<DateTimeParts> DecodeDateTime(TDateTime value);
std::optional<DateParts> DecodeDate(TDateTime value);
std::optional<TimeParts> DecodeTime(TDateTime value);

// 1 = Sunday ... 7 = Saturday; nothing for a value DecodeDate refuses.
std::optional<int> DayOfWeek(TDateTime value);

// The local date and time now, to the millisecond.
TDateTime Now();

// Local time both ways. A QDateTime that is invalid or outside the years
// 1..9999 gives nothing; a value DecodeDateTime refuses gives an invalid
// QDateTime.
std::optional<TDateTime> FromQDateTime(const QDateTime& dateTime);
QDateTime ToQDateTime(TDateTime value);

}  // namespace tavrin
