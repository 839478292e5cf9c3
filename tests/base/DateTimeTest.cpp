/*
 * Tests the calendar value used across the code: a double whose whole part counts days from
 * 1899-12-30 and whose fraction is the time of day, built by EncodeDate and EncodeDateTime and
 * read back by DecodeDate, DecodeTime, DecodeDateTime and DayOfWeek. Each of these returns an
 * optional that is empty when the input lies outside years 1 to 9999 or is not a real calendar
 * moment. The tests pin the strict field checks, exact round trips of every second and every date,
 * millisecond rounding across midnight, and conversion to and from QDateTime in local time.
 */
#include "base/DateTime.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tavrin {
namespace {

// One input to EncodeDateTime and whether it must be accepted; the name feeds SCOPED_TRACE so a
// failing row can be told apart.
struct CalendarCase {
  const char* name;
  int year, month, day, hour, minute, second, ms;
  bool valid;
};

// Leap years follow the Gregorian rule: 2024 and 2000 have 29 February, 2023 and 1900 do not.
// Every field out of its range, and any year outside 1 to 9999, gives an empty result.
TEST(DateTime, EncodeChecksTheCalendarStrictly) {
  const CalendarCase cases[] = {
      {"Feb 29 of a leap year", 2024, 2, 29, 0, 0, 0, 0, true},
      {"Feb 29 of a common year", 2023, 2, 29, 0, 0, 0, 0, false},
      {"Feb 29 of 1900 (century, not leap)", 1900, 2, 29, 0, 0, 0, 0, false},
      {"Feb 29 of 2000 (400-year leap)", 2000, 2, 29, 0, 0, 0, 0, true},
      {"Feb 30", 2024, 2, 30, 0, 0, 0, 0, false},
      {"Apr 31", 2024, 4, 31, 0, 0, 0, 0, false},
      {"Dec 31", 2024, 12, 31, 0, 0, 0, 0, true},
      {"month 13", 2024, 13, 1, 0, 0, 0, 0, false},
      {"month 0", 2024, 0, 1, 0, 0, 0, 0, false},
      {"day 0", 2024, 1, 0, 0, 0, 0, 0, false},
      {"hour 24", 2024, 1, 1, 24, 0, 0, 0, false},
      {"minute 60", 2024, 1, 1, 0, 60, 0, 0, false},
      {"second 60", 2024, 1, 1, 0, 0, 60, 0, false},
      {"millisecond 1000", 2024, 1, 1, 0, 0, 0, 1000, false},
      {"negative hour", 2024, 1, 1, -1, 0, 0, 0, false},
      {"last moment of a day", 2024, 1, 1, 23, 59, 59, 999, true},
      {"year 0", 0, 12, 31, 0, 0, 0, 0, false},
      {"first day of year 1", 1, 1, 1, 0, 0, 0, 0, true},
      {"last day of year 9999", 9999, 12, 31, 23, 59, 59, 999, true},
      {"year 10000", 10000, 1, 1, 0, 0, 0, 0, false},
      {"what a damaged pack decodes to", 2045, 25, 45, 45, 85, 85, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.ms).has_value(), c.valid);
  }
}

// Day 0 is 1899-12-30, so 1899-12-31 is 1 and 1900-01-01 is 2. Each row is checked both ways,
// encoding to the value and decoding back to the parts.
TEST(DateTime, DaysCountFromTheEndOf1899) {
  struct Case {
    int year, month, day;
    double value;
  } const cases[] = {
      {1899, 12, 30, 0},      {1899, 12, 31, 1},   {1900, 1, 1, 2},           {1899, 12, 29, -1},
      {1996, 1, 1, 35065},    {2000, 1, 1, 36526}, {2024, 5, 3, 45415},       {1, 1, 1, -693593},
      {9999, 12, 31, 2958465}, {1600, 3, 1, -109511},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.value);
    EXPECT_EQ(DecodeDate(c.value), (DateParts{c.year, c.month, c.day}));
  }
}

// The whole part picks the day and the fraction's size picks the time, so for a negative day the
// time is counted away from zero.
TEST(DateTime, NegativeValuesCountTheTimeForwardFromMidnight) {
  // -1.25: the date part -1 is 1899-12-29, the fraction .25 is 06:00.
  EXPECT_EQ(DecodeDateTime(-1.25), (DateTimeParts{{1899, 12, 29}, {6, 0, 0, 0}}));
  // Day -1 at 06:00 is -1 - 0.25, not -1 + 0.25.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0), -1.25);
  // 2.75 is 1900-01-01 18:00, the same fraction the other way round.
  EXPECT_EQ(DecodeDateTime(2.75), (DateTimeParts{{1900, 1, 1}, {18, 0, 0, 0}}));
  // Within the first day before the epoch the date part is still 0.
  EXPECT_EQ(DecodeDateTime(-0.5), (DateTimeParts{{1899, 12, 30}, {12, 0, 0, 0}}));
}

