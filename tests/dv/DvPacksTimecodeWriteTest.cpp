#include "DvFrameBuilder.h"
#include "dv/DvPacks.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

using test::DvFrameBuilder;
using test::PackAt;
using test::PackBytes;

constexpr std::uint8_t kTimecode = 0x13;
const TTimecodeFields k12345624{12, 34, 56, 24};
// 12:34:56:24 over 0xFF: frames 0xF4 & ~0x30 | 2 << 4 = 0xE4; seconds
// 0xF6 & ~0x70 | 5 << 4 = 0xD6; minutes 0xB4; hours 0xF2 & ~0x30 | 1 << 4 = 0xD2.
const PackBytes kTimecodeOverEmpty{kTimecode, 0xE4, 0xD6, 0xB4, 0xD2};

TEST(WriteTimecode, FillsEveryThirdEmptySlotAndLeavesTheRestToTheDatecode) {
  for (const DvSystem system : {DvSystem::System525_60, DvSystem::System625_50}) {
    SCOPED_TRACE(DvSystemFacts(system).difSequences);
    DvFrameBuilder source(system);
    auto frame = source.Build();
    WriteTimecode(frame, k12345624);
    WriteDatecode(frame, {1998, 7, 4, 9, 8, 7});

    EXPECT_EQ(ReadTimecode(frame), k12345624);
    EXPECT_EQ(ReadDatecode(frame), (TDatecodeFields{1998, 7, 4, 9, 8, 7}));
    for (std::size_t seq = 0; seq < source.Sequences(); ++seq) {
      for (std::size_t slot = 0; slot < 12; ++slot) {
        const PackBytes pack = PackAt(frame, DvFrameBuilder::SubcodeOffset(seq, slot));
        // Slots 0, 3, 6, 9 timecode; between them date then time.
        const std::uint8_t expectedId = slot % 3 == 0 ? kTimecode : slot % 3 == 1 ? 0x62 : 0x63;
        EXPECT_EQ(pack[0], expectedId) << "sequence " << seq << " slot " << slot;
        if (slot % 3 == 0) {
          EXPECT_EQ(pack, kTimecodeOverEmpty);
        }
      }
    }
  }
}

TEST(WriteTimecode, RewritesExistingPacksKeepingFlagsAndLeavesOtherPacks) {
  // A timecode pack in slot 1 with the colour-frame and drop-frame flags set
  // (PC1 bits 7..6) and binary-group bits, a date pack in slot 0 that must not
  // turn into a timecode, and a VAUX pack with id 0x13 outside the subcode.
  const PackBytes otherDate{0x62, 0xFF, 0xD4, 0xE6, 0x25};
  const PackBytes vauxPack{kTimecode, 0x00, 0x00, 0x00, 0x00};
  DvFrameBuilder source;
  source.Subcode(0, 0, otherDate).Subcode(0, 1, {kTimecode, 0xC0, 0x80, 0x80, 0xC0}).Vaux(0, 0, vauxPack);
  auto frame = source.Build();
  WriteTimecode(frame, {1, 2, 3, 4});
  // Flags kept, BCD fields replaced: 0xC4, 0x83, 0x82, 0xC1.
  EXPECT_EQ(PackAt(frame, DvFrameBuilder::SubcodeOffset(0, 1)), (PackBytes{kTimecode, 0xC4, 0x83, 0x82, 0xC1}));
  EXPECT_EQ(PackAt(frame, DvFrameBuilder::SubcodeOffset(0, 0)), otherDate);
  EXPECT_EQ(PackAt(frame, DvFrameBuilder::VauxOffset(0, 0)), vauxPack);
  EXPECT_EQ(ReadTimecode(frame), (TTimecodeFields{1, 2, 3, 4}));
}

}  // namespace
}  // namespace tavrin
