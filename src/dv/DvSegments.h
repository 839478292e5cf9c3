#pragma once
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dv/DvSystem.h"

// Which pixels each compressed piece of a DV frame holds (IEC 61834-2,
// SMPTE 314M), so that a change to part of the picture needs new bytes only
// where it falls.
//
// The picture is cut into macroblocks (625/50, 4:2:0: 16 x 16; 525/60,
// 4:1:1: 32 x 8, except the right-hand 16 pixels, cut 16 x 16), grouped into
// 27-macroblock superblocks laid out in 5 columns and as many rows as the
// system has DIF sequences. A video segment is five macroblocks taken from
// five different superblock columns and rows and compressed together into
// five DIF blocks, which no other segment's bits ever reach: segment k of
// DIF sequence i holds macroblock k of the superblocks
//   (row (i + 2) mod n, column 2), ((i + 6) mod n, 1), ((i + 8) mod n, 3),
//   (i, 0), ((i + 4) mod n, 4)
// in that order. Inside a superblock the macroblocks run down and up its
// macroblock columns in turn (3 rows deep for 625/50, 6 for 525/60). In
// 525/60 the superblocks of columns 0 and 1, and of 2 and 3, share one
// macroblock column: the first holds its top three macroblocks, the second
// its bottom three, where its own run starts; column 4 ends on the three
// 16 x 16 macroblocks at the right edge.
//
// The tables are built at compile time; nothing here allocates.
namespace tavrin {

inline constexpr int kDvSegmentsPerSequence = 27;
inline constexpr int kDvMacroblocksPerSegment = 5;
inline constexpr int kDvMaxSegments = 12 * kDvSegmentsPerSequence;
// The five DIF blocks of a segment lie back to back in its sequence.
inline constexpr std::size_t kDvSegmentBytes = 5 * 80;

struct DvMacroblock {
  std::uint16_t x = 0, y = 0, width = 0, height = 0;  // luma pixels
  std::uint8_t superblockRow = 0, superblockColumn = 0;
  friend constexpr bool operator==(const DvMacroblock&, const DvMacroblock&) = default;
};

// A set of segments, by number (DIF sequence x 27 + segment in sequence).
using DvSegmentSet = std::bitset<kDvMaxSegments>;

struct DvSegmentMap {
  DvSystem system;
  int width, height;  // the picture
  int segments;       // DIF sequences x 27
  // The five macroblocks of segment s at [5 s, 5 s + 5), in the order of
  // their DIF blocks.
  std::span<const DvMacroblock> macroblocks;

  std::span<const DvMacroblock, kDvMacroblocksPerSegment> Segment(int s) const {
    return macroblocks.subspan(std::size_t(s) * kDvMacroblocksPerSegment).first<kDvMacroblocksPerSegment>();
  }
  // Every segment with a macroblock that shares a pixel with the rectangle
  // (clipped to the picture; empty for an empty one).
  DvSegmentSet Covering(int x, int y, int w, int h) const;
};

const DvSegmentMap& DvSegments(DvSystem system);

// Byte offset in the frame of segment s's first DIF block: a sequence is a
// header, two subcode and three VAUX blocks, then nine runs of one audio
// block followed by 15 video blocks (three segments).
constexpr std::size_t DvSegmentOffset(int s) {
  const std::size_t sequence = std::size_t(s) / kDvSegmentsPerSequence;
  const std::size_t firstVideo = std::size_t(s % kDvSegmentsPerSequence) * kDvMacroblocksPerSegment;
  const std::size_t block = 6 + (firstVideo / 15) * 16 + 1 + firstVideo % 15;
  return sequence * 150 * 80 + block * 80;
}

}  // namespace tavrin
