// Sound put into and taken out of whole DV frames: round trips of every
// format, the AAUX packs at their byte offsets, what may and may not change in
// a frame, and the answers to damaged or unusual frames.
#include "DvAudioTestSupport.h"
#include "DvFrameBuilder.h"
#include "dv/DvAudio.h"
#include "dv/DvFrame.h"
#include "dv/DvPacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace tavrin {
namespace {

using test::DvFrameBuilder;
using test::PackAt;
using test::PackBytes;
using Frame = std::vector<std::uint8_t>;

constexpr auto k525 = DvSystem::System525_60;
constexpr auto k625 = DvSystem::System625_50;

// Frame bytes of sample n of the first half (see DvFrameBuilder for the block
// offsets); the second half is H sequences further on.
std::size_t SampleOffset(DvSystem system, std::uint32_t bits, std::uint32_t n, std::size_t half) {
  const DvAudioPosition p = DvAudioSamplePosition(system, bits, n);
  const std::size_t h = std::size_t(DvSystemFacts(system).difSequences) / 2;
  return DvFrameBuilder::AudioBlockOffset(p.sequence + half * h, p.block) + p.byte;
}

// A frame of arbitrary bytes, header and all: whatever the encoder may not
// touch has a value it could not have written.
Frame NoiseFrame(DvSystem system, unsigned seed) {
  std::mt19937 random(seed);
  Frame frame(DvSystemFacts(system).frameSize);
  for (auto& b : frame) b = std::uint8_t(random());
  return frame;
}

std::int16_t Expected12(std::int16_t sample) { return DvAudioExpand12(DvAudioCompress12(sample)); }

struct FormatCase {
  const char* name;
  DvSystem system;
  DvAudioFormat format;
};

const FormatCase kFormats[] = {
    {"525 48 kHz locked", k525, {48000, 16, 2, true}},
    {"525 48 kHz", k525, {48000, 16, 2, false}},
    {"525 44.1 kHz", k525, {44100, 16, 2, false}},
    {"525 32 kHz", k525, {32000, 16, 2, false}},
    {"525 32 kHz 12-bit", k525, {32000, 12, 2, false}},
    {"525 32 kHz 12-bit four channels", k525, {32000, 12, 4, false}},
    {"625 48 kHz locked", k625, {48000, 16, 2, true}},
    {"625 44.1 kHz", k625, {44100, 16, 2, false}},
    {"625 32 kHz", k625, {32000, 16, 2, false}},
    {"625 32 kHz 12-bit", k625, {32000, 12, 2, false}},
    {"625 32 kHz 12-bit four channels", k625, {32000, 12, 4, false}},
};

TEST(DvAudioFrame, EveryFormatComesBackAsItWentIn) {
  std::vector<std::int16_t> decoded(DvAudioMaxValues());
  for (const auto& c : kFormats) {
    const auto range = *DvAudioSamples(c.system, c.format.sampleRate);
    // The fewest, a usual and the most samples a frame may carry.
    for (const std::uint32_t samples : {std::uint32_t(range.min), *DvAudioFrameSamples(c.system, c.format, 1),
                                        std::uint32_t(range.max)}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << samples << " samples");
      Frame frame = NoiseFrame(c.system, samples);
      const auto pcm = test::Pattern(samples, samples, c.format.channels);
      ASSERT_EQ(EncodeDvAudio(frame, c.format, pcm), DvAudioStatus::Ok);

      const DvAudioFrame read = DecodeDvAudio(frame, decoded);
      ASSERT_EQ(read.status, DvAudioStatus::Ok);
      EXPECT_EQ(read.format, c.format);
      ASSERT_EQ(read.samples, samples);
      for (std::size_t i = 0; i < pcm.size(); ++i)
        ASSERT_EQ(decoded[i], c.format.bits == 16 ? pcm[i] : Expected12(pcm[i])) << "value " << i;

      // What the pack readers of the information panel make of it: the first
      // pack, which describes the first half (one pair at 12 bits).
      EXPECT_EQ(ReadAudioInfo(frame), (TDvAudioInfo{c.format.sampleRate, c.format.bits, 2}));
    }
  }
}

