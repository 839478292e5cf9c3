// Finding a track header's "enabled" flag in a moov payload: both header
// versions, 64-bit box sizes, and boxes whose sizes lie.
#include "exports/MovBoxes.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

namespace tavrin::exports {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
}

Bytes Box(const char* type, const Bytes& payload, bool large = false) {
  Bytes b;
  if (large) {
    Put32(b, 1);
    b.insert(b.end(), type, type + 4);
    Put32(b, 0);
    Put32(b, std::uint32_t(payload.size() + 16));
  } else {
    Put32(b, std::uint32_t(payload.size() + 8));
    b.insert(b.end(), type, type + 4);
  }
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// version, flags 0x000003 (enabled, in movie), times, the id, then padding.
Bytes Tkhd(int version, std::uint32_t id) {
  Bytes p{std::uint8_t(version), 0, 0, 3};
  for (int i = 0; i < (version == 1 ? 16 : 8); ++i) p.push_back(0);
  Put32(p, id);
  p.resize(p.size() + 60);
  return Box("tkhd", p);
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(MovBoxes, FindsTheFlagsOfTheTrackAskedForInEitherHeaderVersion) {
  const Bytes first = Box("trak", Tkhd(0, 1));
  const Bytes second = Box("trak", Cat({Box("edts", Bytes(12)), Tkhd(1, 2)}), true);
  const Bytes moov = Cat({Box("mvhd", Bytes(100)), first, second});
  const std::optional<std::size_t> one = TrackEnabledByte(moov, 1);
  ASSERT_TRUE(one);
  // mvhd (108) + trak header (8) + tkhd header (8) + version and two flag bytes.
  EXPECT_EQ(*one, 108u + 8 + 8 + 3);
  const std::optional<std::size_t> two = TrackEnabledByte(moov, 2);
  ASSERT_TRUE(two);
  EXPECT_EQ(*two, 108u + first.size() + 16 + 20 + 8 + 3);
  EXPECT_EQ(moov[*two], 3);
  EXPECT_FALSE(TrackEnabledByte(moov, 3));
}

TEST(MovBoxes, SizesThatLieOrRunShortFindNothing) {
  const Bytes good = Box("trak", Tkhd(0, 1));
  Bytes tooLong = good;
  tooLong[3] = std::uint8_t(good.size() + 1);  // the trak claims a byte more than there is
  Bytes tooShortHeader = Box("trak", Box("tkhd", Bytes{0, 0, 0, 3, 0, 0}));
  Bytes zeroSized = good;
  zeroSized[0] = zeroSized[1] = zeroSized[2] = zeroSized[3] = 0;  // runs to the end: still whole
  EXPECT_FALSE(TrackEnabledByte(tooLong, 1));
  EXPECT_FALSE(TrackEnabledByte(tooShortHeader, 1));
  EXPECT_TRUE(TrackEnabledByte(zeroSized, 1));
  EXPECT_FALSE(TrackEnabledByte(Bytes(good.begin(), good.begin() + 20), 1));
  EXPECT_FALSE(TrackEnabledByte({}, 1));
}

// Found by the fuzz target: a box announcing a 64-bit size in a payload too
// short to hold it was read past the end.
TEST(MovBoxes, ALargeSizeInAShortPayloadIsNotReadPastItsEnd) {
  const Bytes shortLarge{0, 0, 0, 1, 't', 'r', 'a', 'k', 0, 0, 0, 0};
  EXPECT_FALSE(TrackEnabledByte(shortLarge, 1));
}

}  // namespace
}  // namespace tavrin::exports
