// Audio modes of frames, the runs of one mode in a stream, the sample count
// of a frame without its pack, and a frame's sound split into stereo pairs.
#include "DvAudioTestSupport.h"
#include "DvFrameBuilder.h"
#include "dv/DvAudio.h"
#include "dv/DvFrame.h"
#include "dv/DvSoundRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <optional>
#include <vector>

namespace tavrin {

inline void PrintTo(const DvAudioMode& m, std::ostream* os) { *os << m.Text(); }
inline void PrintTo(const DvSoundRun& r, std::ostream* os) {
  *os << "frames " << r.firstFrame << "+" << r.frames << " " << r.mode.Text();
}

namespace {

using Frame = std::vector<std::uint8_t>;
constexpr auto k525 = DvSystem::System525_60;
constexpr auto k625 = DvSystem::System625_50;

const DvAudioMode k48{48000, 16, 2};
const DvAudioMode k44{44100, 16, 2};
const DvAudioMode k32{32000, 16, 2};
const DvAudioMode k32x4{32000, 12, 4};

// A frame whose sound is the test pattern in `mode`, as sample `frameIndex`
// of a stream.
Frame SoundFrame(DvSystem system, const DvAudioMode& mode, std::int64_t frameIndex = 0) {
  Frame frame = test::DvFrameBuilder(system).Build();
  const DvAudioFormat format{mode.rate, mode.bits, mode.channels, false};
  const std::uint32_t samples = *DvAudioFrameSamples(system, format, std::uint64_t(frameIndex));
  const auto pcm = test::Pattern(std::uint64_t(frameIndex) * 2000, samples, mode.channels);
  EXPECT_EQ(EncodeDvAudio(frame, format, pcm), DvAudioStatus::Ok);
  return frame;
}

// The same frame with every AAUX pack emptied; its samples stay.
Frame WithoutPacks(Frame frame) {
  for (std::size_t s = 0; s < DifSequenceCount(frame); ++s)
    for (const std::size_t block : kAudioBlockOffsets)
      std::fill_n(frame.begin() + std::ptrdiff_t(s * kDifSequenceSize + block + kAauxPackOffset), kDvPackSize,
                  kPackEmpty);
  return frame;
}

TEST(FrameAudioMode, ReadsEachCarriedModeAndNothingWithoutAUsablePack) {
  for (const DvSystem system : {k525, k625})
    for (const DvAudioMode& mode : {k48, k44, k32, DvAudioMode{32000, 12, 2}, k32x4}) {
      SCOPED_TRACE(mode.Text());
      const Frame frame = SoundFrame(system, mode);
      EXPECT_EQ(FrameAudioMode(frame), mode);
      EXPECT_EQ(FrameAudioMode(WithoutPacks(frame)), std::nullopt);
    }
  EXPECT_EQ(k32x4.Text(), "32000/12/4");
  EXPECT_EQ(k48.Text(), "48000/16/2");
  EXPECT_EQ(k32x4.Pairs(), 2);
  EXPECT_EQ(k48.Pairs(), 1);

  // A pack naming a reserved rate code cannot place its samples.
  Frame reserved = SoundFrame(k625, k48);
  for (std::size_t s = 0; s < DifSequenceCount(reserved); ++s)
    for (const std::size_t block : kAudioBlockOffsets) {
      std::uint8_t* pack = reserved.data() + s * kDifSequenceSize + block + kAauxPackOffset;
      if (pack[0] == kPackAauxSource) pack[4] = std::uint8_t((pack[4] & ~0x38) | 5 << 3);
    }
  EXPECT_EQ(FrameAudioMode(reserved), std::nullopt);
  // Neither a short buffer nor an empty one is a frame.
  const Frame whole = SoundFrame(k625, k48);
  EXPECT_EQ(FrameAudioMode(std::span(whole).first(1000)), std::nullopt);
  EXPECT_EQ(FrameAudioMode({}), std::nullopt);
}

TEST(DvSoundRunScanner, GivesRunsOfOneModeThatCoverEveryFrame) {
  // Each letter a frame: a = 48 kHz, b = 32 kHz four channels, c = 44.1 kHz,
  // - = no pack.
  struct Case {
    const char* frames;
    std::vector<DvSoundRun> runs;
  };
  const Case cases[] = {
      {"aaaa", {{0, 4, k48}}},
      {"--aab", {{0, 4, k48}, {4, 1, k32x4}}},
      {"aa--aa", {{0, 6, k48}}},
      {"aa--bb", {{0, 4, k48}, {4, 2, k32x4}}},
      {"ab--", {{0, 1, k48}, {1, 3, k32x4}}},
      {"abacb", {{0, 1, k48}, {1, 1, k32x4}, {2, 1, k48}, {3, 1, k44}, {4, 1, k32x4}}},
      {"----", {}},
      {"", {}},
  };
  const Frame a = SoundFrame(k625, k48), b = SoundFrame(k625, k32x4), c = SoundFrame(k625, k44);
  const Frame none = WithoutPacks(a);
  DvSoundRunScanner scanner;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.frames);
    for (const char* f = t.frames; *f; ++f) scanner.Frame(*f == 'a' ? a : *f == 'b' ? b : *f == 'c' ? c : none);
    EXPECT_EQ(scanner.Frames(), std::int64_t(std::strlen(t.frames)));
    EXPECT_EQ(scanner.Finish(), t.runs);
    // Finishing starts the scanner over.
    EXPECT_EQ(scanner.Frames(), 0);
  }
}