TEST(DvAudioFrame, WritesTheAauxPacksInEverySequence) {
  struct Case {
    const char* name;
    DvSystem system;
    DvAudioFormat format;
    std::uint32_t samples;
    PackBytes firstHalf, secondHalf;
  };
  const PackBytes control{0x51, 0x3F, 0xCF, 0xA0, 0xFF};
  const Case cases[] = {
      // Windows' DV driver describes 525/60 32 kHz 12-bit stereo with these
      // packs: AF_SIZE 15 (1053 + 15 = 1068), unlocked, two channels per
      // block, the second half "no information", SMP 2, QU 1.
      {"525 32 kHz 12-bit", k525, {32000, 12, 2, false}, 1068, {0x50, 0xCF, 0x30, 0xC0, 0xD1},
       {0x50, 0xCF, 0x3F, 0xC0, 0xD1}},
      {"625 32 kHz 12-bit four channels", k625, {32000, 12, 4, false}, 1280, {0x50, 0xD0, 0x30, 0xE0, 0xD1},
       {0x50, 0xD0, 0x30, 0xE0, 0xD1}},
      // ffmpeg's packs for 625/50 48 kHz (AF_SIZE 1920 - 1896 = 24 = 0x18;
      // audio mode 0 then 1), with the emphasis time-constant bit set.
      {"625 48 kHz unlocked", k625, {48000, 16, 2, false}, 1920, {0x50, 0xD8, 0x00, 0xE0, 0xC0},
       {0x50, 0xD8, 0x01, 0xE0, 0xC0}},
      // Locked: LF clear; AF_SIZE 1600 - 1580 = 20 = 0x14; 50/60 bit clear.
      {"525 48 kHz locked", k525, {48000, 16, 2, true}, 1600, {0x50, 0x54, 0x00, 0xC0, 0xC0},
       {0x50, 0x54, 0x01, 0xC0, 0xC0}},
      // SMP 1: PC4 = 0xC0 | 1 << 3.
      {"525 44.1 kHz", k525, {44100, 16, 2, false}, 1471, {0x50, 0xD3, 0x00, 0xC0, 0xC8},
       {0x50, 0xD3, 0x01, 0xC0, 0xC8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Frame frame = DvFrameBuilder(c.system).Build();
    ASSERT_EQ(EncodeDvAudio(frame, c.format, test::Pattern(0, c.samples, c.format.channels)), DvAudioStatus::Ok);
    const std::size_t sequences = std::size_t(DvSystemFacts(c.system).difSequences);
    for (std::size_t s = 0; s < sequences; ++s) {
      SCOPED_TRACE(testing::Message() << "sequence " << s);
      // Even sequences carry the packs in audio blocks 3 and 4, odd ones in 0 and 1.
      const std::size_t block = s % 2 == 0 ? 3 : 0;
      EXPECT_EQ(PackAt(frame, DvFrameBuilder::AudioBlockOffset(s, block) + 3),
                s < sequences / 2 ? c.firstHalf : c.secondHalf);
      EXPECT_EQ(PackAt(frame, DvFrameBuilder::AudioBlockOffset(s, block + 1) + 3), control);
    }
  }
}

TEST(DvAudioFrame, ChangesNothingButTheAudioPacksAndSamples) {
  for (const DvSystem system : {k525, k625}) {
    const Frame before = NoiseFrame(system, 7);
    Frame frame = before;
    const DvAudioFormat format{48000, 16, 2, false};
    const std::uint32_t samples = *DvAudioFrameSamples(system, format, 0);
    ASSERT_EQ(EncodeDvAudio(frame, format, test::Pattern(0, samples, 2)), DvAudioStatus::Ok);
    for (std::size_t i = 0; i < frame.size(); ++i) {
      const std::size_t inBlock = i % 80;
      const std::size_t block = (i % 12000) / 80;
      const bool audioBlock = block >= 6 && (block - 6) % 16 == 0;
      if (!audioBlock || inBlock < 3) {
        ASSERT_EQ(frame[i], before[i]) << "byte " << i;
      }
    }
  }
}

TEST(DvAudioFrame, UnusedSampleBytesAreZeroAndStrayFormatPacksEmptied) {
  // A 0x50 pack where the layout has none would be taken first by readers of
  // the first 0x50 pack of a sequence; the recording date pack stays.
  Frame frame = DvFrameBuilder(k625)
                    .Aaux(0, 0, {0x50, 0xC0, 0x00, 0xE0, 0xC1})
                    .Aaux(1, 8, {0x51, 0, 0, 0, 0})
                    .Aaux(0, 5, {0x52, 1, 2, 3, 4})
                    .Build();
  ASSERT_EQ(EncodeDvAudio(frame, {32000, 16, 2, false}, test::Pattern(0, 1264, 2)), DvAudioStatus::Ok);
  EXPECT_EQ(PackAt(frame, DvFrameBuilder::AudioBlockOffset(0, 0) + 3), (PackBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(PackAt(frame, DvFrameBuilder::AudioBlockOffset(1, 8) + 3), (PackBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(PackAt(frame, DvFrameBuilder::AudioBlockOffset(0, 5) + 3), (PackBytes{0x52, 1, 2, 3, 4}));
  // Sample 1264 is the first one not written: its bytes in both halves are 0.
  for (const std::size_t half : {0, 1}) {
    const std::size_t at = SampleOffset(k625, 16, 1264, half);
    EXPECT_EQ(frame[at], 0);
    EXPECT_EQ(frame[at + 1], 0);
  }
}

TEST(DvAudioFrame, EncoderRefusesWhatDvCannotCarryAndLeavesTheFrame) {
  struct Case {
    const char* name;
    std::size_t frameSize;
    DvAudioFormat format;
    std::size_t values;
    DvAudioStatus expected;
  };
  const Case cases[] = {
      {"not a frame size", 12000, {48000, 16, 2, false}, 3840, DvAudioStatus::NotDvFrame},
      {"12-bit at 48 kHz", 144000, {48000, 12, 2, false}, 3840, DvAudioStatus::UnsupportedFormat},
      {"locked 44.1 kHz", 144000, {44100, 16, 2, true}, 3528, DvAudioStatus::UnsupportedFormat},
      {"four channels of 16 bits", 144000, {32000, 16, 4, false}, 5120, DvAudioStatus::UnsupportedFormat},
      {"no channels", 144000, {48000, 16, 0, false}, 0, DvAudioStatus::UnsupportedFormat},
      {"one sample below the minimum", 144000, {48000, 16, 2, false}, 2 * 1895, DvAudioStatus::BadSampleCount},
      {"one sample above the maximum", 144000, {48000, 16, 2, false}, 2 * 1945, DvAudioStatus::BadSampleCount},
      {"values not a whole number of instants", 144000, {48000, 16, 2, false}, 3841, DvAudioStatus::BadSampleCount},
      {"no samples", 120000, {32000, 12, 4, false}, 0, DvAudioStatus::BadSampleCount},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Frame before(c.frameSize, 0x5A);
    Frame frame = before;
    const std::vector<std::int16_t> pcm(c.values, 1000);
    EXPECT_EQ(EncodeDvAudio(frame, c.format, pcm), c.expected);
    EXPECT_EQ(frame, before);
  }
}

TEST(DvAudioFrame, DecoderNamesWhatIsWrong) {
  struct Case {
    const char* name;
    Frame frame;
    DvAudioStatus expected;
  };
  const auto withSource = [](DvSystem system, PackBytes pack) { return DvFrameBuilder(system).Aaux(0, 3, pack).Build(); };
  const Case cases[] = {
      {"empty buffer", {}, DvAudioStatus::NotDvFrame},
      {"one byte short of a frame", Frame(143999, 0xFF), DvAudioStatus::NotDvFrame},
      {"no AAUX source pack", DvFrameBuilder(k625).Build(), DvAudioStatus::NoAudio},
      // PC4 bits 5..3 = 3: a reserved rate code.
      {"reserved rate", withSource(k625, {0x50, 0xD8, 0x00, 0xE0, 0xD8}), DvAudioStatus::UnsupportedFormat},
      // PC4 bits 2..0 = 2: a reserved quantisation.
      {"reserved quantisation", withSource(k625, {0x50, 0xD8, 0x00, 0xE0, 0xC2}), DvAudioStatus::UnsupportedFormat},
      {"12-bit at 48 kHz", withSource(k625, {0x50, 0xD8, 0x00, 0xE0, 0xC1}), DvAudioStatus::UnsupportedFormat},
      // AF_SIZE 63: 1580 + 63 = 1643, above the 1620 a 525/60 frame holds.
      {"count above the maximum", withSource(k525, {0x50, 0xFF, 0x00, 0xC0, 0xC0}), DvAudioStatus::BadSampleCount},
  };
  std::vector<std::int16_t> pcm(DvAudioMaxValues(), 77);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadDvAudioFormat(c.frame).status, c.expected);
    EXPECT_EQ(DecodeDvAudio(c.frame, pcm).status, c.expected);
  }
  EXPECT_EQ(std::count(pcm.begin(), pcm.end(), 77), std::ptrdiff_t(pcm.size())) << "a failed decode wrote samples";

  // AF_SIZE 40: 1580 + 40 = 1620, exactly the maximum, is fine.
  EXPECT_EQ(ReadDvAudioFormat(withSource(k525, {0x50, 0xE8, 0x00, 0xC0, 0xC0})).samples, 1620u);
}

TEST(DvAudioFrame, DecoderNeedsRoomForTheWholeFrame) {
  Frame frame = DvFrameBuilder(k625).Build();
  ASSERT_EQ(EncodeDvAudio(frame, {32000, 12, 4, false}, test::Pattern(0, 1280, 4)), DvAudioStatus::Ok);
  std::vector<std::int16_t> pcm(1280 * 4 - 1, 77);
  EXPECT_EQ(DecodeDvAudio(frame, pcm).status, DvAudioStatus::BufferTooSmall);
  EXPECT_EQ(std::count(pcm.begin(), pcm.end(), 77), std::ptrdiff_t(pcm.size()));
  pcm.push_back(77);
  EXPECT_EQ(DecodeDvAudio(frame, pcm).status, DvAudioStatus::Ok);
}

TEST(DvAudioFrame, ErrorSamplesBecomeSilence) {
  std::vector<std::int16_t> pcm(DvAudioMaxValues());
  {
    SCOPED_TRACE("16-bit");
    Frame frame = DvFrameBuilder(k625).Build();
    const auto sound = test::Pattern(0, 1920, 2);
    ASSERT_EQ(EncodeDvAudio(frame, {48000, 16, 2, false}, sound), DvAudioStatus::Ok);
    // Channel 2 of sample 5 becomes 0x8000.
    const std::size_t at = SampleOffset(k625, 16, 5, 1);
    frame[at] = 0x80;
    frame[at + 1] = 0x00;
    ASSERT_EQ(DecodeDvAudio(frame, pcm).status, DvAudioStatus::Ok);
    EXPECT_EQ(pcm[2 * 5 + 1], 0);
    EXPECT_EQ(pcm[2 * 5], sound[2 * 5]);
    EXPECT_EQ(pcm[2 * 6 + 1], sound[2 * 6 + 1]);
  }
  {
    SCOPED_TRACE("12-bit");
    Frame frame = DvFrameBuilder(k525).Build();
    const auto sound = test::Pattern(0, 1068, 4);
    ASSERT_EQ(EncodeDvAudio(frame, {32000, 12, 4, false}, sound), DvAudioStatus::Ok);
    // Channel 3 (first of the second pair) of sample 9 becomes 0x800: its
    // high byte 0x80 and the high nibble of the shared third byte 0.
    const std::size_t at = SampleOffset(k525, 12, 9, 1);
    frame[at] = 0x80;
    frame[at + 2] &= 0x0F;
    ASSERT_EQ(DecodeDvAudio(frame, pcm).status, DvAudioStatus::Ok);
    EXPECT_EQ(pcm[4 * 9 + 2], 0);
    EXPECT_EQ(pcm[4 * 9 + 3], Expected12(sound[4 * 9 + 3]));
  }
  {
    SCOPED_TRACE("the encoder never writes the error code");
    Frame frame = DvFrameBuilder(k625).Build();
    std::vector<std::int16_t> loud(2 * 1920, -32768);
    ASSERT_EQ(EncodeDvAudio(frame, {48000, 16, 2, false}, loud), DvAudioStatus::Ok);
    ASSERT_EQ(DecodeDvAudio(frame, pcm).status, DvAudioStatus::Ok);
    EXPECT_EQ(pcm[0], -32767);
    EXPECT_EQ(pcm[2 * 1919 + 1], -32767);
  }
}

TEST(DvAudioFrame, SecondPairCountsOnlyWhenRecorded) {
  struct Case {
    const char* name;
    std::uint8_t secondHalfPc2;  // 0 = pack removed
    std::uint32_t channels;
  };
  const Case cases[] = {
      {"second pair recorded", 0x30, 4},
      {"second pair marked no information", 0x3F, 2},
      {"second half without a source pack", 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Frame frame = DvFrameBuilder(k625).Build();
    ASSERT_EQ(EncodeDvAudio(frame, {32000, 12, 4, false}, test::Pattern(0, 1280, 4)), DvAudioStatus::Ok);
    for (std::size_t s = 6; s < 12; ++s) {
      const std::size_t pack = DvFrameBuilder::AudioBlockOffset(s, s % 2 == 0 ? 3 : 0) + 3;
      if (c.secondHalfPc2 == 0) {
        frame[pack] = 0xFF;
      } else {
        frame[pack + 2] = c.secondHalfPc2;
      }
    }
    const DvAudioFrame read = ReadDvAudioFormat(frame);
    ASSERT_EQ(read.status, DvAudioStatus::Ok);
    EXPECT_EQ(read.format.channels, c.channels);
  }
}

}  // namespace
}  // namespace tavrin
