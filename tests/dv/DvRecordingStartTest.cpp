#include "DvFrameBuilder.h"
#include "dv/DvPacks.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

using test::DvFrameBuilder;

// REC ST is bit 7 of PC2 of the AAUX SOURCE CONTROL pack, set when the frame
// is not a recording's first; the other bits of PC2 say nothing about it.
TEST(ReadRecordingStart, ReadsTheActiveLowBitOfTheAudioSourceControl) {
  EXPECT_EQ(ReadRecordingStart(DvFrameBuilder().Build()), std::nullopt);
  // The value Windows' DV driver writes for an ordinary frame.
  EXPECT_EQ(ReadRecordingStart(DvFrameBuilder().Aaux(0, 1, {0x51, 0x3F, 0xCF, 0xA0, 0xFF}).Build()), false);
  EXPECT_EQ(ReadRecordingStart(DvFrameBuilder().Aaux(0, 1, {0x51, 0x3F, 0x4F, 0xA0, 0xFF}).Build()), true);
  EXPECT_EQ(ReadRecordingStart(DvFrameBuilder().Aaux(0, 1, {0x51, 0xFF, 0x7F, 0xFF, 0xFF}).Build()), true);
  // Found in a later sequence when the first has none; a VAUX pack with the
  // same id is not it.
  EXPECT_EQ(ReadRecordingStart(DvFrameBuilder().Vaux(0, 0, {0x51, 0, 0, 0, 0}).Aaux(3, 4, {0x51, 0, 0x80, 0, 0}).Build()),
            false);
}

}  // namespace
}  // namespace tavrin
