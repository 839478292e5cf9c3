// The continuity rules and the capture check over streams of frame records,
// without files: which timecode and date steps are findings, and that the
// roll-overs of a real tape are not.
#include "qc/CaptureCheck.h"
#include "qc/Continuity.h"
#include "qc/FrameFacts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin::qc {
namespace {

TTimecodeFields Tc(int h, int m, int s, int f) {
  return {std::uint8_t(h), std::uint8_t(m), std::uint8_t(s), std::uint8_t(f)};
}

std::int64_t Seconds(int y, int mo, int d, int h, int mi, int s) {
  const auto v = DateSeconds({y, std::uint8_t(mo), std::uint8_t(d), std::uint8_t(h), std::uint8_t(mi), std::uint8_t(s)});
  EXPECT_TRUE(v.has_value());
  return v.value_or(0);
}

TEST(Continuity, JudgesTimecodeSteps) {
  struct Case {
    const char* what;
    TTimecodeFields earlier, current;
    std::int64_t gap;
    int fps;
    bool dateContinuous;
    TimecodeStep step;
    std::int64_t dropped;
  };
  const Case cases[] = {
      {"next frame", Tc(0, 0, 1, 3), Tc(0, 0, 1, 4), 1, 25, true, TimecodeStep::Continuous, 0},
      {"second turns", Tc(0, 0, 1, 24), Tc(0, 0, 2, 0), 1, 25, true, TimecodeStep::Continuous, 0},
      {"hour turns", Tc(9, 59, 59, 24), Tc(10, 0, 0, 0), 1, 25, true, TimecodeStep::Continuous, 0},
      {"midnight is no reset", Tc(23, 59, 59, 24), Tc(0, 0, 0, 0), 1, 25, true, TimecodeStep::Continuous, 0},
      {"NTSC midnight", Tc(23, 59, 59, 29), Tc(0, 0, 0, 0), 1, 30, true, TimecodeStep::Continuous, 0},
      {"drop-frame minute", Tc(0, 0, 59, 29), Tc(0, 1, 0, 2), 1, 30, true, TimecodeStep::Continuous, 0},
      {"non-drop minute", Tc(0, 0, 59, 29), Tc(0, 1, 0, 0), 1, 30, true, TimecodeStep::Continuous, 0},
      {"tenth minute keeps 00", Tc(0, 9, 59, 29), Tc(0, 10, 0, 0), 1, 30, true, TimecodeStep::Continuous, 0},
      {"two frames lost to a missing pack", Tc(0, 0, 1, 3), Tc(0, 0, 1, 6), 3, 25, true, TimecodeStep::Continuous, 0},
      {"same again", Tc(0, 0, 1, 3), Tc(0, 0, 1, 3), 1, 25, true, TimecodeStep::Repeated, 0},
      {"one lost", Tc(0, 0, 1, 3), Tc(0, 0, 1, 5), 1, 25, true, TimecodeStep::Dropped, 1},
      {"a second ahead", Tc(0, 0, 1, 3), Tc(0, 0, 2, 3), 1, 25, true, TimecodeStep::Dropped, 24},
      {"across a drop-frame minute", Tc(0, 0, 59, 28), Tc(0, 1, 0, 3), 1, 30, true, TimecodeStep::Dropped, 2},
      {"past a second", Tc(0, 0, 1, 3), Tc(0, 0, 2, 4), 1, 25, true, TimecodeStep::Break, 0},
      {"ahead while the date jumps", Tc(0, 0, 1, 3), Tc(0, 0, 1, 6), 1, 25, false, TimecodeStep::Break, 0},
      {"back to zero", Tc(0, 12, 13, 14), Tc(0, 0, 0, 0), 1, 25, true, TimecodeStep::Reset, 0},
      {"backwards", Tc(0, 12, 13, 14), Tc(0, 12, 13, 10), 1, 25, true, TimecodeStep::Break, 0},
      {"damaged field", Tc(0, 0, 1, 3), Tc(0, 0, 1, 45), 1, 25, true, TimecodeStep::Break, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TimecodeJudgement j = JudgeTimecode(c.earlier, c.current, c.gap, c.fps, c.dateContinuous);
    EXPECT_EQ(j.step, c.step);
    EXPECT_EQ(j.dropped, c.dropped);
  }
}

TEST(Continuity, JudgesDateSteps) {
  const std::int64_t newYearsEve = Seconds(2004, 12, 31, 23, 59, 59);
  EXPECT_EQ(JudgeDate(newYearsEve, Seconds(2005, 1, 1, 0, 0, 0), 1, 25), DateStep::Continuous);
  EXPECT_EQ(JudgeDate(newYearsEve, newYearsEve, 1, 25), DateStep::Continuous);
  EXPECT_EQ(JudgeDate(newYearsEve, newYearsEve - 1, 1, 25), DateStep::Back);
  EXPECT_EQ(JudgeDate(newYearsEve, newYearsEve + 2, 1, 25), DateStep::Jump);
  // Frames without a date in between: 26 frames may span two second turns.
  EXPECT_EQ(JudgeDate(newYearsEve, newYearsEve + 2, 26, 25), DateStep::Continuous);
  // The leap day, and the day after it.
  EXPECT_EQ(Seconds(2004, 3, 1, 0, 0, 0) - Seconds(2004, 2, 28, 23, 59, 59), 86401);
  EXPECT_FALSE(DateSeconds({2005, 2, 29, 0, 0, 0}).has_value());
  EXPECT_FALSE(DateSeconds({2005, 13, 1, 0, 0, 0}).has_value());
  EXPECT_FALSE(DateSeconds({2005, 1, 1, 24, 0, 0}).has_value());
  for (const std::int64_t s : {Seconds(1999, 12, 31, 23, 59, 59), Seconds(2000, 2, 29, 12, 30, 1),
                               Seconds(2089, 3, 1, 0, 0, 0), Seconds(1990, 1, 1, 0, 0, 0)})
    EXPECT_EQ(DateSeconds(DateFromSeconds(s)), s);
}

// The next label of drop-frame counting, stepped label by label: frames 00
// and 01 are left out at the start of every minute but each tenth.
TTimecodeFields NextDropFrameLabel(TTimecodeFields t) {
  if (++t.Frames < 30) return t;
  t.Frames = 0;
  if (++t.Seconds == 60) {
    t.Seconds = 0;
    if (++t.Minutes == 60) {
      t.Minutes = 0;
      if (++t.Hours == 24) t.Hours = 0;
    }
    if (t.Minutes % 10 != 0) t.Frames = 2;
  }
  return t;
}

DvFrameFacts Frame(DvSystem system, TTimecodeFields timecode, std::int64_t dateSeconds) {
  DvFrameFacts f;
  f.system = system;
  f.timecode = timecode;
  f.dateSeconds = dateSeconds;
  f.date = DateFromSeconds(dateSeconds);
  f.audio = TDvAudioInfo{48000, 16, 2};
  f.wide = false;
  return f;
}

std::string Names(const CaptureChecker& checker) {
  std::string names;
  for (const CaptureEvent& e : checker.Events())
    names += std::to_string(e.frame) + " " + CaptureEventName(e.type) + " " + std::to_string(e.count) + "\n";
  return names;
}

// Ten minutes of 525/60 across a new year and the timecode's midnight, in
// drop-frame timecode, with the date turning on the frame the true frame
// rate puts each second on: nothing to report.
TEST(CaptureCheck, TenNtscMinutesAcrossANewYearAreClean) {
  CaptureChecker checker;
  const std::int64_t start = Seconds(2025, 12, 31, 23, 55, 0);
  TTimecodeFields tc = Tc(23, 55, 0, 0);
  constexpr std::int64_t kFrames = 17982;  // ten minutes at 30000/1001
  for (std::int64_t n = 0; n < kFrames; ++n) {
    checker.Add(Frame(DvSystem::System525_60, tc, start + n * 1001 / 30000));
    tc = NextDropFrameLabel(tc);
  }
  checker.Finish();
  EXPECT_EQ(checker.Frames(), kFrames);
  EXPECT_EQ(Names(checker), "");
  // Eight minutes of the ten skip two labels each.
  EXPECT_EQ(tc, Tc(0, 4, 59, 28)) << "the labels passed midnight";
}

// One finding of each kind at a known frame of a PAL stream, and the order
// they come out in.
TEST(CaptureCheck, FindsEachKindAtItsFrame) {
  CaptureChecker checker;
  std::int64_t date = Seconds(2005, 6, 14, 10, 20, 30);
  std::int64_t label = 0;  // frames since 00:00:00:00
  const auto tcOf = [](std::int64_t n) { return Tc(int(n / 90000), int(n / 1500 % 60), int(n / 25 % 60), int(n % 25)); };
  for (std::int64_t n = 0; n < 100; ++n) {
    if (n == 10) label -= 1;     // repeated
    if (n == 20) label += 3;     // dropped: 3 lost
    if (n == 30) label = 0;      // reset
    if (n == 40) label += 500;   // break
    if (n == 70) date -= 60;     // back
    DvFrameFacts f = Frame(DvSystem::System625_50, tcOf(label), date + label / 25);
    if (n >= 50 && n < 55) f.audio.reset();
    if (n >= 60) f.audio = TDvAudioInfo{32000, 12, 4};
    if (n == 95) f.timecode.reset();  // a lost pack is no finding
    checker.Add(f);
    ++label;
  }
  checker.Finish();
  EXPECT_EQ(Names(checker),
            "10 repeated 0\n"
            "20 dropped 3\n"
            "30 tc-reset 0\n"
            "30 date-back 0\n"
            "40 tc-break 0\n"
            "50 no-aaux 5\n"
            "60 audio-mode 0\n"
            "70 date-back 0\n");
  const CaptureEvent& mode = checker.Events()[6];
  EXPECT_EQ(mode.fromAudio, (TDvAudioInfo{48000, 16, 2}));
  EXPECT_EQ(mode.toAudio, (TDvAudioInfo{32000, 12, 4}));
}

}  // namespace
}  // namespace tavrin::qc