TEST(DvExpectedSamples, KeepsEveryStretchOfFramesWithTheDurationOfItsSound) {
  struct Case {
    DvSystem system;
    DvAudioMode mode;
    std::vector<std::uint32_t> firstFrames;
  };
  const Case cases[] = {
      {k625, k48, {1920, 1920}},
      {k625, k44, {1764, 1764}},
      {k625, k32x4, {1280, 1280}},
      {k525, k48, {1600, 1602, 1602, 1602, 1602, 1600}},
      {k525, k44, {1471, 1471, 1472, 1471, 1472}},
      {k525, k32, {1067, 1068, 1068, 1067, 1068}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.system == k525 ? "525 " : "625 ") << c.mode.Text());
    for (std::size_t i = 0; i < c.firstFrames.size(); ++i)
      EXPECT_EQ(DvExpectedSamples(c.system, c.mode, std::int64_t(i)), c.firstFrames[i]) << "frame " << i;
    // Any stretch, from anywhere in an hour's tape, against its duration.
    const DvFrameRate fps = DvSystemFacts(c.system).frameRate;
    for (const std::int64_t first : {0LL, 1LL, 3LL, 97LL, 107'890LL})
      for (const std::int64_t count : {1LL, 4LL, 5LL, 15LL, 100LL, 1001LL}) {
        std::int64_t sum = 0;
        for (std::int64_t n = first; n < first + count; ++n) sum += DvExpectedSamples(c.system, c.mode, n);
        const double duration = double(count) * c.mode.rate * fps.denominator / fps.numerator;
        EXPECT_LT(std::abs(double(sum) - duration), 2.0) << first << "+" << count;
      }
  }
  // 525/60 at 48 kHz: five frames always carry 8008.
  for (std::int64_t first = 0; first < 10; ++first) {
    std::uint32_t five = 0;
    for (std::int64_t n = first; n < first + 5; ++n) five += DvExpectedSamples(k525, k48, n);
    EXPECT_EQ(five, 8008u);
  }
  // The shape of the mode does not change the count.
  EXPECT_EQ(DvExpectedSamples(k625, DvAudioMode{32000, 16, 4}, 0), 1280u);
  EXPECT_EQ(DvExpectedSamples(k625, DvAudioMode{22050, 16, 2}, 0), 0u);
}

TEST(DecodeDvFramePairs, SplitsChannelsIntoPairsAndFillsSilence) {
  std::vector<std::int16_t> scratch(DvAudioMaxValues());
  std::vector<std::int16_t> pair0(DvPairMaxValues(), 77), pair1(DvPairMaxValues(), 77);
  for (const DvSystem system : {k525, k625}) {
    SCOPED_TRACE(system == k525 ? "525" : "625");
    const std::int64_t index = 3;
    // Four channels: 1 and 2 on pair 0, 3 and 4 on pair 1, as decoded.
    const Frame four = SoundFrame(system, k32x4, index);
    const DvAudioFrame reference = DecodeDvAudio(four, scratch);
    const std::vector<std::int16_t> all(scratch.begin(), scratch.begin() + reference.samples * 4);
    DvFramePairs got = DecodeDvFramePairs(four, system, k48, index, scratch, pair0, pair1);
    ASSERT_FALSE(got.silent);
    EXPECT_EQ(got.mode, k32x4);
    ASSERT_EQ(got.samples, reference.samples);
    for (std::uint32_t n = 0; n < got.samples; ++n) {
      ASSERT_EQ(pair0[2 * n], all[4 * n]) << n;
      ASSERT_EQ(pair0[2 * n + 1], all[4 * n + 1]) << n;
      ASSERT_EQ(pair1[2 * n], all[4 * n + 2]) << n;
      ASSERT_EQ(pair1[2 * n + 1], all[4 * n + 3]) << n;
    }
    // Two channels: pair 1 silent; without pair 1 only pair 0 is written.
    const Frame two = SoundFrame(system, k48, index);
    got = DecodeDvFramePairs(two, system, k32x4, index, scratch, pair0, pair1);
    EXPECT_EQ(got.mode, k48);
    EXPECT_TRUE(std::all_of(pair1.begin(), pair1.begin() + got.samples * 2, [](std::int16_t v) { return v == 0; }));
    EXPECT_TRUE(std::any_of(pair0.begin(), pair0.begin() + got.samples * 2, [](std::int16_t v) { return v != 0; }));
    std::fill(pair1.begin(), pair1.end(), 77);
    got = DecodeDvFramePairs(two, system, k32x4, index, scratch, pair0, {});
    EXPECT_EQ(got.samples, *DvAudioFrameSamples(system, {48000, 16, 2, false}, index));
    EXPECT_EQ(pair1[0], 77);
    // No pack: silence in the given mode, whatever the sample bytes hold.
    for (const DvAudioMode& mode : {k48, k32x4}) {
      got = DecodeDvFramePairs(WithoutPacks(four), system, mode, index, scratch, pair0, pair1);
      EXPECT_TRUE(got.silent);
      EXPECT_EQ(got.mode, mode);
      EXPECT_EQ(got.samples, DvExpectedSamples(system, mode, index));
      EXPECT_TRUE(std::all_of(pair0.begin(), pair0.begin() + got.samples * 2, [](std::int16_t v) { return v == 0; }));
      EXPECT_TRUE(std::all_of(pair1.begin(), pair1.begin() + got.samples * 2, [](std::int16_t v) { return v == 0; }));
    }
  }
}

}  // namespace
}  // namespace tavrin
