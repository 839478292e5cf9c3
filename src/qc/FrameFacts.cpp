/*
 * Converts recording dates to and from a count of seconds since 0001-01-01 00:00:00, and gathers a
 * DV frame's pack facts into one record. DateSeconds checks a date's ranges, then DaysFromCivil
 * counts its days. DateFromSeconds runs the same arithmetic backwards. ReadFrameFacts picks the
 * system from the frame size, then stores each pack reader's result, keeping the date only when
 * DateSeconds accepts it.
 */
#include "qc/FrameFacts.h"

namespace tavrin::qc {
namespace {

bool IsLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(std::int64_t year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 0001-01-01 in the proleptic Gregorian calendar; the year is
// shifted to start in March so that the leap day falls at its end.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2;
  // Division truncates toward zero, so this needs year >= 0. DateSeconds ensures that by rejecting
  // years below 1, which still leaves year 0 after the shift above.
  const std::int64_t era = year / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 306 days from 0000-03-01 to 0001-01-01.
  return era * 146097 + dayOfEra - 306;
}

}  // namespace

TDatecodeFields DateFromSeconds(std::int64_t seconds) {
  // The inverse of DaysFromCivil, from a March-based year.
  const std::int64_t days = seconds / 86400 + 306;
  const std::int64_t secondOfDay = seconds % 86400;
  const std::int64_t era = days / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Example: 90061 seconds gives day 306 + 1 = 307 and 3661 seconds of day. Then yearOfEra is 0
  // and mp = 1537 / 153 = 10, so month 1 of year 0 + 1 and day 307 - 306 + 1 = 2. The result is
  // 0001-01-02 01:01:01.
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const int month = int(mp < 10 ? mp + 3 : mp - 9);
  TDatecodeFields d;
  d.Year = std::int32_t(yearOfEra + era * 400 + (month <= 2));
  d.Month = std::uint8_t(month);
  d.Day = std::uint8_t(dayOfYear - (153 * mp + 2) / 5 + 1);
  d.Hour = std::uint8_t(secondOfDay / 3600);
  d.Minute = std::uint8_t(secondOfDay / 60 % 60);
  d.Second = std::uint8_t(secondOfDay % 60);
  return d;
}

std::optional<std::int64_t> DateSeconds(const TDatecodeFields& d) {
  // The checks run left to right, so DaysInMonth only sees a month already known to be 1 to 12,
  // and a valid index into its table.
  if (d.Year < 1 || d.Year > 9999 || d.Month < 1 || d.Month > 12 || d.Day < 1 || d.Day > DaysInMonth(d.Year, d.Month) ||
      d.Hour > 23 || d.Minute > 59 || d.Second > 59)
    return std::nullopt;
  return DaysFromCivil(d.Year, d.Month, d.Day) * 86400 + d.Hour * 3600 + d.Minute * 60 + d.Second;
}

int TimecodeFramesPerSecond(DvSystem system) { return system == DvSystem::System525_60 ? 30 : 25; }

bool ReadFrameFacts(std::span<const std::uint8_t> frame, DvFrameFacts& facts) {
  const std::optional<DvSystem> system = DvSystemForFrameSize(frame.size());
  if (!system) return false;
  facts.system = *system;
  facts.timecode = ReadTimecode(frame);
  facts.date = ReadDatecode(frame);
  facts.dateSeconds = facts.date ? DateSeconds(*facts.date) : std::nullopt;
  // Clearing the date keeps date and dateSeconds set or empty together, so a day the calendar
  // lacks counts as a missing pack.
  if (!facts.dateSeconds) facts.date.reset();
  facts.audio = ReadAudioInfo(frame);
  facts.wide = ReadWideScreen(frame);
  facts.recordingStart = ReadRecordingStart(frame);
  return true;
}

}  // namespace tavrin::qc
