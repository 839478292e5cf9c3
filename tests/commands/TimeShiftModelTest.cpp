// The time-shift dialog's logic: the text of a difference, and what the
// controls show and give as the user changes them.
#include "commands/TimeShiftModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tavrin::commands {
namespace {

constexpr double kHour = 1.0 / 24;
constexpr double kMinute = 1.0 / 1440;
constexpr double kSecond = 1.0 / 86400;

TEST(FormatTimeShift, TextAndRoundedValue) {
  struct Case {
    const char* name;
    double days;
    const char* text;
    double rounded;
  };
  const Case cases[] = {
      {"zero", 0, "0 hours", 0},
      {"two hours", 2 * kHour, "2 hours", 2 * kHour},
      {"minus two hours", -2 * kHour, "-2 hours", -2 * kHour},
      {"an hour and a half", kHour + 30 * kMinute, "0 days 01h 30m 00s", kHour + 30 * kMinute},
      {"one day", 1, "1 days 00h 00m 00s", 1},
      {"minus an hour and a half", -(kHour + 30 * kMinute), "0 days -01h -30m 00s", -(kHour + 30 * kMinute)},
      {"days to seconds", 2 + 3 * kHour + 4 * kMinute + 5 * kSecond, "2 days 03h 04m 05s",
       2 + 3 * kHour + 4 * kMinute + 5 * kSecond},
      {"under half a second", 0.4 * kSecond, "0 hours", 0},
      {"a second and a half rounds to even", 1.5 * kSecond, "0 days 00h 00m 02s", 2 * kSecond},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), "0 hours", 0},
  };
  for (const Case& c : cases) {
    double value = c.days;
    EXPECT_EQ(FormatTimeShift(value).toStdString(), c.text) << c.name;
    EXPECT_NEAR(value, c.rounded, 1e-12) << c.name;
  }
}

TDateTime At(int year, int month, int day, int hour, int minute, int second = 0) {
  return *EncodeDateTime(year, month, day, hour, minute, second);
}

// A dialog whose player records every display shift it is told to show.
struct Dialog {
  Dialog() {
    model.DisplayShiftChanged = [this](double shift) { shown.push_back(shift); };
  }
  void ExpectTime(int hour, int minute, int second, const char* name) const {
    EXPECT_EQ(model.FieldHour(), hour) << name;
    EXPECT_EQ(model.FieldMinute(), minute) << name;
    EXPECT_EQ(model.FieldSecond(), second) << name;
  }
  TimeShiftModel model;
  std::vector<double> shown;
};

TEST(TimeShiftModel, BaseIsTheFileDatecodeOrNow) {
  const TDateTime now = At(2026, 1, 2, 3, 4);
  EXPECT_EQ(TimeShiftBase(At(2005, 6, 14, 10, 0), now), At(2005, 6, 14, 10, 0));
  EXPECT_EQ(TimeShiftBase(0, now), now);
  EXPECT_EQ(TimeShiftBase(-1, now), now);
}

TEST(TimeShiftModel, SimpleModeShiftsByWholeHoursLiveAndConfirms) {
  Dialog d;
  d.model.Open(At(2005, 6, 14, 10, 0), 0);
  EXPECT_EQ(d.model.ResultText().toStdString(), "0 hours");
  d.model.SetHours(3);
  EXPECT_EQ(d.model.ResultText().toStdString(), "3 hours");
  d.ExpectTime(13, 0, 0, "three hours on");
  EXPECT_EQ(d.model.Date(), *EncodeDate(2005, 6, 14));
  ASSERT_FALSE(d.shown.empty());
  EXPECT_NEAR(d.shown.back(), 3 * kHour, 1e-12);  // the player follows at once
  d.model.Ok();
  EXPECT_TRUE(d.model.Confirmed());
  EXPECT_NEAR(d.model.TimeShift(), 3 * kHour, 1e-12);
  EXPECT_NEAR(d.model.ConfirmedShift(), 3 * kHour, 1e-12);
}

// Cancel goes back to the shift last confirmed in any showing, 0 before any.
TEST(TimeShiftModel, CancelRestoresTheLastConfirmedShift) {
  Dialog d;
  d.model.Open(At(2005, 6, 14, 10, 0), 0);
  d.model.SetHours(5);
  d.model.Cancel();
  EXPECT_FALSE(d.model.Confirmed());
  EXPECT_EQ(d.model.TimeShift(), 0);
  EXPECT_EQ(d.shown.back(), 0);

  d.model.Open(At(2005, 6, 14, 10, 0), 0);
  d.model.SetHours(-2);
  d.model.Ok();
  d.model.Open(At(2010, 1, 1, 8, 0), 0);  // another file
  d.model.SetHours(7);
  d.model.Cancel();
  EXPECT_NEAR(d.model.TimeShift(), -2 * kHour, 1e-12);
  EXPECT_NEAR(d.shown.back(), -2 * kHour, 1e-12);
}

