#pragma once
// Builds DV frames for the pack tests: every byte starts as 0xFF, so every pack
// is empty and the header's reserved bytes hold all ones as in recorded data;
// then packs are placed by sequence and slot. The offsets are worked out here
// from the DIF block layout rather than taken from the code under test.
#include "dv/DvPacks.h"
#include "dv/DvSystem.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

namespace tavrin {

// Readable failure messages for the pack records.
inline void PrintTo(const TTimecodeFields& t, std::ostream* os) {
  *os << int(t.Hours) << ':' << int(t.Minutes) << ':' << int(t.Seconds) << ':' << int(t.Frames);
}
inline void PrintTo(const TDatecodeFields& d, std::ostream* os) {
  *os << d.Year << '-' << int(d.Month) << '-' << int(d.Day) << ' ' << int(d.Hour) << ':' << int(d.Minute) << ':'
      << int(d.Second);
}
inline void PrintTo(const TDvAudioInfo& a, std::ostream* os) {
  *os << a.SampleRate << " Hz " << a.Bits << " bits " << a.Channels << " ch";
}

namespace test {

using PackBytes = std::array<std::uint8_t, 5>;  // id, PC1..PC4

class DvFrameBuilder {
 public:
  explicit DvFrameBuilder(DvSystem system = DvSystem::System625_50)
      : bytes_(DvSystemFacts(system).frameSize, 0xFF) {
    for (std::size_t s = 0; s < Sequences(); ++s) bytes_[s * kSequence + 3] = DvSystemFacts(system).headerSystemByte;
  }

  std::size_t Sequences() const { return bytes_.size() / kSequence; }

  // Subcode slot 0..11: blocks 1 and 2, six sync blocks of 8 bytes from byte 3
  // of the block, the pack after the 2-byte id and a reserved byte.
  static std::size_t SubcodeOffset(std::size_t seq, std::size_t slot) {
    return seq * kSequence + (1 + slot / 6) * 80 + 3 + (slot % 6) * 8 + 3;
  }
  // VAUX slot 0..44: blocks 3, 4 and 5, fifteen packs after the 3-byte block id.
  static std::size_t VauxOffset(std::size_t seq, std::size_t slot) {
    return seq * kSequence + (3 + slot / 15) * 80 + 3 + (slot % 15) * 5;
  }
  // Audio block 0..8 (blocks 6, 22, ..., 134); its AAUX pack is at byte 3.
  static std::size_t AudioBlockOffset(std::size_t seq, std::size_t k) { return seq * kSequence + (6 + 16 * k) * 80; }

  DvFrameBuilder& Subcode(std::size_t seq, std::size_t slot, PackBytes pack) {
    return Put(SubcodeOffset(seq, slot), pack);
  }
  DvFrameBuilder& Vaux(std::size_t seq, std::size_t slot, PackBytes pack) { return Put(VauxOffset(seq, slot), pack); }
  DvFrameBuilder& Aaux(std::size_t seq, std::size_t k, PackBytes pack) {
    return Put(AudioBlockOffset(seq, k) + 3, pack);
  }
  DvFrameBuilder& Byte(std::size_t offset, std::uint8_t value) {
    bytes_.at(offset) = value;
    return *this;
  }
  DvFrameBuilder& Put(std::size_t offset, PackBytes pack) {
    for (std::size_t i = 0; i < pack.size(); ++i) bytes_.at(offset + i) = pack[i];
    return *this;
  }

  std::vector<std::uint8_t> Build() const { return bytes_; }

  static constexpr std::size_t kSequence = 12000;

 private:
  std::vector<std::uint8_t> bytes_;
};

inline PackBytes PackAt(std::span<const std::uint8_t> frame, std::size_t offset) {
  return {frame[offset], frame[offset + 1], frame[offset + 2], frame[offset + 3], frame[offset + 4]};
}

}  // namespace test
}  // namespace tavrin