// Checks all 86400 seconds on two days; encoding adds inexact fractions of a day, so decoding has
// to round to the nearest millisecond to get each second back.
TEST(DateTime, EverySecondOfADayRoundTripsExactly) {
  // Sums of fractions of a day are inexact; decoding must still give back the
  // second they were made from, never 10:20:29.999.
  for (const int day : {2024, 1899}) {
    for (int second = 0; second < 86400; ++second) {
      const int h = second / 3600, n = second / 60 % 60, s = second % 60;
      // The loop variable holds a year: 2024 encodes 2024-05-03, and 1899 encodes 1899-12-01, a
      // day before day 0, so its values are negative.
      const auto value = EncodeDateTime(day, day == 1899 ? 12 : 5, day == 1899 ? 1 : 3, h, n, s);
      ASSERT_TRUE(value);
      const auto parts = DecodeDateTime(*value);
      ASSERT_TRUE(parts);
      ASSERT_EQ(parts->Time, (TimeParts{h, n, s, 0})) << *value;
    }
  }
}

// Every seventh year from 1 to 9999 with every valid day of each month, all at 13:14:15.016.
TEST(DateTime, EveryDateRoundTrips) {
  int checked = 0;
  for (int year = 1; year <= 9999; year += 7) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(year, month); ++day) {
        const auto value = EncodeDateTime(year, month, day, 13, 14, 15, 16);
        ASSERT_TRUE(value);
        ASSERT_EQ(DecodeDateTime(*value), (DateTimeParts{{year, month, day}, {13, 14, 15, 16}})) << *value;
        ++checked;
      }
    }
  }
  // About 1429 years of about 365 days give roughly 521000 dates, so this guards against the loops
  // running far less than intended.
  EXPECT_GT(checked, 500000);
}

// Decoding rounds to the nearest millisecond: 0.4 ms before midnight rounds up to 1.0, which is
// 1899-12-31 00:00.
TEST(DateTime, MillisecondRoundingCarriesIntoTheNextDay) {
  // Half a millisecond before midnight rounds up to the next day.
  EXPECT_EQ(DecodeDateTime(1.0 - 0.4 / kMsPerDay), (DateTimeParts{{1899, 12, 31}, {0, 0, 0, 0}}));
  // 0.6 ms before midnight is 23:59:59.9994, which rounds down to .999 and stays on day 0.
  EXPECT_EQ(DecodeDateTime(1.0 - 0.6 / kMsPerDay), (DateTimeParts{{1899, 12, 30}, {23, 59, 59, 999}}));
}

// -693594 is one day before 0001-01-01 and 2958466 one day after 9999-12-31; these, the
// infinities, NaN and huge magnitudes are refused by all four decoders.
TEST(DateTime, DecodeRefusesValuesOutsideTheCalendar) {
  const double cases[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          -693594,  // 0000-12-31
                          2958466,  // 10000-01-01
                          1e300,
                          -1e300};
  for (const double value : cases) {
    SCOPED_TRACE(value);
    EXPECT_FALSE(DecodeDateTime(value));
    EXPECT_FALSE(DecodeDate(value));
    EXPECT_FALSE(DecodeTime(value));
    EXPECT_FALSE(DayOfWeek(value));
  }
  // 0.9999 of a day is 86391.36 seconds, which is still inside the last valid day.
  EXPECT_TRUE(DecodeDateTime(2958465.9999));  // 9999-12-31 23:59:51
}

// Days are numbered 1 for Sunday through 7 for Saturday, using the date part, so -1.25 counts as
// day -1.
TEST(DateTime, DayOfWeekCountsFromSunday) {
  EXPECT_EQ(DayOfWeek(0), 7);                       // 1899-12-30 was a Saturday
  EXPECT_EQ(DayOfWeek(*EncodeDate(2024, 5, 3)), 6);  // a Friday
  EXPECT_EQ(DayOfWeek(*EncodeDate(2024, 5, 5)), 1);  // a Sunday
  EXPECT_EQ(DayOfWeek(*EncodeDate(1, 1, 1)), 2);     // a Monday
  EXPECT_EQ(DayOfWeek(-1.25), 6);                   // 1899-12-29, a Friday
}

// A QDateTime given in UTC is converted to local wall-clock time, so it gives the same value as
// its local equivalent. An invalid QDateTime and year 10000 give empty results, and NaN converts
// to an invalid QDateTime.
TEST(DateTime, QDateTimeConvertsInLocalTime) {
  const QDateTime local(QDate(2024, 5, 3), QTime(10, 20, 30, 250), Qt::LocalTime);
  const double expected = *EncodeDateTime(2024, 5, 3, 10, 20, 30, 250);
  EXPECT_EQ(FromQDateTime(local), expected);
  EXPECT_EQ(ToQDateTime(expected), local);
  // A time given in UTC is read as the local time it stands for.
  const QDateTime utc = local.toUTC();
  EXPECT_EQ(FromQDateTime(utc), expected);

  EXPECT_FALSE(FromQDateTime(QDateTime()));
  EXPECT_FALSE(FromQDateTime(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::LocalTime)));
  EXPECT_FALSE(ToQDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
}

// Now() is bracketed by two local clock readings; equality is allowed because the clock may not
// tick between the calls.
TEST(DateTime, NowIsTheLocalTime) {
  const auto before = FromQDateTime(QDateTime::currentDateTime());
  const double now = Now();
  const auto after = FromQDateTime(QDateTime::currentDateTime());
  EXPECT_LE(*before, now);
  EXPECT_LE(now, *after);
}

}  // namespace
}  // namespace tavrin
