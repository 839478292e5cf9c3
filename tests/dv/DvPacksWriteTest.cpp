#include "DvFrameBuilder.h"
#include "dv/DvPacks.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

using test::DvFrameBuilder;
using test::PackAt;
using test::PackBytes;
using Frame = std::vector<std::uint8_t>;

constexpr std::uint8_t kDate = 0x62;
constexpr std::uint8_t kTime = 0x63;
const TDatecodeFields k20250614{2025, 6, 14, 10, 20, 30};

// 2025-06-14 written over 0xFF: PC2 0xFF -> units 4, tens (bits 5..4) 1 -> 0xD4;
// PC3 0xFF -> units 6, tens (bit 4) 0, week day bits kept -> 0xE6; PC4 0x25.
const PackBytes kDateOverEmpty{kDate, 0xFF, 0xD4, 0xE6, 0x25};
// 10:20:30 over 0xFF: seconds 0xF0 & ~0x70 | 0x30 = 0xB0, minutes 0xA0,
// hours 0xF0 & ~0x30 | 0x10 = 0xD0.
const PackBytes kTimeOverEmpty{kTime, 0xFF, 0xB0, 0xA0, 0xD0};

TEST(WriteDatecode, FillsAnEmptySubcodeAreaWithSixDateAndSixTimePacks) {
  for (const DvSystem system : {DvSystem::System525_60, DvSystem::System625_50}) {
    SCOPED_TRACE(DvSystemFacts(system).difSequences);
    // VAUX: a date and a time pack with old values and odd flag bits, beside
    // other packs that must stay as they are.
    DvFrameBuilder source(system);
    source.Vaux(0, 0, {0x60, 0xFF, 0xFF, 0xE0, 0xFF})
        .Vaux(0, 1, {0x61, 0x3F, 0xC8, 0xFC, 0xFF})
        .Vaux(0, 2, {kDate, 0x00, 0xC7, 0x23, 0x98})
        .Vaux(0, 3, {kTime, 0x12, 0x86, 0x85, 0xC4});
    Frame frame = source.Build();
    WriteDatecode(frame, k20250614);

    // Worked out by hand: day 0xC7 -> 0xC4 | 1 << 4 = 0xD4; month 0x23 keeps
    // week-day bits: 0x26; seconds 0x86 -> 0x80 | 3 << 4 = 0xB0; hours 0xC4
    // -> 0xC0 | 1 << 4 = 0xD0. PC1 is never touched.
    DvFrameBuilder expected = source;
    expected.Vaux(0, 2, {kDate, 0x00, 0xD4, 0x26, 0x25}).Vaux(0, 3, {kTime, 0x12, 0xB0, 0xA0, 0xD0});
    for (std::size_t s = 0; s < expected.Sequences(); ++s)
      for (std::size_t slot = 0; slot < 12; ++slot) expected.Subcode(s, slot, slot % 2 == 0 ? kDateOverEmpty : kTimeOverEmpty);
    EXPECT_EQ(frame, expected.Build());  // nothing else in the frame changed
    EXPECT_EQ(ReadDatecode(frame), k20250614);
  }
}

TEST(WriteDatecode, AlternatesAroundOtherSubcodePacksAndRestartsEachSequence) {
  const PackBytes timecode{0x13, 0x04, 0x83, 0x82, 0xC1};
  const PackBytes oldDate{kDate, 0xFF, 0xC7, 0x03, 0x98};
  const PackBytes oldTime{kTime, 0xFF, 0x86, 0x85, 0xC4};
  DvFrameBuilder source;
  // Sequence 0: timecode, empty, empty, time, empty, date, empty, timecode,
  // three empty slots and a timecode; its last date/time pack is a date.
  source.Subcode(0, 0, timecode).Subcode(0, 3, oldTime).Subcode(0, 5, oldDate).Subcode(0, 7, timecode);
  source.Subcode(0, 11, timecode);
  // Sequence 1: only the last slot is empty, and it still gets a date.
  for (std::size_t slot = 0; slot < 11; ++slot) source.Subcode(1, slot, timecode);
  Frame frame = source.Build();
  WriteDatecode(frame, k20250614);

  const std::uint8_t expectedIds[2][12] = {
      {0x13, kDate, kTime, kTime, kDate, kDate, kTime, 0x13, kDate, kTime, kDate, 0x13},
      {0x13, 0x13, 0x13, 0x13, 0x13, 0x13, 0x13, 0x13, 0x13, 0x13, 0x13, kDate},
  };
  for (std::size_t s = 0; s < 3; ++s) {
    for (std::size_t slot = 0; slot < 12; ++slot) {
      SCOPED_TRACE(testing::Message() << "sequence " << s << " slot " << slot);
      const PackBytes pack = PackAt(frame, DvFrameBuilder::SubcodeOffset(s, slot));
      const std::uint8_t id = s < 2 ? expectedIds[s][slot] : (slot % 2 == 0 ? kDate : kTime);
      EXPECT_EQ(pack[0], id);
      if (id == 0x13) {
        EXPECT_EQ(pack, timecode);
      }
    }
  }
  EXPECT_EQ(PackAt(frame, DvFrameBuilder::SubcodeOffset(0, 5)), (PackBytes{kDate, 0xFF, 0xD4, 0x06, 0x25}));
  EXPECT_EQ(PackAt(frame, DvFrameBuilder::SubcodeOffset(0, 3)), kTimeOverEmpty);
}

