#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "dv/DvSystem.h"

// Where the metadata packs of a DV frame live (IEC 61834, SMPTE 314M).
//
// A frame is a run of DIF sequences of 12000 bytes: 10 in 525/60, 12 in
// 625/50. A sequence is 150 DIF blocks of 80 bytes, and each block starts with
// a 3-byte block id. The blocks that carry packs, by index in the sequence:
//
//   block 0          header; byte 3 names the system (DvSystem.h)
//   blocks 1, 2      subcode: 6 sync blocks of 8 bytes each, starting at byte 3
//                    of the block; a sync block is a 2-byte id, one reserved
//                    byte and a pack, so the packs start at 6, 14, 22, 30, 38, 46
//   blocks 3, 4, 5   VAUX: 15 packs back to back after the block id, at 3 + 5k
//   6 + 16k, k < 9   audio: one AAUX pack right after the block id, at 3
//
// The 3-byte block id: section type in bits 7..5 of byte 0 (0 header,
// 1 subcode, 2 VAUX, 3 audio, 4 video), the DIF sequence number in bits 7..4
// of byte 1, the block's number within its section in byte 2.
//
// A pack is 5 bytes: the pack id, then PC1..PC4. Id 0xFF marks an empty pack.
// Frames are searched sequence by sequence; inside a sequence the 12 subcode
// packs come before the 45 VAUX packs.
namespace tavrin {

inline constexpr std::size_t kDifBlockSize = 80;
inline constexpr std::size_t kDifBlocksPerSequence = 150;
inline constexpr std::size_t kDifSequenceSize = kDifBlockSize * kDifBlocksPerSequence;
inline constexpr std::size_t kDvPackSize = 5;

// Pack ids (IEC 61834-4) this program reads or writes.
inline constexpr std::uint8_t kPackTitleTimecode = 0x13;
inline constexpr std::uint8_t kPackAauxSource = 0x50;
inline constexpr std::uint8_t kPackAauxSourceControl = 0x51;
inline constexpr std::uint8_t kPackVauxSourceControl = 0x61;
inline constexpr std::uint8_t kPackRecDate = 0x62;
inline constexpr std::uint8_t kPackRecTime = 0x63;
inline constexpr std::uint8_t kPackEmpty = 0xFF;

inline constexpr std::size_t kSubcodePacksPerSequence = 12;
inline constexpr std::size_t kVauxPacksPerSequence = 45;
inline constexpr std::size_t kAudioBlocksPerSequence = 9;

namespace dvlayout {

constexpr std::array<std::uint16_t, kSubcodePacksPerSequence + kVauxPacksPerSequence> PackOffsets() {
  std::array<std::uint16_t, kSubcodePacksPerSequence + kVauxPacksPerSequence> offsets{};
  std::size_t i = 0;
  for (std::size_t block = 1; block <= 2; ++block)
    for (std::size_t syncBlock = 0; syncBlock < 6; ++syncBlock)
      offsets[i++] = std::uint16_t(block * kDifBlockSize + 3 + syncBlock * 8 + 3);
  for (std::size_t block = 3; block <= 5; ++block)
    for (std::size_t k = 0; k < 15; ++k) offsets[i++] = std::uint16_t(block * kDifBlockSize + 3 + k * kDvPackSize);
  return offsets;
}

constexpr std::array<std::uint16_t, kAudioBlocksPerSequence> AudioBlockOffsets() {
  std::array<std::uint16_t, kAudioBlocksPerSequence> offsets{};
  for (std::size_t k = 0; k < kAudioBlocksPerSequence; ++k)
    offsets[k] = std::uint16_t((6 + 16 * k) * kDifBlockSize);
  return offsets;
}

}  // namespace dvlayout

// Offsets within a DIF sequence of every pack that may hold subcode or VAUX
// information, in search order: the first kSubcodePacksPerSequence are the
// subcode packs, the rest the VAUX packs.
inline constexpr auto kDvPackOffsets = dvlayout::PackOffsets();
// Offsets within a DIF sequence of the nine audio blocks; the AAUX pack is at
// byte 3 of each.
inline constexpr auto kAudioBlockOffsets = dvlayout::AudioBlockOffsets();
inline constexpr std::size_t kAauxPackOffset = 3;

using DvPack = std::span<const std::uint8_t, kDvPackSize>;
using DvAudioBlock = std::span<const std::uint8_t, kDifBlockSize>;

// Whole DIF sequences in the buffer; trailing bytes that do not fill one are
// never looked at.
constexpr std::size_t DifSequenceCount(std::span<const std::uint8_t> frame) {
  return frame.size() / kDifSequenceSize;
}

// The first subcode or VAUX pack with this id, in search order. Only the id
// byte is compared.
std::optional<DvPack> FindDvPack(std::span<const std::uint8_t> frame, std::uint8_t packId);
// The first audio block whose AAUX pack has this id, sequence by sequence.
std::optional<DvAudioBlock> FindAudioAuxBlock(std::span<const std::uint8_t> frame, std::uint8_t packId);
// The one rule for whether bytes are a DV frame. A stream is judged DV by it
// wherever a file is listed or played (avi/AviDvStream.h: the record, the AVI
// splitter and, through the types it gives, the DV splitter, the date
// detector and the decoder), so that a file is DV everywhere or nowhere,
// whatever codec its AVI header names. The bytes are a DV frame when they
// are exactly one system's frame size, the first DIF sequence starts with its
// header, subcode, VAUX and audio blocks where the layout puts them (section
// type, sequence 0, block 0 each), and the header's 525/625 flag (DSF) names
// the system of that size. Reserved and arbitrary bits are not looked at:
// recorders differ there. A dozen byte reads, no allocation.
std::optional<DvSystem> DvFrameSystem(std::span<const std::uint8_t> frame);
// The same rule on the first bytes of a frame alone (at least
// kDvFrameHeadSize): the system its header names when the header, subcode,
// VAUX and audio blocks of the first sequence sit where the layout puts them.
// How a stream of frames without a container (raw DV) is walked frame by
// frame without reading whole frames.
inline constexpr std::size_t kDvFrameHeadSize = (kAudioBlockOffsets[0] / kDifBlockSize + 1) * kDifBlockSize;
std::optional<DvSystem> DvFrameHeadSystem(std::span<const std::uint8_t> head);
inline bool IsDvFrame(std::span<const std::uint8_t> frame) { return DvFrameSystem(frame).has_value(); }

// True for 525/60, false for 625/50, none when byte 3 of the frame is neither
// system's header byte.
std::optional<bool> ReadSystem525(std::span<const std::uint8_t> frame);

}  // namespace tavrin