// How a file's own display shift shows in each mode, "Reset to 0", and the
// shift made in full in advanced mode.
TEST(TimeShiftModel, OpeningResettingAndAdvancedMode) {
  struct Case {
    const char* name;
    bool advanced;
    TDateTime base;
    double displayShift;
    int newDay;  // 0: keep the date field
    int newHour;  // -1: keep the time fields
    bool reset;
    const char* text;
    int hours;
  };
  const Case cases[] = {
      {"simple mode drops the days", false, At(2005, 6, 14, 10, 0), 2 + 3 * kHour, 0, -1, false, "3 hours", 3},
      {"advanced mode keeps them", true, At(2005, 6, 14, 10, 0), 2 + 3 * kHour, 0, -1, false,
       "2 days 03h 00m 00s", 3},
      {"a new date and time", true, At(2005, 6, 1, 10, 0), 0, 3, 12, false, "2 days 02h 00m 00s", 2},
      {"reset in simple mode", false, At(2005, 6, 14, 10, 0), 4 * kHour, 0, -1, true, "0 hours", 0},
      {"reset in advanced mode", true, At(2005, 6, 1, 10, 0), 1.5, 0, -1, true, "0 hours", 0},
  };
  for (const Case& c : cases) {
    Dialog d;
    d.model.SetAdvanced(c.advanced);
    EXPECT_EQ(d.model.NewDateGroupVisible(), c.advanced) << c.name;
    EXPECT_EQ(d.model.HoursPanelVisible(), !c.advanced) << c.name;
    d.model.Open(c.base, c.displayShift);
    if (c.newDay) d.model.SetDate(*EncodeDate(2005, 6, c.newDay));
    if (c.newHour >= 0) d.model.SetFieldHour(c.newHour);
    if (c.reset) d.model.ResetToZero();
    EXPECT_EQ(d.model.ResultText().toStdString(), c.text) << c.name;
    EXPECT_EQ(d.model.Hours(), c.hours) << c.name;
    double expected = d.model.TimeShift();
    FormatTimeShift(expected);
    EXPECT_EQ(d.model.TimeShift(), expected) << c.name << ": the shift is whole seconds";
    EXPECT_NEAR(d.model.FixedTime(), c.base + d.model.TimeShift(), 1e-9) << c.name;
    if (c.reset) {
      d.ExpectTime(10, 0, 0, c.name);
      EXPECT_EQ(d.model.Date(), std::trunc(c.base)) << c.name;
    }
  }
}

// Without a datecode the base is now, with its fraction of a second; the
// fields show the nearest second, so opening changes nothing.
TEST(TimeShiftModel, BaseWithAFractionOfASecondOpensWithNoShift) {
  for (const int ms : {0, 300, 500, 700, 999}) {
    for (const bool advanced : {false, true}) {
      Dialog d;
      d.model.SetAdvanced(advanced);
      const TDateTime now = *EncodeDateTime(2026, 12, 31, 23, 59, 59, ms);
      d.model.Open(now, 0);
      EXPECT_EQ(d.model.ResultText().toStdString(), "0 hours") << ms << " advanced " << advanced;
      EXPECT_EQ(d.model.TimeShift(), 0) << ms << " advanced " << advanced;
      EXPECT_EQ(d.model.Hours(), 0) << ms << " advanced " << advanced;
      d.model.SetFieldMinute(d.model.FieldMinute());  // the user touches a field without changing it
      EXPECT_EQ(d.model.TimeShift(), 0) << ms << " advanced " << advanced;
    }
  }
}

// A whole number of hours crossing midnight stays what was chosen, both
// ways, instead of turning into the hour difference on the clock.
TEST(TimeShiftModel, SimpleModeAcrossMidnightKeepsTheChosenHours) {
  struct Case {
    const char* name;
    TDateTime base;
    int hours;
    TDateTime fixed;
  };
  const Case cases[] = {
      {"forward", At(2005, 6, 14, 23, 30), 1, At(2005, 6, 15, 0, 30)},
      {"backward", At(2005, 6, 14, 0, 30), -1, At(2005, 6, 13, 23, 30)},
      {"most of a day", At(2005, 6, 14, 12, 0), 23, At(2005, 6, 15, 11, 0)},
  };
  for (const Case& c : cases) {
    Dialog d;
    d.model.Open(c.base, 0);
    d.model.SetHours(c.hours);
    EXPECT_EQ(d.model.Hours(), c.hours) << c.name;
    EXPECT_NEAR(d.model.TimeShift(), c.hours * kHour, 1e-12) << c.name;
    EXPECT_NEAR(d.model.FixedTime(), c.fixed, 1e-9) << c.name;
    d.model.SetHours(d.model.Hours());  // the refilled field read back changes nothing
    EXPECT_NEAR(d.model.TimeShift(), c.hours * kHour, 1e-12) << c.name;
  }
}

TEST(TimeShiftModel, SpinEditsKeepToTheirRanges) {
  Dialog d;
  d.model.Open(At(2005, 6, 14, 10, 0), 0);
  d.model.SetHours(40);
  EXPECT_EQ(d.model.Hours(), 23);
  d.model.SetHours(-40);
  EXPECT_EQ(d.model.Hours(), -23);
  d.model.SetAdvanced(true);
  d.model.SetFieldMinute(75);
  d.model.SetFieldSecond(-3);
  d.ExpectTime(10 - 23 + 24, 59, 0, "clamped");
}

}  // namespace
}  // namespace tavrin::commands
