#include "avi/DisplayFormats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavrin {
namespace {

constexpr std::int64_t kSecond = 10000000;  // 100-ns units
constexpr std::int64_t kPalFrame = kSecond / 25;

TEST(DisplayFormats, DurationsLeadWithTheirLargestUnit) {
  struct Case {
    std::int64_t duration;
    const char* frames;
    const char* ms;
  };
  const Case cases[] = {
      {3600 * kSecond, "1h 00mn 00s 00fr", "1h 00mn 00s 000ms"},
      {61 * kSecond + kSecond / 2, "1mn 01s 12fr", "1mn 01s 500ms"},  // half a second = 12.5 frames
      {12 * kPalFrame, "12fr", "480milliseconds"},
      {2 * kSecond + kSecond / 2, "2s 12fr", "2s 500ms"},
      {kPalFrame, "1fr", "40milliseconds"},
      {0, "0fr", "0milliseconds"},
      {100 * 3600 * kSecond + 59 * kSecond, "100h 00mn 59s 00fr", "100h 00mn 59s 000ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    EXPECT_EQ(FormatDurationFrames(c.duration, kPalFrame), c.frames);
    EXPECT_EQ(FormatDurationMs(c.duration), c.ms);
  }
  EXPECT_EQ(FormatDurationFrames(2 * kSecond, 0), "2s 00fr");  // unknown frame length
}

TEST(DisplayFormats, FramePositionsAndSubtitleTimes) {
  struct Case {
    std::int32_t frame;
    double fps;
    const char* position;
    const char* srt;
  };
  const Case cases[] = {
      {100, 25.0, "04:00", "00:00:04,000"},
      {1512, 25.0, "01:00:12", "00:01:00,480"},
      {90000, 25.0, "1:00:00:00", "01:00:00,000"},
      {1, 29.97, "00:01", "00:00:00,033"},
      {30, 29.97, "01:00", "00:00:01,001"},  // 30 - 29.97 rounds to 0 frames left
      {1800, 30000.0 / 1001, "01:00:02", "00:01:00,060"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(FormatFramePosition(c.frame, c.fps), c.position);
    EXPECT_EQ(FormatSrtTime(c.frame, c.fps), c.srt);
  }
  // Rates that give no time.
  for (const double fps : {0.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(fps);
    for (const std::int32_t frame : {0, 1234}) {
      EXPECT_EQ(FormatFramePosition(frame, fps), "??");
      EXPECT_EQ(FormatSrtTime(frame, fps), "??");
    }
  }
  EXPECT_EQ(FormatSrtTime(25, -25.0), "??");
  EXPECT_EQ(FormatVttTime(25, 0.0), "??");
  // A time past any 64-bit count.
  EXPECT_EQ(FormatFramePosition(1234, 1e-300), "??");
  EXPECT_EQ(FormatSrtTime(1234, 1e-300), "??");
}

// PAL and NTSC frames start at exact times, whatever rounding of the rate
// the header wrote: NTSC taken as 29.97 would be 3.6 ms late after an hour,
// taken as 30 it would be 3.6 s early.
TEST(DisplayFormats, FrameTimesAreExactForPalAndNtsc) {
  struct Case {
    std::int64_t frame;
    double fps;
    std::int64_t ms;
  };
  const double ntsc = 30000.0 / 1001;
  const Case cases[] = {
      {90000, 25.0, 3600000},      {90000, 25.000001, 3600000}, {107892, 29.97, 3599996},
      {107892, ntsc, 3599996},     {107892, 29.971, 3599996},   {1, 29.97, 33},
      {2, ntsc, 67},               {15, ntsc, 501},  // 500.5 rounds up
      {24, 23.976, 1001},          {30, 30.0, 1000},            {0, ntsc, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame << " at " << c.fps);
    EXPECT_EQ(FrameStartMs(c.frame, c.fps), c.ms);
  }
  EXPECT_EQ(FrameStartMs(10, 0.0), std::nullopt);
  EXPECT_EQ(FormatSrtTime(107892, 29.97), "00:59:59,996");
  EXPECT_EQ(FormatVttTime(107892, 29.97), "00:59:59.996");
  EXPECT_EQ(FormatVttTime(1512, 25.0), "00:01:00.480");
  // Every frame of an NTSC hour: never more than half a millisecond from
  // n x 1001 / 30.
  for (std::int64_t n = 0; n <= 107892; ++n) {
    const std::int64_t ms = *FrameStartMs(n, 29.97);
    ASSERT_LE(std::abs(ms * 30 - n * 1001), 15) << n;
  }
}

TEST(DisplayFormats, AudioTagsAndDvLabels) {
  EXPECT_EQ(AudioFormatName(1), "PCM");
  EXPECT_EQ(AudioFormatName(85), "MP3");
  EXPECT_EQ(AudioFormatName(98), "VOXWARE");
  EXPECT_EQ(AudioFormatName(117), "VOXWARE");
  EXPECT_EQ(AudioFormatName(5120), "NORRIS");
  EXPECT_EQ(AudioFormatName(4), "Unknown");
  EXPECT_EQ(AudioFormatName(0xFFFE), "Unknown");
  EXPECT_EQ(DvTypeLabel(1, true), " (type 1)");
  EXPECT_EQ(DvTypeLabel(2, false), " (type 2)");
  EXPECT_EQ(DvTypeLabel(2, true), " (type 2 iavs)");
  EXPECT_EQ(DvTypeLabel(0, false), " (atypical)");
}

}  // namespace
}  // namespace tavrin