TEST(WriteDatecode, KeepsTheOldTensDigitWhenTheNewOneDoesNotFitItsField) {
  // Written over date 62 FF F1 D2 99 (1999-12-31, week day bits 110) and
  // time 63 FF D9 D9 E3 (23:59:59).
  const PackBytes oldDate{kDate, 0xFF, 0xF1, 0xD2, 0x99};
  const PackBytes oldTime{kTime, 0xFF, 0xD9, 0xD9, 0xE3};
  struct Case {
    const char* name;
    TDatecodeFields fields;
    PackBytes date;
    PackBytes time;
  };
  const Case cases[] = {
      {"all fit", {2001, 1, 2, 3, 4, 5}, {kDate, 0xFF, 0xC2, 0xC1, 0x01}, {kTime, 0xFF, 0x85, 0x84, 0xC3}},
      // Hour 45: tens 4 > 3 keeps tens 2 -> 25. Day 45 keeps tens 3.
      {"hour and day tens 4", {2001, 1, 45, 45, 4, 5}, {kDate, 0xFF, 0xF5, 0xC1, 0x01}, {kTime, 0xFF, 0x85, 0x84, 0xE5}},
      // Month 25: tens 2 > 1 keeps tens 1 -> 15.
      {"month tens 2", {2001, 25, 2, 3, 4, 5}, {kDate, 0xFF, 0xC2, 0xD5, 0x01}, {kTime, 0xFF, 0x85, 0x84, 0xC3}},
      // Seconds 85 and minutes 80: tens 8 > 7 keeps tens 5.
      {"seconds and minutes tens 8", {2001, 1, 2, 3, 80, 85}, {kDate, 0xFF, 0xC2, 0xC1, 0x01},
       {kTime, 0xFF, 0xD5, 0xD0, 0xC3}},
      // 70 still fits three bits.
      {"seconds and minutes tens 7", {2001, 1, 2, 3, 70, 79}, {kDate, 0xFF, 0xC2, 0xC1, 0x01},
       {kTime, 0xFF, 0xF9, 0xF0, 0xC3}},
      // 255: tens 25 fits nowhere; only the units digit 5 changes.
      {"255 everywhere", {2001, 255, 255, 255, 255, 255}, {kDate, 0xFF, 0xF5, 0xD5, 0x01}, {kTime, 0xFF, 0xD5, 0xD5, 0xE5}},
      // The year keeps its last two digits only.
      {"year 2199", {2199, 1, 2, 3, 4, 5}, {kDate, 0xFF, 0xC2, 0xC1, 0x99}, {kTime, 0xFF, 0x85, 0x84, 0xC3}},
      {"year 1905", {1905, 1, 2, 3, 4, 5}, {kDate, 0xFF, 0xC2, 0xC1, 0x05}, {kTime, 0xFF, 0x85, 0x84, 0xC3}},
      {"year before 0", {-1, 1, 2, 3, 4, 5}, {kDate, 0xFF, 0xC2, 0xC1, 0x99}, {kTime, 0xFF, 0x85, 0x84, 0xC3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Frame frame = DvFrameBuilder().Vaux(0, 2, oldDate).Vaux(0, 3, oldTime).Build();
    WriteDatecode(frame, c.fields);
    EXPECT_EQ(PackAt(frame, DvFrameBuilder::VauxOffset(0, 2)), c.date);
    EXPECT_EQ(PackAt(frame, DvFrameBuilder::VauxOffset(0, 3)), c.time);
  }
}

TEST(WriteDatecode, RoundTripsThroughReadDatecode) {
  struct Case {
    TDatecodeFields written;
    std::int32_t yearRead;
  };
  const Case cases[] = {
      {{1990, 1, 1, 0, 0, 0}, 1990},    {{1999, 12, 31, 23, 59, 59}, 1999}, {{2000, 2, 29, 12, 30, 45}, 2000},
      {{2024, 7, 14, 8, 9, 10}, 2024},  {{2025, 6, 14, 10, 20, 30}, 2025},  {{2089, 12, 31, 23, 59, 59}, 2089},
      {{2090, 3, 4, 5, 6, 7}, 1990},  // two digits on tape: 2090 comes back as 1990
  };
  for (const DvSystem system : {DvSystem::System525_60, DvSystem::System625_50}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << DvSystemFacts(system).difSequences << " sequences, year " << c.written.Year);
      // Over empty packs (all ones) and over date and time packs of zeros.
      Frame empty = DvFrameBuilder(system).Build();
      Frame zeros = DvFrameBuilder(system).Subcode(0, 0, {kDate, 0, 0, 0, 0}).Subcode(0, 1, {kTime, 0, 0, 0, 0}).Build();
      TDatecodeFields expected = c.written;
      expected.Year = c.yearRead;
      for (Frame* frame : {&empty, &zeros}) {
        WriteDatecode(*frame, c.written);
        EXPECT_EQ(ReadDatecode(*frame), expected);
      }
    }
  }
}

