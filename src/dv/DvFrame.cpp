/*
 * Recognises DV frames from their size and first-sequence block ids, and finds packs in them.
 * DvFrameSystem needs the size-derived system and DvFrameHeadSystem's header-derived system to
 * agree, and the header check reads only the first seven blocks, 560 bytes. The pack searches scan
 * sequences in order and return the first block whose id byte matches.
 */
#include "dv/DvFrame.h"

#include "dv/DvSystem.h"

namespace tavrin {
namespace {

enum class DifSection : std::uint8_t { Header = 0, Subcode = 1, Vaux = 2, Audio = 3 };

// Block `block` of the first sequence is block 0 of `section`.
bool FirstBlockOf(std::span<const std::uint8_t> frame, std::size_t block, DifSection section) {
  const std::uint8_t* id = frame.data() + block * kDifBlockSize;
  // Checks the section type, that the sequence number is 0 and that the block number is 0.
  return id[0] >> 5 == std::uint8_t(section) && id[1] >> 4 == 0 && id[2] == 0;
}

}  // namespace

std::optional<DvSystem> DvFrameHeadSystem(std::span<const std::uint8_t> head) {
  if (head.size() < kDvFrameHeadSize) return std::nullopt;
  // The first audio block is block 480 / 80 = 6, so the head check reads blocks 0 to 6.
  constexpr std::size_t kFirstAudioBlock = kAudioBlockOffsets[0] / kDifBlockSize;
  if (!FirstBlockOf(head, 0, DifSection::Header) || !FirstBlockOf(head, 1, DifSection::Subcode) ||
      !FirstBlockOf(head, 3, DifSection::Vaux) || !FirstBlockOf(head, kFirstAudioBlock, DifSection::Audio))
    return std::nullopt;
  constexpr std::size_t kSystemByte = 3;
  // Only the DSF bit is tested: set means 625/50, clear means 525/60.
  return head[kSystemByte] & 0x80 ? DvSystem::System625_50 : DvSystem::System525_60;
}

std::optional<DvSystem> DvFrameSystem(std::span<const std::uint8_t> frame) {
  const std::optional<DvSystem> bySize = DvSystemForFrameSize(frame.size());
  // A buffer of a 525/60 size whose DSF bit is set gives none, as does any size that is no
  // system's.
  if (!bySize || DvFrameHeadSystem(frame) != bySize) return std::nullopt;
  return bySize;
}

std::optional<DvPack> FindDvPack(std::span<const std::uint8_t> frame, std::uint8_t packId) {
  const std::size_t sequences = DifSequenceCount(frame);
  for (std::size_t s = 0; s < sequences; ++s) {
    const auto sequence = frame.subspan(s * kDifSequenceSize, kDifSequenceSize);
    for (const std::uint16_t offset : kDvPackOffsets)
      if (sequence[offset] == packId) return DvPack(sequence.subspan(offset, kDvPackSize));
  }
  return std::nullopt;
}

std::optional<DvAudioBlock> FindAudioAuxBlock(std::span<const std::uint8_t> frame, std::uint8_t packId) {
  const std::size_t sequences = DifSequenceCount(frame);
  for (std::size_t s = 0; s < sequences; ++s) {
    const auto sequence = frame.subspan(s * kDifSequenceSize, kDifSequenceSize);
    for (const std::uint16_t offset : kAudioBlockOffsets)
      if (sequence[offset + kAauxPackOffset] == packId) return DvAudioBlock(sequence.subspan(offset, kDifBlockSize));
  }
  return std::nullopt;
}

std::optional<bool> ReadSystem525(std::span<const std::uint8_t> frame) {
  constexpr std::size_t kSystemByte = 3;  // header block of the first sequence
  // Shorter buffers have no header byte to read, so they give none.
  if (frame.size() <= kSystemByte) return std::nullopt;
  const auto system = DvSystemForHeaderByte(frame[kSystemByte]);
  if (!system) return std::nullopt;
  return *system == DvSystem::System525_60;
}

}  // namespace tavrin
