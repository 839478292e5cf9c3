/*
 * Checks the DV pack readers against frames that DvFrameBuilder builds pack by pack, with the
 * bytes it leaves alone standing for empty packs. The tests first pin FindDvPack's search order,
 * then check each reader built on it: timecode, date and time, audio source, the wide-screen flag
 * and the 525/625 header byte. Each expected value is worked out from the BCD tens and units bits
 * of the pack bytes. Readers return std::nullopt when no matching pack is found. The last test
 * shows that buffers shorter than one 12000-byte sequence read as nothing and are left unchanged
 * by the writers.
 */
#include "DvFrameBuilder.h"
#include "dv/DvFrame.h"
#include "dv/DvPacks.h"

#include <gtest/gtest.h>

#include <optional>

namespace tavrin {
namespace {

using test::DvFrameBuilder;
using test::PackBytes;
using Frame = std::vector<std::uint8_t>;

// These are pack ids, matched against byte 0 of each five-byte pack.
constexpr std::uint8_t kTimecode = 0x13;
constexpr std::uint8_t kDate = 0x62;
constexpr std::uint8_t kTime = 0x63;

// Expected fields are hours, minutes, seconds and frames, taken from PC4, PC3, PC2 and PC1. For
// example, 0xD5 in PC1 keeps only tens bits 5..4, which give 1, and units 5, so frames read 15.
TEST(ReadTimecode, DecodesEachFieldWithItsOwnTensWidth) {
  struct Case {
    const char* name;
    PackBytes pack;
    TTimecodeFields expected;
  };
  const Case cases[] = {
      {"plain digits", {kTimecode, 0x15, 0x30, 0x45, 0x01}, {1, 45, 30, 15}},
      // Colour-frame, drop-frame and binary-group flags sit above the tens.
      {"flag bits ignored", {kTimecode, 0xD5, 0xB0, 0xC5, 0xC1}, {1, 45, 30, 15}},
      // 0xFF: tens 3 / 7 / 7 / 3 and units 15, no range check.
      {"all ones", {kTimecode, 0xFF, 0xFF, 0xFF, 0xFF}, {45, 85, 85, 45}},
      {"zero", {kTimecode, 0x00, 0x00, 0x00, 0x00}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Frame frame = DvFrameBuilder().Vaux(0, 0, c.pack).Build();
    EXPECT_EQ(ReadTimecode(frame), c.expected);
  }
  // A frame with no timecode pack anywhere reads as nullopt, not as zeros.
  EXPECT_EQ(ReadTimecode(DvFrameBuilder().Build()), std::nullopt);
}

// The hours byte, PC4, differs between the competing packs, so it shows which pack was returned.
// Within a sequence, subcode comes before VAUX, and subcode slot 5 in the first block wins over
// slot 6 in the second. Every area of sequence 0 is searched before sequence 1.
TEST(FindDvPack, SubcodeBeforeVauxAndEarlierSequencesFirst) {
  struct Case {
    const char* name;
    Frame frame;
    std::uint8_t expectedHours;
  };
  const Case cases[] = {
      {"subcode wins over VAUX of the same sequence",
       DvFrameBuilder().Vaux(0, 0, {kTimecode, 0, 0, 0, 0x01}).Subcode(0, 11, {kTimecode, 0, 0, 0, 0x02}).Build(), 2},
      {"block 1 before block 2",
       DvFrameBuilder().Subcode(0, 6, {kTimecode, 0, 0, 0, 0x01}).Subcode(0, 5, {kTimecode, 0, 0, 0, 0x02}).Build(), 2},
      {"VAUX of sequence 0 wins over subcode of sequence 1",
       DvFrameBuilder().Subcode(1, 0, {kTimecode, 0, 0, 0, 0x01}).Vaux(0, 44, {kTimecode, 0, 0, 0, 0x02}).Build(), 2},
      {"last VAUX slot of the last sequence is searched", DvFrameBuilder().Vaux(11, 44, {kTimecode, 0, 0, 0, 0x03}).Build(),
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pack = FindDvPack(c.frame, kTimecode);
    ASSERT_TRUE(pack.has_value());
    EXPECT_EQ((*pack)[4], c.expectedHours);
  }
}

// Comparing pointers rather than bytes shows that the returned span points into the frame itself.
TEST(FindDvPack, ReturnsThePackInPlace) {
  const Frame frame = DvFrameBuilder().Vaux(3, 17, {0x61, 1, 2, 3, 4}).Build();
  const auto pack = FindDvPack(frame, 0x61);
  ASSERT_TRUE(pack.has_value());
  // Sequence 3, block 4 (slot 17 = block 3 + 1, pack 2): 3 x 12000 + 4 x 80 + 3 + 2 x 5.
  EXPECT_EQ(pack->data(), frame.data() + 36333);
  // Packs in the audio blocks or in picture blocks are not subcode or VAUX.
  const Frame elsewhere = DvFrameBuilder().Aaux(0, 0, {0x61, 0, 0, 0, 0}).Byte(7 * 80 + 3, 0x61).Build();
  EXPECT_EQ(FindDvPack(elsewhere, 0x61), std::nullopt);
}

// Reads the date and time pack bytes of ffmpeg's 2025-06-14 10:20:30 with
// different years.
TEST(ReadDatecode, TwoDigitYearsFrom90AreThe1990s) {
  // pc4 holds the year's two BCD digits. 0x89 reads as 2089 and 0x90 as 1990, so the century
  // boundary lies between 89 and 90.
  struct Case {
    std::uint8_t pc4;
    std::int32_t year;
  };
  // A year of 25 once read as 1925; camcorders with date packs are from the
  // 1990s on, so only 90..99 belong to the 1900s.
  const Case cases[] = {{0x24, 2024}, {0x25, 2025}, {0x99, 1999}, {0x90, 1990},
                        {0x89, 2089}, {0x00, 2000}, {0x50, 2050}, {0x09, 2009}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.pc4));
    // Only the year varies between cases. Day 0xD4 gives 1 x 10 + 4 = 14, and seconds 0xB0 gives 3
    // x 10 + 0 = 30.
    const Frame frame =
        DvFrameBuilder().Subcode(0, 0, {kDate, 0xFF, 0xD4, 0x06, c.pc4}).Subcode(0, 1, {kTime, 0xFF, 0xB0, 0xA0, 0xD0}).Build();
    const TDatecodeFields expected{c.year, 6, 14, 10, 20, 30};
    EXPECT_EQ(ReadDatecode(frame), expected);
  }
}

// Expected fields are year, month, day, hour, minute and second. The month byte 0xF2 keeps only
// bit 4 as tens, giving 1 x 10 + 2 = 12. The hour byte 0xE3 keeps bits 5..4, giving 2 x 10 + 3 =
// 23.
TEST(ReadDatecode, DecodesEachFieldWithItsOwnTensWidth) {
  struct Case {
    const char* name;
    PackBytes date;
    PackBytes time;
    TDatecodeFields expected;
  };
  // In the all-ones case the year digits 15 and 15 give 165, which is outside 90..99, so it reads
  // as 2000 + 165 = 2165.
  const Case cases[] = {
      {"ffmpeg's bytes", {kDate, 0xFF, 0xD4, 0x06, 0x25}, {kTime, 0xFF, 0xB0, 0xA0, 0xD0}, {2025, 6, 14, 10, 20, 30}},
      // Week day (month byte bits 7..5) and the reserved bits above day and
      // hour are not part of the values.
      {"week day and flags ignored", {kDate, 0x00, 0xF1, 0xF2, 0x99}, {kTime, 0x00, 0xD9, 0xD9, 0xE3},
       {1999, 12, 31, 23, 59, 59}},
      // All ones: day 3 x 10 + 15, month 1 x 10 + 15, year digits 15 and 15;
      // hour 3 x 10 + 15, minute and second 7 x 10 + 15.
      {"all ones unchecked", {kDate, 0xFF, 0xFF, 0xFF, 0xFF}, {kTime, 0xFF, 0xFF, 0xFF, 0xFF}, {2165, 25, 45, 45, 85, 85}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Frame frame = DvFrameBuilder().Vaux(0, 2, c.date).Vaux(0, 3, c.time).Build();
    EXPECT_EQ(ReadDatecode(frame), c.expected);
  }
}

// Date and time packs are looked up separately across every sequence. The fixed slots 458 and 463
// are used only in the combinations shown: both ids zero, or a found date beside a time slot whose
// id is zero. A foreign id or empty 0xFF bytes give nullopt.
TEST(ReadDatecode, SearchesAllSequencesAndFallsBackToTheMainAreaPair) {
  const PackBytes date1998{kDate, 0xFF, 0xC7, 0x03, 0x98};   // 1998-03-07
  const PackBytes time040506{kTime, 0xFF, 0x86, 0x85, 0xC4};  // 04:05:06
  const TDatecodeFields expected1998{1998, 3, 7, 4, 5, 6};
  // Offsets 458 and 463: sequence 0, block 5, VAUX packs 11 and 12.
  const std::size_t kFixedDate = 458, kFixedTime = 463;
  // This guards the hard-coded offsets, so that the fixed-pair cases stay on the builder's real
  // VAUX bytes.
  ASSERT_EQ(DvFrameBuilder::VauxOffset(0, 41), kFixedDate);

  struct Case {
    const char* name;
    Frame frame;
    std::optional<TDatecodeFields> expected;
  };
  const Case cases[] = {
      {"only in the tenth sequence", DvFrameBuilder().Vaux(9, 2, date1998).Vaux(9, 3, time040506).Build(), expected1998},
      {"time and date in different sequences",
       DvFrameBuilder().Subcode(3, 4, time040506).Vaux(7, 30, date1998).Build(), expected1998},
      {"first date pack wins",
       DvFrameBuilder()
           .Subcode(0, 0, {kTime, 0xFF, 0x86, 0x85, 0xC4})
           .Vaux(0, 0, {kDate, 0xFF, 0xC1, 0x01, 0x01})
           .Vaux(1, 0, date1998)
           .Build(),
       TDatecodeFields{2001, 1, 1, 4, 5, 6}},
      // A time pack but no date pack anywhere: the blanked pair at 458/463 is
      // decoded, zeros and all; the caller's calendar check rejects month 0.
      {"blanked pair read when the date is missing",
       DvFrameBuilder().Subcode(2, 0, time040506).Put(kFixedDate, {0, 0, 0, 0, 0}).Put(kFixedTime, {0, 0, 0, 0, 0}).Build(),
       TDatecodeFields{2000, 0, 0, 0, 0, 0}},
      {"date pack with a blanked time pack beside it",
       DvFrameBuilder().Put(kFixedDate, date1998).Put(kFixedTime, {0x00, 0xFF, 0x86, 0x85, 0xC4}).Build(), expected1998},
      {"fixed pair with foreign ids is not read",
       DvFrameBuilder().Subcode(0, 0, time040506).Put(kFixedDate, {0, 0, 0, 0, 0}).Put(kFixedTime, {0x13, 0, 0, 0, 0}).Build(),
       std::nullopt},
      {"empty fixed pair is not read", DvFrameBuilder().Subcode(0, 0, time040506).Build(), std::nullopt},
      {"date without time and no fixed pair", DvFrameBuilder().Subcode(0, 0, date1998).Build(), std::nullopt},
      {"no packs at all", DvFrameBuilder().Build(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadDatecode(c.frame), c.expected);
  }
}

// pc4 bits 5..3 pick the rate: 0 gives 48000, 1 gives 44100, 2 gives 32000, and 3 gives 0. Bits
// 2..0 pick the quantisation: 0 gives 16, 1 gives 12, and 2 gives 0. pc2 bits 5..4 set the
// channels (00 or 11 give two, 10 gives one, 01 gives four), but only when the low four bits are
// zero; otherwise channels are 0.
TEST(ReadAudioInfo, DecodesRateBitsAndChannels) {
  struct Case {
    const char* name;
    std::uint8_t pc2;
    std::uint8_t pc4;
    TDvAudioInfo expected;
  };
  const Case cases[] = {
      {"48 kHz 16-bit stereo (flag bits set)", 0x00, 0xC0, {48000, 16, 2}},
      {"44.1 kHz", 0x00, 0x08, {44100, 16, 2}},
      {"32 kHz 12-bit", 0x00, 0x11, {32000, 12, 2}},  // rate code 2 in bits 5..3, quantisation 1
      {"reserved rate code", 0x00, 0x18, {0, 16, 2}},
      {"20-bit quantisation unknown", 0x00, 0x02, {48000, 0, 2}},
      {"one channel", 0x20, 0x00, {48000, 16, 1}},
      {"two pairs", 0x10, 0x00, {48000, 16, 4}},
      {"two single channels", 0x30, 0x00, {48000, 16, 2}},
      {"other audio mode", 0x01, 0x00, {48000, 16, 0}},
      {"audio mode with channel bits", 0x2F, 0x00, {48000, 16, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Frame frame = DvFrameBuilder().Aaux(0, 3, {0x50, 0xD8, c.pc2, 0xE0, c.pc4}).Build();
    EXPECT_EQ(ReadAudioInfo(frame), c.expected);
  }
  // An AAUX source pack id placed in VAUX is not read.
  EXPECT_EQ(ReadAudioInfo(DvFrameBuilder().Vaux(0, 0, {0x50, 0xD8, 0, 0xE0, 0xC0}).Build()), std::nullopt);
}

// Three distinct channel codes mark which pack won. Audio block 7 of sequence 0, with two
// channels, beats block 8 and sequence 1, and the whole 80-byte block is returned rather than only
// the pack.
TEST(FindAudioAuxBlock, ReturnsTheWholeFirstMatchingBlock) {
  const Frame frame = DvFrameBuilder()
                          .Aaux(1, 0, {0x50, 0, 0x20, 0, 0})
                          .Aaux(0, 8, {0x50, 0, 0x10, 0, 0})
                          .Aaux(0, 7, {0x50, 0, 0x00, 0, 0})
                          .Build();
  const auto block = FindAudioAuxBlock(frame, 0x50);
  ASSERT_TRUE(block.has_value());
  EXPECT_EQ(block->data(), frame.data() + DvFrameBuilder::AudioBlockOffset(0, 7));  // block 118 of sequence 0
  EXPECT_EQ(block->size(), 80u);
  EXPECT_EQ(ReadAudioInfo(frame)->Channels, 2u);
  EXPECT_EQ(FindAudioAuxBlock(frame, 0x51), std::nullopt);
}

// disp is PC2 bits 2..0. The upper bits, set in the VAUX form (0xC8) and clear in the subcode
// form, do not change the result.
TEST(ReadWideScreen, SixteenByNineIsDispTwoOrSeven) {
  for (std::uint8_t disp = 0; disp < 8; ++disp) {
    SCOPED_TRACE(int(disp));
    const bool wide = disp == 2 || disp == 7;
    EXPECT_EQ(ReadWideScreen(DvFrameBuilder().Vaux(0, 1, {0x61, 0x3F, std::uint8_t(0xC8 | disp), 0xFC, 0xFF}).Build()),
              wide);
    EXPECT_EQ(ReadWideScreen(DvFrameBuilder().Subcode(0, 1, {0x61, 0xFF, disp, 0xFF, 0xFF}).Build()), wide);
  }
  EXPECT_EQ(ReadWideScreen(DvFrameBuilder().Build()), std::nullopt);
}

// Only byte 3 of the frame decides, whatever system the builder was given. 0x3F reads as true and
// 0xBF as false; any other value, even one bit off, gives nullopt.
TEST(ReadSystem525, OnlyTheTwoHeaderValuesCount) {
  struct Case {
    std::uint8_t byte3;
    std::optional<bool> expected;
  };
  const Case cases[] = {{0x3F, true},          {0xBF, false},         {0x00, std::nullopt}, {0xFF, std::nullopt},
                        {0x3E, std::nullopt}, {0x7F, std::nullopt}, {0x80, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.byte3));
    for (const DvSystem system : {DvSystem::System525_60, DvSystem::System625_50})
      EXPECT_EQ(ReadSystem525(DvFrameBuilder(system).Byte(3, c.byte3).Build()), c.expected);
  }
  // Only the first sequence's header is read.
  EXPECT_EQ(ReadSystem525(DvFrameBuilder(DvSystem::System525_60).Byte(12003, 0xBF).Build()), true);
  // Three bytes hold no byte 3, so there is nothing to read.
  const std::uint8_t tiny[] = {0x1F, 0x07, 0x00};
  EXPECT_EQ(ReadSystem525(tiny), std::nullopt);
}

// 11999 is one byte short of the first 12000-byte sequence. Zeroing 458 and 463 sets up the fixed
// date and time pair, which still must not be read.
TEST(DvPacks, BuffersShorterThanOneSequenceHoldNothing) {
  Frame frame = DvFrameBuilder().Vaux(0, 0, {0x13, 0, 0, 0, 0}).Vaux(0, 1, {0x61, 0, 0, 0, 0}).Build();
  frame.resize(11999);
  frame[458] = 0x00;
  frame[463] = 0x00;
  EXPECT_EQ(ReadTimecode(frame), std::nullopt);
  EXPECT_EQ(ReadDatecode(frame), std::nullopt);
  EXPECT_EQ(ReadWideScreen(frame), std::nullopt);
  EXPECT_EQ(ReadAudioInfo(frame), std::nullopt);
  const Frame before = frame;
  // Both writers must leave the short buffer byte for byte as it was.
  SetWideScreen(frame, true);
  WriteDatecode(frame, {2024, 1, 2, 3, 4, 5});
  EXPECT_EQ(frame, before);
  // An empty span also reads as nullopt.
  EXPECT_EQ(ReadDatecode(std::span<const std::uint8_t>()), std::nullopt);
}

}  // namespace
}  // namespace tavrin
