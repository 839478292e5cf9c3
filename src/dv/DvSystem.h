#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The facts that differ between the two standard-definition DV systems, kept in
// one table so that code asks for them instead of spelling out NTSC or PAL
// numbers.
namespace tavrin {

enum class DvSystem : std::uint8_t {
  System525_60,  // NTSC countries: 29.97 frames per second, 10 DIF sequences
  System625_50,  // PAL/SECAM countries: 25 frames per second, 12 DIF sequences
};

// Sampling rates by the SMP code of the AAUX SOURCE pack (PC4 bits 5..3);
// codes 3..7 are reserved.
inline constexpr std::array<std::uint32_t, 3> kDvSampleRates = {48000, 44100, 32000};

// Frames per second as an exact fraction.
struct DvFrameRate {
  std::int32_t numerator;
  std::int32_t denominator;
};

// How many audio samples one frame may carry at one sampling rate. The AAUX
// SOURCE pack stores the count of a frame as `min` plus its AF_SIZE field.
struct DvAudioSampleRange {
  std::uint32_t sampleRate;  // Hz
  std::uint16_t min;
  std::uint16_t max;
};

struct DvSystemInfo {
  DvSystem system;
  std::size_t frameSize;  // bytes of one frame = difSequences x one DIF sequence
  int difSequences;
  DvFrameRate frameRate;
  // Byte 3 of the header DIF block: the DSF flag in bit 7 (0 = 525/60,
  // 1 = 625/50) with the reserved bits 6..0 all ones.
  std::uint8_t headerSystemByte;
  // One range per entry of kDvSampleRates, in the same order.
  std::span<const DvAudioSampleRange> audioSamples;
  // Samples per frame of 48 kHz audio locked to the video clock, repeating
  // from the first frame: five frames carry 8008 samples in 525/60, every
  // frame 1920 in 625/50.
  std::span<const std::uint16_t> locked48kSamples;
};

const DvSystemInfo& DvSystemFacts(DvSystem system);

// The system whose frames have exactly this many bytes, if any.
std::optional<DvSystem> DvSystemForFrameSize(std::size_t frameSize);
// The system named by byte 3 of a header block; only the exact values of the
// table count.
std::optional<DvSystem> DvSystemForHeaderByte(std::uint8_t headerByte);
// The per-frame sample range of one sampling rate; none for a rate DV does not
// carry.
std::optional<DvAudioSampleRange> DvAudioSamples(DvSystem system, std::uint32_t sampleRate);
// Samples in frame `frameIndex` (counted from 0) of locked 48 kHz audio.
std::uint16_t DvLocked48kSamples(DvSystem system, std::uint64_t frameIndex);

}  // namespace tavrin
