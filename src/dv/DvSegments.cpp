#include "dv/DvSegments.h"

#include <algorithm>

namespace tavrin {
namespace {

// The superblock each of a segment's five macroblocks comes from: the row
// as an offset from the DIF sequence number, and the column.
constexpr std::array<int, 5> kRowOffset = {2, 6, 8, 0, 4};
constexpr std::array<int, 5> kColumn = {2, 1, 3, 0, 4};

template <int Sequences>
using Table = std::array<DvMacroblock, std::size_t(Sequences) * kDvSegmentsPerSequence * kDvMacroblocksPerSegment>;

// 625/50: superblocks of 9 x 3 macroblocks of 16 x 16, run column by column.
constexpr DvMacroblock Macroblock625(int row, int column, int k) {
  const int runColumn = k / 3, down = k % 3;
  const int mbRow = runColumn % 2 == 0 ? down : 2 - down;
  return {std::uint16_t(column * 144 + runColumn * 16), std::uint16_t(row * 48 + mbRow * 16), 16, 16,
          std::uint8_t(row), std::uint8_t(column)};
}

// 525/60: macroblock columns of 32 pixels, 6 macroblocks of 32 x 8 deep per
// superblock row. Columns 1 and 3 start halfway down the column they share
// with the superblock to their left, which is where their run is counted
// from; the last column's run ends at the 16-pixel edge column.
constexpr DvMacroblock Macroblock525(int row, int column, int k) {
  constexpr std::array<int, 5> kFirstMbColumn = {0, 4, 9, 13, 18};
  const int run = k + (column == 1 || column == 3 ? 3 : 0);
  const int runColumn = run / 6, down = run % 6;
  const int mbColumn = kFirstMbColumn[std::size_t(column)] + runColumn;
  const int mbRow = runColumn % 2 == 0 ? down : 5 - down;
  if (mbColumn == 22)
    return {704, std::uint16_t(row * 48 + mbRow * 16), 16, 16, std::uint8_t(row), std::uint8_t(column)};
  return {std::uint16_t(mbColumn * 32), std::uint16_t(row * 48 + mbRow * 8), 32, 8, std::uint8_t(row),
          std::uint8_t(column)};
}

template <int Sequences>
constexpr Table<Sequences> Build(DvMacroblock (*place)(int, int, int)) {
  Table<Sequences> table{};
  std::size_t n = 0;
  for (int i = 0; i < Sequences; ++i)
    for (int k = 0; k < kDvSegmentsPerSequence; ++k)
      for (std::size_t j = 0; j < kDvMacroblocksPerSegment; ++j)
        table[n++] = place((i + kRowOffset[j]) % Sequences, kColumn[j], k);
  return table;
}

constexpr Table<12> k625 = Build<12>(Macroblock625);
constexpr Table<10> k525 = Build<10>(Macroblock525);

constexpr DvSegmentMap kMap625{DvSystem::System625_50, 720, 576, 12 * kDvSegmentsPerSequence, k625};
constexpr DvSegmentMap kMap525{DvSystem::System525_60, 720, 480, 10 * kDvSegmentsPerSequence, k525};

}  // namespace

const DvSegmentMap& DvSegments(DvSystem system) {
  return system == DvSystem::System525_60 ? kMap525 : kMap625;
}

DvSegmentSet DvSegmentMap::Covering(int x, int y, int w, int h) const {
  DvSegmentSet set;
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + w, width), bottom = std::min(y + h, height);
  if (left >= right || top >= bottom) return set;
  for (std::size_t n = 0; n < macroblocks.size(); ++n) {
    const DvMacroblock& mb = macroblocks[n];
    if (mb.x < right && left < mb.x + mb.width && mb.y < bottom && top < mb.y + mb.height)
      set.set(n / kDvMacroblocksPerSegment);
  }
  return set;
}

}  // namespace tavrin
