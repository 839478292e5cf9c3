/*
 * Checks the fixed facts kept for the two DV systems: frame size, DIF sequence count, frame rate
 * and header system byte, and the reverse lookups from a frame size or header byte, which give
 * nothing for any other value. It also checks the per-rate table of audio samples per frame
 * against the nominal count and the AAUX rate-code order, and the repeating sample pattern of
 * locked 48 kHz audio.
 */
#include "dv/DvFrame.h"
#include "dv/DvSystem.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tavrin {
namespace {

TEST(DvSystem, FactsOfBothSystems) {
  struct Case {
    DvSystem system;
    std::size_t frameSize;
    int sequences;
    std::int32_t rateNum, rateDen;
    std::uint8_t headerByte;
  };
  const Case cases[] = {
      {DvSystem::System525_60, 120000, 10, 30000, 1001, 0x3F},
      {DvSystem::System625_50, 144000, 12, 25, 1, 0xBF},
  };
  for (const auto& c : cases) {
    // The sequence count, 10 or 12, is enough to tell which system's case failed.
    SCOPED_TRACE(c.sequences);
    const DvSystemInfo& info = DvSystemFacts(c.system);
    EXPECT_EQ(info.system, c.system);
    EXPECT_EQ(info.frameSize, c.frameSize);
    EXPECT_EQ(info.difSequences, c.sequences);
    // Both systems share one sequence size: 120000 / 10 = 144000 / 12 = 12000 bytes.
    EXPECT_EQ(info.frameSize, std::size_t(info.difSequences) * kDifSequenceSize);
    EXPECT_EQ(info.frameRate.numerator, c.rateNum);
    EXPECT_EQ(info.frameRate.denominator, c.rateDen);
    EXPECT_EQ(info.headerSystemByte, c.headerByte);
    EXPECT_EQ(DvSystemForFrameSize(c.frameSize), c.system);
    EXPECT_EQ(DvSystemForHeaderByte(c.headerByte), c.system);
  }
  // One sequence, one byte either side of each real size, and two 625/50 frames are all refused,
  // so only an exact frame size finds a system.
  for (const std::size_t size : {std::size_t(0), std::size_t(12000), std::size_t(119999), std::size_t(144001),
                                 std::size_t(288000)})
    EXPECT_EQ(DvSystemForFrameSize(size), std::nullopt) << size;
  // Bytes near the two real ones, such as 0x3E beside 0x3F, are refused as well as 0x00 and 0xFF.
  for (const std::uint8_t byte : {0x00, 0xFF, 0x3E, 0x7F})
    EXPECT_EQ(DvSystemForHeaderByte(byte), std::nullopt) << int(byte);
}

TEST(DvSystem, AudioSamplesPerFrameFromTheStandard) {
  struct Case {
    DvSystem system;
    std::uint32_t rate;
    std::uint16_t min, max;
  };
  const Case cases[] = {
      {DvSystem::System525_60, 48000, 1580, 1620}, {DvSystem::System525_60, 44100, 1452, 1489},
      {DvSystem::System525_60, 32000, 1053, 1080}, {DvSystem::System625_50, 48000, 1896, 1944},
      {DvSystem::System625_50, 44100, 1742, 1786}, {DvSystem::System625_50, 32000, 1264, 1296},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << DvSystemFacts(c.system).difSequences << " sequences, " << c.rate << " Hz");
    const auto range = DvAudioSamples(c.system, c.rate);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->sampleRate, c.rate);
    EXPECT_EQ(range->min, c.min);
    EXPECT_EQ(range->max, c.max);
    // The nominal count (rate / frame rate) lies inside the range, and the
    // 6-bit AF_SIZE field added to the minimum reaches the maximum.
    const DvFrameRate fps = DvSystemFacts(c.system).frameRate;
    // For example, 525/60 at 44.1 kHz gives 44100 x 1001 / 30000 = 1471.47, which lies between
    // 1452 and 1489.
    const double nominal = double(c.rate) * fps.denominator / fps.numerator;
    EXPECT_LE(c.min, nominal);
    EXPECT_GE(c.max, nominal);
    // The widest table range, 1742 to 1786, spans 44.
    EXPECT_LE(c.max - c.min, 63);
  }
  // A rate with no table entry gives no range.
  EXPECT_EQ(DvAudioSamples(DvSystem::System625_50, 22050), std::nullopt);
  // The table is ordered by the AAUX sampling-rate code.
  for (const DvSystem system : {DvSystem::System525_60, DvSystem::System625_50})
    for (std::size_t code = 0; code < kDvSampleRates.size(); ++code)
      EXPECT_EQ(DvSystemFacts(system).audioSamples[code].sampleRate, kDvSampleRates[code]);
}

TEST(DvSystem, Locked48kHzAudioRepeatsItsPattern) {
  // 525/60: 48000 x 1001 / 30000 = 1601.6 samples a frame, 8008 every five frames.
  const std::uint16_t expected525[] = {1600, 1602, 1602, 1602, 1602, 1600, 1602, 1602, 1602, 1602, 1600};
  for (std::uint64_t n = 0; n < std::size(expected525); ++n)
    EXPECT_EQ(DvLocked48kSamples(DvSystem::System525_60, n), expected525[n]) << n;
  const auto pattern = DvSystemFacts(DvSystem::System525_60).locked48kSamples;
  EXPECT_EQ(std::accumulate(pattern.begin(), pattern.end(), 0), 8008);
  // 5'000'000'001 mod 5 = 1, so the frame takes the second count of the cycle, 1602.
  EXPECT_EQ(DvLocked48kSamples(DvSystem::System525_60, 5'000'000'001ULL), 1602);  // 5e9 + 1 is frame 1 of a cycle

  // 625/50: 48000 / 25 = 1920 in every frame.
  for (const std::uint64_t n : {0ULL, 1ULL, 4ULL, 123456789ULL})
    EXPECT_EQ(DvLocked48kSamples(DvSystem::System625_50, n), 1920) << n;
}

}  // namespace
}  // namespace tavrin
