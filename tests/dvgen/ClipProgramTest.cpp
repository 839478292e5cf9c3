// Argument parsing and the per-frame program of the clip generator.
#include "ClipProgram.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tavrin {
// Lets gtest print datecode fields on failure; the byte-sized fields are cast to int so they print
// as numbers, not characters.
inline void PrintTo(const TDatecodeFields& d, std::ostream* os) {
  *os << d.Year << '-' << int(d.Month) << '-' << int(d.Day) << ' ' << int(d.Hour) << ':' << int(d.Minute) << ':'
      << int(d.Second);
}
inline void PrintTo(const TTimecodeFields& t, std::ostream* os) {
  *os << int(t.Hours) << ':' << int(t.Minutes) << ':' << int(t.Seconds) << ':' << int(t.Frames);
}
}  // namespace tavrin

namespace tavrin::dvgen {
namespace {

// Builds a command line from UTF-8 literals.
QStringList Args(std::initializer_list<const char*> list) {
  QStringList out;
  for (const char* a : list) out << QString::fromUtf8(a);
  return out;
}

TEST(ParseClipArgs, ReadsEveryOptionAndSortsTheProgram) {
  // Jumps are given as frame 30 then 10, and cuts as 20, 3, 20; the expectations below show the
  // jumps sorted by frame and the cuts sorted with the repeated 20 kept once.
  const ParsedArgs p = ParseClipArgs(Args({"--type", "1", "--system", "ntsc", "--wide", "--audio", "32k12", "--frames",
                                           "40", "--start", "1999-12-31 23:59:58", "--jump", "30=2001-02-03 04:05:06",
                                           "--jump", "10=2000-01-01 00:00:00", "--nodate", "5-7", "--cut", "20",
                                           "--cut", "3", "--cut", "20", "--baddate", "1-2",
                                           "--aspect", "8-9", "out.avi"}));
  ASSERT_TRUE(p.options) << p.error.toStdString();
  const ClipOptions& o = *p.options;
  EXPECT_EQ(o.output, "out.avi");
  EXPECT_EQ(o.container, ClipContainer::AviType1);
  EXPECT_EQ(o.system, DvSystem::System525_60);
  EXPECT_TRUE(o.wide);
  // "32k12" reads as 32 kHz, 12 bits, four channels.
  EXPECT_EQ(o.audio, (DvAudioFormat{32000, 12, 4}));
  EXPECT_EQ(o.frames, 40);
  EXPECT_EQ(o.start, *EncodeDateTime(1999, 12, 31, 23, 59, 58));
  ASSERT_EQ(o.jumps.size(), 2u);
  EXPECT_EQ(o.jumps[0].frame, 10);
  EXPECT_EQ(o.jumps[1].date, *EncodeDateTime(2001, 2, 3, 4, 5, 6));
  ASSERT_EQ(o.noDate.size(), 1u);
  EXPECT_EQ(o.noDate[0].from, 5);
  EXPECT_EQ(o.noDate[0].to, 7);
  EXPECT_EQ(o.cuts, (std::vector<std::int64_t>{3, 20}));
  ASSERT_EQ(o.badDate.size(), 1u);
  EXPECT_EQ(o.badDate[0].to, 2);
  ASSERT_EQ(o.otherAspect.size(), 1u);
  EXPECT_EQ(o.otherAspect[0].from, 8);
  // A 16:9 clip with 4:3 frames 8-9.
  EXPECT_TRUE(WideAt(o, 7));
  EXPECT_FALSE(WideAt(o, 8));

  // The changes are given out of order. Frame 9, before the first change, keeps the default 48 kHz
  // 16-bit stereo; frames 10 to 29 take 32k12; from 30 on, 48 kHz again. The --noaudio range 12-14
  // is inclusive.
  const ParsedArgs sound = ParseClipArgs(Args({"--type", "1", "--audio-change", "30=48k", "--audio-change",
                                               "10=32k12", "--noaudio", "12-14", "out.avi"}));
  ASSERT_TRUE(sound.options) << sound.error.toStdString();
  EXPECT_EQ(AudioAt(*sound.options, 9), (DvAudioFormat{48000, 16, 2}));
  EXPECT_EQ(AudioAt(*sound.options, 10), (DvAudioFormat{32000, 12, 4}));
  EXPECT_EQ(AudioAt(*sound.options, 29), (DvAudioFormat{32000, 12, 4}));
  EXPECT_EQ(AudioAt(*sound.options, 30), (DvAudioFormat{48000, 16, 2}));
  EXPECT_FALSE(NoAudioAt(*sound.options, 11));
  EXPECT_TRUE(NoAudioAt(*sound.options, 14));

  // The .DV extension picks raw DV even after --type 1, and it matches in upper case.
  const ParsedArgs raw = ParseClipArgs(Args({"--type", "1", "clip.DV"}));
  ASSERT_TRUE(raw.options);
  EXPECT_EQ(raw.options->container, ClipContainer::RawDv);
  // --help is seen even when it follows the output name.
  EXPECT_TRUE(ParseClipArgs(Args({"x.avi", "--help"})).help);
}

TEST(ParseClipArgs, RefusesBadValuesWithAText) {
  struct Case {
    const char* name;
    QStringList args;
  };
  // Each case carries one fault and must give no options and a non-empty error. With --frames 5
  // the last frame is 4, so a jump at 5, an aspect or --noaudio range ending at 5, and a cut at 9
  // are all past the end. An .avi output without --type is type 2 here, where --audio-change and
  // --noaudio are refused, while the .dv cases accept them.
  const Case cases[] = {
      {"no output", Args({"--frames", "3"})},
      {"two outputs", Args({"a.avi", "b.avi"})},
      {"missing value", Args({"a.avi", "--frames"})},
      {"unknown option", Args({"--colour", "red", "a.avi"})},
      {"type 3", Args({"--type", "3", "a.avi"})},
      {"system secam", Args({"--system", "secam", "a.avi"})},
      {"audio 96k", Args({"--audio", "96k", "a.avi"})},
      {"zero frames", Args({"--frames", "0", "a.avi"})},
      {"frames not a number", Args({"--frames", "ten", "a.avi"})},
      {"impossible start date", Args({"--start", "1999-02-30 10:00:00", "a.avi"})},
      {"start without time", Args({"--start", "1999-02-03", "a.avi"})},
      {"jump past the end", Args({"--frames", "5", "--jump", "5=1999-01-01 00:00:00", "a.avi"})},
      {"jump without date", Args({"--jump", "3", "a.avi"})},
      {"nodate reversed", Args({"--nodate", "7-5", "a.avi"})},
      {"nodate negative", Args({"--nodate", "-1-5", "a.avi"})},
      {"baddate without range", Args({"--baddate", "4", "a.avi"})},
      {"aspect past the end", Args({"--frames", "5", "--aspect", "2-5", "a.avi"})},
      {"cut past the end", Args({"--frames", "5", "--cut", "9", "a.avi"})},
      {"audio change to 96k", Args({"--audio-change", "3=96k", "a.dv"})},
      {"audio change without frame", Args({"--audio-change", "32k12", "a.dv"})},
      {"audio change in type 2", Args({"--audio-change", "3=32k12", "a.avi"})},
      {"noaudio in type 2", Args({"--noaudio", "3-4", "a.avi"})},
      {"noaudio past the end", Args({"--frames", "5", "--noaudio", "3-5", "a.dv"})},
  };
  for (const Case& c : cases) {
    const ParsedArgs p = ParseClipArgs(c.args);
    EXPECT_FALSE(p.options) << c.name;
    EXPECT_FALSE(p.error.isEmpty()) << c.name;
  }
}

TEST(DatecodeAt, AdvancesOneSecondPerSecondOfFramesJumpsAndSkipsNoDateFrames) {
  // The start is one second before midnight, so the first whole second turns both the day and the
  // year.
  ClipOptions pal;
  pal.system = DvSystem::System625_50;
  pal.start = *EncodeDateTime(1999, 12, 31, 23, 59, 59);
  pal.jumps = {{60, *EncodeDateTime(2004, 2, 29, 12, 0, 0)}};
  pal.noDate = {{70, 71}};
  // The bad-date range overlaps the no-date range at frame 71.
  pal.badDate = {{71, 72}};
  ClipOptions ntsc = pal;
  ntsc.system = DvSystem::System525_60;

  struct Case {
    const ClipOptions* options;
    std::int64_t frame;
    std::optional<TDatecodeFields> expected;
  };
  // At 25 fps, frame 25 is 1 s in and frame 59 is 2.36 s in, giving start + 1 s and start + 2 s.
  // From the jump at 60 the seconds count again, so frame 85 is 25 frames after it and one second
  // later. A bad date keeps the current year and writes impossible month, day and time fields.
  const Case cases[] = {
      {&pal, 0, TDatecodeFields{1999, 12, 31, 23, 59, 59}},
      {&pal, 24, TDatecodeFields{1999, 12, 31, 23, 59, 59}},
      {&pal, 25, TDatecodeFields{2000, 1, 1, 0, 0, 0}},  // 25 frames = 1 s, over the year
      {&pal, 59, TDatecodeFields{2000, 1, 1, 0, 0, 1}},
      {&pal, 60, TDatecodeFields{2004, 2, 29, 12, 0, 0}},
      {&pal, 69, TDatecodeFields{2004, 2, 29, 12, 0, 0}},
      {&pal, 70, std::nullopt},
      {&pal, 71, std::nullopt},  // no date wins over a bad one
      {&pal, 72, TDatecodeFields{2004, 13, 32, 25, 61, 61}},
      {&pal, 85, TDatecodeFields{2004, 2, 29, 12, 0, 1}},  // 25 frames after the jump
      // 525/60: frame n is n x 1001 / 30000 s in: 29 -> 0.967, 30 -> 1.001.
      {&ntsc, 29, TDatecodeFields{1999, 12, 31, 23, 59, 59}},
      {&ntsc, 30, TDatecodeFields{2000, 1, 1, 0, 0, 0}},
      {&ntsc, 59, TDatecodeFields{2000, 1, 1, 0, 0, 0}},  // 1.968 s
  };
  // The message names the system and frame, since the same frame numbers recur for both.
  for (const Case& c : cases)
    EXPECT_EQ(DatecodeAt(*c.options, c.frame), c.expected)
        << (c.options == &pal ? "625/50" : "525/60") << " frame " << c.frame;
}

TEST(TimecodeAt, CountsWholeFramesAndWrapsAfterADay) {
  // Timecode counts whole frames at 25 or 30 a second, so 3723 x 25 + 4 frames read as 1:02:03:04.
  EXPECT_EQ(TimecodeAt(DvSystem::System625_50, 0), (TTimecodeFields{0, 0, 0, 0}));
  // 1 h 2 min 3 s = 3723 s; x 25 + 4.
  EXPECT_EQ(TimecodeAt(DvSystem::System625_50, 3723 * 25 + 4), (TTimecodeFields{1, 2, 3, 4}));
  // 525/60 counts 30 frames to its second, so frame 29 is the last of one.
  EXPECT_EQ(TimecodeAt(DvSystem::System525_60, 3723 * 30 + 29), (TTimecodeFields{1, 2, 3, 29}));
  // A full day of frames wraps to zero, leaving 26 frames = 1 s and 1 frame.
  EXPECT_EQ(TimecodeAt(DvSystem::System625_50, 86400 * 25 + 26), (TTimecodeFields{0, 0, 1, 1}));
}

// With cuts at 3 and 10, a frame's scene is the number of cuts at or before it: 0 for frame 2, 1
// for frames 3 to 9, 2 from frame 10.
TEST(SceneAt, CountsTheCutsAtOrBeforeTheFrame) {
  ClipOptions o;
  o.cuts = {3, 10};
  EXPECT_EQ(SceneAt(o, 2), 0);
  EXPECT_EQ(SceneAt(o, 3), 1);
  EXPECT_EQ(SceneAt(o, 9), 1);
  EXPECT_EQ(SceneAt(o, 10), 2);
}

}  // namespace
}  // namespace tavrin::dvgen
