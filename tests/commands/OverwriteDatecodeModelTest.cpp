// The datecode-overwrite dialog's logic.
#include "commands/OverwriteDatecodeModel.h"

#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

TEST(OverwriteDatecodeModel, ConfirmedValueFollowsTheFields) {
  // The 456 milliseconds have no field of their own, so they survive only while no field is set.
  const TDateTime opened = *EncodeDateTime(2005, 6, 14, 10, 20, 30, 456);
  struct Case {
    const char* name;
    int day;  // 0: keep
    int hour, minute, second;  // -1: keep
    bool ok;
    TDateTime start;
  };
  // Clamping takes hour 30 to 23, minute 75 to 59 and second -4 to 0. A cancelled model still
  // reports the edited start, with only Confirmed false.
  const Case cases[] = {
      {"unchanged, milliseconds kept", 0, -1, -1, -1, true, opened},
      {"new hour drops the milliseconds", 0, 11, -1, -1, true, *EncodeDateTime(2005, 6, 14, 11, 20, 30)},
      {"new date and time", 1, 0, 0, 5, true, *EncodeDateTime(2005, 6, 1, 0, 0, 5)},
      {"out of range fields are clamped", 0, 30, 75, -4, true, *EncodeDateTime(2005, 6, 14, 23, 59, 0)},
      {"cancelled", 0, 9, -1, -1, false, *EncodeDateTime(2005, 6, 14, 9, 20, 30)},
  };
  for (const Case& c : cases) {
    OverwriteDatecodeModel model;
    model.Open(opened);
    // Open splits the value into a date and three whole fields, dropping the milliseconds from
    // them.
    EXPECT_EQ(model.Date(), *EncodeDate(2005, 6, 14)) << c.name;
    EXPECT_EQ(model.Hour(), 10) << c.name;
    EXPECT_EQ(model.Minute(), 20) << c.name;
    EXPECT_EQ(model.Second(), 30) << c.name;
    if (c.day) model.SetDate(*EncodeDate(2005, 6, c.day));
    if (c.hour != -1) model.SetHour(c.hour);
    if (c.minute != -1) model.SetMinute(c.minute);
    if (c.second != -1) model.SetSecond(c.second);
    c.ok ? model.Ok() : model.Cancel();
    EXPECT_EQ(model.Confirmed(), c.ok) << c.name;
    // A near match, since a day fraction of 1e-9 is about 86 microseconds, far below the 456 ms
    // kept or dropped.
    EXPECT_NEAR(model.StartTime(), c.start, 1e-9) << c.name;
  }
}

}  // namespace
}  // namespace tavrin::commands
