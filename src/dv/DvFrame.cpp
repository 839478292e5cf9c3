#include "dv/DvFrame.h"

#include "dv/DvSystem.h"

namespace tavrin {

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
  if (frame.size() <= kSystemByte) return std::nullopt;
  const auto system = DvSystemForHeaderByte(frame[kSystemByte]);
  if (!system) return std::nullopt;
  return *system == DvSystem::System525_60;
}

}  // namespace tavrin
