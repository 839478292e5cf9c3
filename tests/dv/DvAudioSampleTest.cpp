// The pure parts of DV audio: 12-bit companding, where each sample lies in the
// frame, and how many samples each frame of a stream carries. Expected values
// are worked out by hand from the formulas of the standard (comments show the
// arithmetic).
#include "DvAudioTestSupport.h"
#include "dv/DvAudio.h"
#include "dv/DvSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace tavrin {
namespace {

constexpr auto k525 = DvSystem::System525_60;
constexpr auto k625 = DvSystem::System625_50;

TEST(DvAudioExpand12, SegmentEdges) {
  struct Case {
    const char* name;
    std::uint16_t code;
    std::int16_t expected;
  };
  // Positive codes c in segment s = c >> 8 (2..7) expand to (c - 256(s-1)) << (s-1);
  // negative codes -1 - c expand to -1 - expand(c).
  const Case cases[] = {
      {"zero", 0x000, 0},
      {"top of the first linear segment", 0x0FF, 255},
      {"top of the second linear segment", 0x1FF, 511},
      {"first step of 2", 0x200, 512},        // (512 - 256) << 1
      {"second step of 2", 0x201, 514},       // (513 - 256) << 1
      {"last step of 2", 0x2FF, 1022},        // (767 - 256) << 1
      {"first step of 4", 0x300, 1024},       // (768 - 512) << 2
      {"first step of 64", 0x700, 16384},     // (1792 - 1536) << 6
      {"largest positive", 0x7FF, 32704},     // (2047 - 1536) << 6 = 511 x 64
      {"minus one", 0xFFF, -1},
      {"lowest linear negative", 0xE00, -512},  // -1 - 511
      {"first negative step of 2", 0xDFF, -513},  // -1 - expand(512)
      {"second negative step of 2", 0xDFE, -515},  // -1 - expand(513) = -1 - 514
      {"lowest negative", 0x801, -32641},  // -1 - expand(2046) = -1 - 510 x 64
      {"error code is silence", 0x800, 0},
      {"bits above 11 ignored", 0xF001, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(DvAudioExpand12(c.code), c.expected) << c.name;
}

TEST(DvAudioCompress12, RoundsToTheNearestLevel) {
  struct Case {
    const char* name;
    std::int16_t sample;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {"zero", 0, 0x000},
      {"linear range is exact", 511, 0x1FF},
      {"first level of step 2", 512, 0x200},
      {"halfway rounds up", 513, 0x201},          // 512 and 514 are equally near
      {"off the top of a segment", 1023, 0x300},  // 1024 is the next segment's first level
      {"top clamps to the largest code", 32767, 0x7FF},  // 32704 is the largest level
      {"largest level", 32704, 0x7FF},
      {"minus one", -1, 0xFFF},
      {"lowest sample avoids the error code", -32768, 0x801},  // -32641 is the lowest level
      {"lowest level", -32641, 0x801},
      // -1024 = -1 - 1023, and 1023 takes code 0x300: -1 - 0x300 = -769 = 0xCFF.
      {"mirror of 1023", -1024, 0xCFF},
  };
  for (const auto& c : cases) EXPECT_EQ(DvAudioCompress12(c.sample), c.expected) << c.name;
}

// Every 16-bit sample goes to a code whose expansion is the nearest one any
// valid code gives, so the round-trip error never exceeds half a step, and
// nothing turns into the error code.
TEST(DvAudioCompress12, EverySampleGetsTheNearestLevel) {
  std::vector<int> levels;
  for (std::uint16_t code = 0; code < 0x1000; ++code)
    if (code != 0x800) levels.push_back(DvAudioExpand12(code));
  std::sort(levels.begin(), levels.end());
  ASSERT_EQ(std::set<int>(levels.begin(), levels.end()).size(), levels.size()) << "two codes expand alike";

  for (int x = -32768; x <= 32767; ++x) {
    const std::uint16_t code = DvAudioCompress12(std::int16_t(x));
    ASSERT_LT(code, 0x1000) << x;
    ASSERT_NE(code, 0x800) << x;
    const auto above = std::lower_bound(levels.begin(), levels.end(), x);
    int nearest = std::abs(x - levels.front());
    if (above != levels.end()) nearest = std::abs(*above - x);
    if (above != levels.begin()) nearest = std::min(nearest, std::abs(x - *(above - 1)));
    ASSERT_EQ(std::abs(x - DvAudioExpand12(code)), nearest) << x;
  }
}

TEST(DvAudioSamplePosition, WorkedOutFromTheShuffleFormula) {
  struct Case {
    const char* name;
    DvSystem system;
    std::uint32_t bits;
    std::uint32_t sample;
    DvAudioPosition expected;
  };
  // H = 5 (525/60) or 6 (625/50); r = n mod 3.
  // sequence (n/3 + 2r) mod H, block 3r + (n mod 9H) / 3H, byte 8 + (n / 9H) x width.
  const Case cases[] = {
      {"first sample", k625, 16, 0, {0, 0, 8}},
      // r = 1: sequence (0 + 2) mod 6 = 2, block 3 + 1/18 = 3.
      {"second sample", k625, 16, 1, {2, 3, 8}},
      // r = 2, n/3 = 6: sequence (6 + 4) mod 6 = 4; block 6 + 20/18 = 7.
      {"625 sample 20", k625, 16, 20, {4, 7, 8}},
      // r = 2, n/3 = 647: sequence 651 mod 6 = 3; 1943 mod 54 = 53, block 6 + 53/18 = 8;
      // byte 8 + (1943/54 = 35) x 2 = 78, the last pair of the block.
      {"625 last 48 kHz sample", k625, 16, 1943, {3, 8, 78}},
      // r = 0, n/3 = 5: sequence 5 mod 5 = 0; block 0 + 15/15 = 1.
      {"525 sample 15", k525, 16, 15, {0, 1, 8}},
      // r = 1, n/3 = 33: sequence 35 mod 5 = 0; 100 mod 45 = 10, block 3 + 10/15 = 3;
      // byte 8 + (100/45 = 2) x 2 = 12.
      {"525 sample 100", k525, 16, 100, {0, 3, 12}},
      // r = 2, n/3 = 539: sequence 543 mod 5 = 3; 1619 mod 45 = 44, block 6 + 2 = 8;
      // byte 8 + 35 x 2 = 78.
      {"525 last 48 kHz sample", k525, 16, 1619, {3, 8, 78}},
      // Same place as 16-bit sample 100 but three bytes wide: 8 + 2 x 3.
      {"525 12-bit pair 100", k525, 12, 100, {0, 3, 14}},
      // r = 2, n/3 = 359: sequence 363 mod 5 = 3; 1079 mod 45 = 44, block 8;
      // byte 8 + (1079/45 = 23) x 3 = 77, the last three bytes.
      {"525 last 12-bit pair", k525, 12, 1079, {3, 8, 77}},
      // r = 2, n/3 = 431: sequence 435 mod 6 = 3; 1295 mod 54 = 53, block 8;
      // byte 8 + (1295/54 = 23) x 3 = 77.
      {"625 last 12-bit pair", k625, 12, 1295, {3, 8, 77}},
  };
  for (const auto& c : cases) EXPECT_EQ(DvAudioSamplePosition(c.system, c.bits, c.sample), c.expected) << c.name;
}

// A half holds exactly as many samples as the format allows at most (1620 /
// 1944 at 16 bits, 1080 / 1296 pairs at 12 bits), each in its own place.
TEST(DvAudioSamplePosition, FillsEveryPlaceOfAHalfOnce) {
  for (const DvSystem system : {k525, k625}) {
    const std::size_t h = std::size_t(DvSystemFacts(system).difSequences) / 2;
    for (const std::uint32_t bits : {16u, 12u}) {
      SCOPED_TRACE(testing::Message() << h << " sequences per half, " << bits << " bits");
      const std::size_t width = bits == 16 ? 2 : 3;
      const std::size_t capacity = h * 9 * (72 / width);
      const auto most = DvAudioSamples(system, bits == 16 ? 48000 : 32000)->max;
      EXPECT_EQ(capacity, most);
      std::set<std::size_t> places;
      for (std::uint32_t n = 0; n < capacity; ++n) {
        const DvAudioPosition p = DvAudioSamplePosition(system, bits, n);
        ASSERT_LT(p.sequence, h);
        ASSERT_LT(p.block, 9u);
        ASSERT_GE(p.byte, 8u);
        ASSERT_LE(p.byte + width, 80u);
        ASSERT_EQ((p.byte - 8) % width, 0u);
        places.insert((p.sequence * 9 + p.block) * 80 + p.byte);
      }
      EXPECT_EQ(places.size(), capacity);
    }
  }
}

TEST(DvAudioFrameSamples, CountsPerFrame) {
  struct Case {
    const char* name;
    DvSystem system;
    DvAudioFormat format;
    std::uint64_t firstFrame;
    std::vector<std::uint32_t> expected;
  };
  const DvAudioFormat locked48{48000, 16, 2, true};
  const DvAudioFormat unlocked48{48000, 16, 2, false};
  const DvAudioFormat at44{44100, 16, 2, false};
  const DvAudioFormat at32{32000, 16, 2, false};
  const DvAudioFormat at32x12{32000, 12, 4, false};
  const Case cases[] = {
      {"625 locked 48 kHz", k625, locked48, 0, {1920, 1920}},
      // 48000 / 25, 44100 / 25, 32000 / 25: whole numbers, no pattern.
      {"625 unlocked 48 kHz", k625, unlocked48, 0, {1920, 1920}},
      {"625 44.1 kHz", k625, at44, 0, {1764, 1764}},
      {"625 32 kHz 12-bit", k625, at32x12, 7, {1280, 1280}},
      // The fixed pattern: 1600 then four times 1602, again from frame 5.
      {"525 locked 48 kHz", k525, locked48, 0, {1600, 1602, 1602, 1602, 1602, 1600}},
      // 1601.6 a frame: running totals 1601, 3203, 4804, 6406, 8008.
      {"525 unlocked 48 kHz", k525, unlocked48, 0, {1601, 1602, 1601, 1602, 1602, 1601}},
      // 44100 x 1001 / 30000 = 1471.47: totals 1471, 2942, 4414, 5885.
      {"525 44.1 kHz", k525, at44, 0, {1471, 1471, 1472, 1471}},
      // 32000 x 1001 / 30000 = 1067.73: totals 1067, 2135, 3203.
      {"525 32 kHz", k525, at32, 0, {1067, 1068, 1068}},
      // 2^64 - 1 is a multiple of 5 (2^4 = 16 = 1 mod 5), so it starts a cycle.
      {"525 frame 2^64 - 1", k525, unlocked48, ~std::uint64_t(0), {1601}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(DvAudioFrameSamples(c.system, c.format, c.firstFrame + i), c.expected[i]) << "frame " << i;
  }
}

// Unlocked totals follow the sample clock exactly over each cycle, and every
// frame stays within what the system allows for the rate.
TEST(DvAudioFrameSamples, UnlockedCountsStayInRangeAndAddUp) {
  for (const DvSystem system : {k525, k625}) {
    const DvFrameRate rate = DvSystemFacts(system).frameRate;
    for (const std::uint32_t sampleRate : kDvSampleRates) {
      SCOPED_TRACE(testing::Message() << DvSystemFacts(system).difSequences << " sequences, " << sampleRate);
      const auto range = *DvAudioSamples(system, sampleRate);
      // 300 frames are whole cycles in both systems: 10 s of 525/60 is 300 x 1001 / 30000.
      std::uint64_t total = 0;
      for (std::uint64_t n = 0; n < 300; ++n) {
        const auto count = DvAudioFrameSamples(system, {sampleRate, 16, 2, false}, n);
        ASSERT_TRUE(count.has_value());
        ASSERT_GE(*count, range.min);
        ASSERT_LE(*count, range.max);
        total += *count;
      }
      EXPECT_EQ(total * std::uint64_t(rate.numerator), 300 * std::uint64_t(sampleRate) * std::uint64_t(rate.denominator));
    }
  }
}

TEST(DvAudioFrameSamples, NoneForFormatsDvDoesNotCarry) {
  const DvAudioFormat cases[] = {
      {22050, 16, 2, false},  // not a DV rate
      {44100, 16, 2, true},   // only 48 kHz has a locked pattern
      {48000, 12, 2, false},  // 12-bit is 32 kHz only
      {32000, 16, 4, false},  // four channels need 12 bits
      {32000, 12, 3, false},
      {48000, 16, 1, false},
  };
  for (const auto& f : cases)
    EXPECT_EQ(DvAudioFrameSamples(k625, f, 0), std::nullopt)
        << f.sampleRate << " Hz " << f.bits << " bits " << f.channels << " ch locked " << f.locked;
}

TEST(DvAudioMaxValues, FitsFourChannelsOf625) {
  // 625/50 at 32 kHz, 12 bits: 1296 samples x 4 channels; 48 kHz stereo is
  // only 1944 x 2 = 3888.
  EXPECT_EQ(DvAudioMaxValues(), 5184u);
}

}  // namespace
}  // namespace tavrin