TEST(SetWideScreen, WritesDispFromTheHeaderSelector) {
  struct Case {
    const char* name;
    bool wide;
    std::uint8_t selector;  // sequence byte 12
    std::uint8_t oldPc2;
    std::uint8_t newPc2;
  };
  const Case cases[] = {
      {"wide on standard data", true, 0xFF, 0xC8, 0xCA},
      {"wide, selector bit 2 only", true, 0x04, 0xC8, 0xCA},
      {"wide, selector bits 2..0 clear", true, 0xF8, 0xC8, 0xCF},
      {"wide, selector zero", true, 0x00, 0x00, 0x07},
      {"narrow from 2", false, 0xFF, 0xCA, 0xC8},
      {"narrow from 7", false, 0x00, 0xFF, 0xF8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Frame frame = DvFrameBuilder().Byte(12, c.selector).Vaux(0, 1, {0x61, 0x3F, c.oldPc2, 0xFC, 0xFF}).Build();
    SetWideScreen(frame, c.wide);
    EXPECT_EQ(PackAt(frame, DvFrameBuilder::VauxOffset(0, 1)), (PackBytes{0x61, 0x3F, c.newPc2, 0xFC, 0xFF}));
    EXPECT_EQ(ReadWideScreen(frame), c.wide);
  }
}

TEST(SetWideScreen, ChangesEverySourceControlPackWithItsSequencesSelector) {
  DvFrameBuilder source(DvSystem::System525_60);
  source.Subcode(0, 3, {0x61, 0xFF, 0xF8, 0xFF, 0xFF})
      .Vaux(0, 1, {0x61, 0x3F, 0xC8, 0xFC, 0xFF})
      .Vaux(0, 16, {0x61, 0x3F, 0xC8, 0xFC, 0xFF})
      .Vaux(9, 44, {0x61, 0x00, 0x00, 0x00, 0x00})
      .Byte(9 * 12000 + 12, 0x00)
      .Vaux(5, 0, {0x60, 0xFF, 0xFF, 0xE0, 0xFF});
  Frame frame = source.Build();
  SetWideScreen(frame, true);

  DvFrameBuilder expected = source;
  expected.Subcode(0, 3, {0x61, 0xFF, 0xFA, 0xFF, 0xFF})
      .Vaux(0, 1, {0x61, 0x3F, 0xCA, 0xFC, 0xFF})
      .Vaux(0, 16, {0x61, 0x3F, 0xCA, 0xFC, 0xFF})
      .Vaux(9, 44, {0x61, 0x00, 0x07, 0x00, 0x00});
  EXPECT_EQ(frame, expected.Build());
}

TEST(SetWideScreen, LeavesAFrameWithoutSourceControlUnchanged) {
  const Frame source = DvFrameBuilder()
                           .Vaux(0, 0, {0x60, 0xFF, 0xFF, 0xE0, 0xFF})
                           .Subcode(0, 0, {0x13, 0x04, 0x83, 0x82, 0xC1})
                           .Aaux(0, 0, {0x61, 0xFF, 0xC8, 0xFF, 0xFF})  // not a VAUX position
                           .Byte(12, 0x00)
                           .Build();
  for (const bool wide : {true, false}) {
    Frame frame = source;
    SetWideScreen(frame, wide);
    EXPECT_EQ(frame, source);
  }
}

}  // namespace
}  // namespace tavrin
