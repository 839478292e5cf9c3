#include "dv/DvSystem.h"

#include <array>

namespace tavrin {
namespace {

// Audio sample counts per frame from IEC 61834-2 and SMPTE 314M. The minimum
// is the base that the AAUX AF_SIZE field is added to; the maximum is the
// largest count an unlocked recorder may put into one frame.
constexpr std::array<DvAudioSampleRange, 3> kAudio525 = {{
    {48000, 1580, 1620},
    {44100, 1452, 1489},
    {32000, 1053, 1080},
}};
constexpr std::array<DvAudioSampleRange, 3> kAudio625 = {{
    {48000, 1896, 1944},
    {44100, 1742, 1786},
    {32000, 1264, 1296},
}};

// Locked 48 kHz audio (SMPTE 314M): 48000 x 1001 / 30000 = 1601.6 samples per
// frame, so five frames carry 8008 samples, split 1600 + 4 x 1602.
constexpr bool InSampleRateOrder(const std::array<DvAudioSampleRange, 3>& ranges) {
  for (std::size_t i = 0; i < ranges.size(); ++i)
    if (ranges[i].sampleRate != kDvSampleRates[i]) return false;
  return true;
}
static_assert(InSampleRateOrder(kAudio525) && InSampleRateOrder(kAudio625));

constexpr std::array<std::uint16_t, 5> kLocked525 = {1600, 1602, 1602, 1602, 1602};
constexpr std::array<std::uint16_t, 1> kLocked625 = {1920};  // 48000 / 25

// IEC 61834-2 / SMPTE 314M: a DIF sequence is 150 blocks of 80 bytes (12000
// bytes); 525/60 frames have 10 sequences, 625/50 frames 12.
constexpr std::array<DvSystemInfo, 2> kSystems = {{
    {DvSystem::System525_60, 120000, 10, {30000, 1001}, 0x3F, kAudio525, kLocked525},
    {DvSystem::System625_50, 144000, 12, {25, 1}, 0xBF, kAudio625, kLocked625},
}};

}  // namespace

const DvSystemInfo& DvSystemFacts(DvSystem system) {
  return kSystems[system == DvSystem::System525_60 ? 0 : 1];
}

std::optional<DvSystem> DvSystemForFrameSize(std::size_t frameSize) {
  for (const auto& info : kSystems)
    if (info.frameSize == frameSize) return info.system;
  return std::nullopt;
}

std::optional<DvSystem> DvSystemForHeaderByte(std::uint8_t headerByte) {
  for (const auto& info : kSystems)
    if (info.headerSystemByte == headerByte) return info.system;
  return std::nullopt;
}

std::optional<DvAudioSampleRange> DvAudioSamples(DvSystem system, std::uint32_t sampleRate) {
  for (const auto& range : DvSystemFacts(system).audioSamples)
    if (range.sampleRate == sampleRate) return range;
  return std::nullopt;
}

std::uint16_t DvLocked48kSamples(DvSystem system, std::uint64_t frameIndex) {
  const auto pattern = DvSystemFacts(system).locked48kSamples;
  return pattern[frameIndex % pattern.size()];
}

}  // namespace tavrin
