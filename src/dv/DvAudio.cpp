#include "dv/DvAudio.h"

#include "dv/DvFrame.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>

namespace tavrin {
namespace {

// Sample bytes of an audio block follow the block id and the AAUX pack.
constexpr std::size_t kAudioDataOffset = kAauxPackOffset + kDvPackSize;  // 8
constexpr std::size_t kAudioDataBytes = kDifBlockSize - kAudioDataOffset;  // 72
// The shuffle formula's 9 is the audio blocks of a sequence.
static_assert(kAudioBlocksPerSequence == 9);

constexpr std::uint16_t kError16 = 0x8000;
constexpr std::uint16_t kError12 = 0x800;
// The only rate with 12-bit sound: IEC 61834-2 allows non-linear samples at
// 32 kHz, where they make room for a second stereo pair.
constexpr std::uint32_t kRate12Bit = 32000;

// AAUX SOURCE (0x50):
//   PC1  bit 7 LF (0 = locked, 1 = unlocked), bit 6 reserved (1),
//        bits 5..0 AF_SIZE: samples of this frame minus the system's minimum
//   PC2  bit 7 SM (0), bits 6..5 CHN (channels per audio block: 0 = one,
//        1 = two), bit 4 PA (1 = the channels are independent), bits 3..0
//        the audio mode of this half (0xF = no information)
//   PC3  bit 7 reserved (1), bit 6 ML (1 = not multi-language), bit 5 50/60
//        (1 = 625/50), bits 4..0 STYPE (0: two audio blocks per frame)
//   PC4  bit 7 EF (1 = emphasis off), bit 6 TC (1), bits 5..3 SMP (rate
//        code, the index in kDvSampleRates), bits 2..0 QU (0 = 16-bit,
//        1 = 12-bit)
constexpr std::uint8_t kLfUnlocked = 0x80;
constexpr std::uint8_t kAfSizeMask = 0x3F;
constexpr std::uint8_t kPc1Reserved = 0x40;
constexpr std::uint8_t kAudioModeMask = 0x0F;
constexpr std::uint8_t kAudioModeNone = 0x0F;
constexpr std::uint8_t kPc3Fixed = 0xC0;  // reserved bit, not multi-language
constexpr std::uint8_t kPc3System625 = 0x20;
constexpr std::uint8_t kPc4Fixed = 0xC0;  // emphasis off
constexpr unsigned kQuantCode16 = 0;
constexpr unsigned kQuantCode12 = 1;
// PC2 per half, as recorders write them: 16-bit is one channel per half
// (mode 0 = channel 1, 1 = channel 2); 12-bit is a pair per half marked as
// independent channels, the second half "no information" when it is unused.
constexpr std::uint8_t kPc2Linear[2] = {0x00, 0x01};
constexpr std::uint8_t kPc2Pair = 0x30;
constexpr std::uint8_t kPc2PairUnused = kPc2Pair | kAudioModeNone;

// AAUX SOURCE CONTROL (0x51) as Windows' DV driver describes an ordinary
// recording:
// copying free, no source or compression information (PC1 = 0x3F); recording
// neither starting nor ending, original recording, no insert (PC2 = 0xCF);
// forward at normal speed (PC3 = 0xA0); no genre (PC4 = 0xFF).
constexpr std::array<std::uint8_t, kDvPackSize> kSourceControlPack = {kPackAauxSourceControl, 0x3F, 0xCF, 0xA0,
                                                                      0xFF};

// Where the two packs go (IEC 61834-4): even sequences carry them in audio
// blocks 3 and 4, odd sequences in blocks 0 and 1.
std::size_t SourceBlock(std::size_t sequence) { return sequence % 2 == 0 ? 3 : 0; }

std::size_t BytesPerSample(std::uint32_t bits) { return bits == 12 ? 3 : 2; }

bool IsCarried(const DvAudioFormat& f) {
  const bool rateKnown = std::find(kDvSampleRates.begin(), kDvSampleRates.end(), f.sampleRate) != kDvSampleRates.end();
  const bool shape = (f.bits == 16 && f.channels == 2) ||
                     (f.bits == 12 && f.sampleRate == kRate12Bit && (f.channels == 2 || f.channels == 4));
  // The locked pattern of the system table is the 48 kHz one.
  const bool lock = !f.locked || f.sampleRate == kDvSampleRates[0];
  return rateKnown && shape && lock;
}

// Channels stored per half: one 16-bit channel, or one 12-bit pair.
std::uint32_t ChannelsPerHalf(std::uint32_t bits) { return bits == 12 ? 2 : 1; }

struct FrameLayout {
  DvSystem system;
  std::size_t halfSequences;  // H
};

std::optional<FrameLayout> LayoutOf(std::size_t frameSize) {
  const auto system = DvSystemForFrameSize(frameSize);
  if (!system) return std::nullopt;
  return FrameLayout{*system, std::size_t(DvSystemFacts(*system).difSequences) / 2};
}

// The shuffle puts sample n of a half in audio block m = n mod 9H (H the
// sequences of a half) at place n div 9H of that block. So the samples of one
// block are every 9H-th, in order; the block's sequence and number depend on
// m alone. Walking block by block reads each block once, front to back, and
// costs no division per sample; the sound of every frame of a tape goes
// through here.
constexpr std::size_t kMostBlocksPerHalf = kAudioBlocksPerSequence * 6;  // 625/50: 54
struct HalfBlocks {
  std::size_t count = 0;                                 // 9H
  std::array<std::uint32_t, kMostBlocksPerHalf> data{};  // offset of block m's first sample in the half
};
const HalfBlocks& HalfBlockTable(DvSystem system) {
  static const std::array<HalfBlocks, 2> tables = [] {
    std::array<HalfBlocks, 2> all{};
    for (const DvSystem system : {DvSystem::System525_60, DvSystem::System625_50}) {
      HalfBlocks& blocks = all[std::size_t(system)];
      blocks.count = kAudioBlocksPerSequence * std::size_t(DvSystemFacts(system).difSequences / 2);
      for (std::uint32_t m = 0; m < blocks.count; ++m) {
        // Sample m is the first one of block m; 16-bit or 12-bit alike.
        const DvAudioPosition p = DvAudioSamplePosition(system, 16, m);
        blocks.data[m] = std::uint32_t(p.sequence * kDifSequenceSize + kAudioBlockOffsets[p.block] + p.byte);
      }
    }
    return all;
  }();
  return tables[std::size_t(system)];
}

// Calls visit(at, n) for the first `samples` samples of a half, `at` being
// where sample n lies in the half; the same place of the other half holds
// the same sample of the other channel (or pair).
template <std::size_t Width, typename Visit>
void ForEachSample(DvSystem system, std::size_t samples, Visit&& visit) {
  const HalfBlocks& blocks = HalfBlockTable(system);
  const std::size_t rows = samples / blocks.count, longer = samples % blocks.count;
  for (std::size_t m = 0; m < blocks.count; ++m) {
    const std::size_t inBlock = rows + (m < longer ? 1 : 0);
    for (std::size_t q = 0; q < inBlock; ++q) visit(blocks.data[m] + q * Width, q * blocks.count + m);
  }
}

std::int16_t Linear16(const std::uint8_t* p) {
  const std::uint16_t raw = std::uint16_t(p[0] << 8 | p[1]);
  return raw == kError16 ? 0 : std::int16_t(raw);
}

void PutLinear16(std::uint8_t* p, std::int16_t sample) {
  // -32768 would read as the error code: one step up is the nearest sample
  // that does not.
  const auto raw = std::uint16_t(sample == std::int16_t(kError16) ? sample + 1 : sample);
  p[0] = std::uint8_t(raw >> 8);
  p[1] = std::uint8_t(raw);
}

void PutPair12(std::uint8_t* p, std::int16_t first, std::int16_t second) {
  const std::uint16_t a = DvAudioCompress12(first);
  const std::uint16_t b = DvAudioCompress12(second);
  p[0] = std::uint8_t(a >> 4);
  p[1] = std::uint8_t(b >> 4);
  p[2] = std::uint8_t((a & 0x0F) << 4 | (b & 0x0F));
}

DvAudioFrame Failure(DvAudioStatus status) {
  DvAudioFrame f;
  f.status = status;
  return f;
}

}  // namespace

DvAudioPosition DvAudioSamplePosition(DvSystem system, std::uint32_t bits, std::uint32_t n) {
  const std::size_t h = std::size_t(DvSystemFacts(system).difSequences) / 2;
  const std::size_t r = n % 3;
  return {(n / 3 + 2 * r) % h, 3 * r + (n % (9 * h)) / (3 * h),
          kAudioDataOffset + (n / (9 * h)) * BytesPerSample(bits)};
}

// The 12-bit code is a 3-bit segment above an 8-bit mantissa. Codes below
// 512 are the linear samples 0..511; from there each segment s (2..7) covers
// twice the range of the one before with 256 codes:
//   s = 2: 512..1023 in steps of 2, ..., s = 7: 16384..32767 in steps of 64
// and a code expands to the lowest sample of its step: (c - 256(s-1)) << (s-1).
// Negative codes mirror the positive ones around -1/2 (one's complement), so
// code -1 - c expands to -1 - expand(c); code 0x800 is left over as the error
// code.
std::int16_t DvAudioExpand12(std::uint16_t code) {
  code &= 0x0FFF;
  if (code == kError12) return 0;
  const auto expandPositive = [](int c) {
    const int segment = c >> 8;
    if (segment < 2) return c;
    const int shift = segment - 1;
    return (c - 256 * shift) << shift;
  };
  const int value = code < kError12 ? expandPositive(code) : -1 - expandPositive(0x0FFF - code);
  return std::int16_t(value);
}

std::uint16_t DvAudioCompress12(std::int16_t sample) {
  // Rounds to the nearest expanded value; rounding up off the top of a
  // segment lands on the first code of the next one, which expands to
  // exactly that sample.
  const auto compressPositive = [](int x) {
    if (x < 512) return x;
    const int shift = std::bit_width(unsigned(x)) - 9;  // 1 for 512..1023, 6 for 16384..32767
    return ((x + (1 << (shift - 1))) >> shift) + 256 * shift;
  };
  if (sample >= 0) return std::uint16_t(std::min(compressPositive(sample), 0x7FF));
  // -1 - c for c up to 0x7FE: code 0x801 (-32641) is the lowest that is not
  // the error code.
  const int mirrored = std::min(compressPositive(-1 - sample), 0x7FE);
  return std::uint16_t((-1 - mirrored) & 0x0FFF);
}

DvAudioFrame ReadDvAudioFormat(std::span<const std::uint8_t> frame) {
  const auto layout = LayoutOf(frame.size());
  if (!layout) return Failure(DvAudioStatus::NotDvFrame);
  const auto block = FindAudioAuxBlock(frame, kPackAauxSource);
  if (!block) return Failure(DvAudioStatus::NoAudio);
  const auto pack = block->subspan<kAauxPackOffset, kDvPackSize>();

  const unsigned rateCode = (pack[4] >> 3) & 0x07;
  const unsigned quantCode = pack[4] & 0x07;
  if (rateCode >= kDvSampleRates.size() || (quantCode != kQuantCode16 && quantCode != kQuantCode12) ||
      (quantCode == kQuantCode12 && kDvSampleRates[rateCode] != kRate12Bit))
    return Failure(DvAudioStatus::UnsupportedFormat);

  DvAudioFrame result;
  result.format.sampleRate = kDvSampleRates[rateCode];
  result.format.bits = quantCode == kQuantCode12 ? 12 : 16;
  result.format.locked = (pack[1] & kLfUnlocked) == 0;
  result.format.channels = 2;
  if (result.format.bits == 12) {
    const auto secondHalf = frame.subspan(layout->halfSequences * kDifSequenceSize);
    const auto second = FindAudioAuxBlock(secondHalf, kPackAauxSource);
    if (second && ((*second)[kAauxPackOffset + 2] & kAudioModeMask) != kAudioModeNone) result.format.channels = 4;
  }
  // The lock flag is reported as found, whatever the rate: the count of the
  // frame is in the pack either way.
  const DvAudioSampleRange range = *DvAudioSamples(layout->system, result.format.sampleRate);
  result.samples = range.min + (pack[1] & kAfSizeMask);
  if (result.samples > range.max) return Failure(DvAudioStatus::BadSampleCount);
  return result;
}

void PrefetchDvAudio(std::span<const std::uint8_t> frame) {
  const auto layout = LayoutOf(frame.size());
  if (!layout) return;
  // Every block at once, in memory order: the samples are spread across the
  // whole frame.
  const int sequences = DvSystemFacts(layout->system).difSequences;
  for (std::size_t s = 0; s < std::size_t(sequences); ++s)
    for (std::size_t k = 0; k < kAudioBlocksPerSequence; ++k) {
      const std::uint8_t* block = frame.data() + s * kDifSequenceSize + kAudioBlockOffsets[k];
      __builtin_prefetch(block);
      __builtin_prefetch(block + kDifBlockSize - 1);
    }
}

DvAudioFrame DecodeDvAudio(std::span<const std::uint8_t> frame, std::span<std::int16_t> pcm) {
  const DvAudioFrame info = ReadDvAudioFormat(frame);
  if (info.status != DvAudioStatus::Ok) return info;
  const std::uint32_t channels = info.format.channels;
  if (pcm.size() < std::size_t(info.samples) * channels) return Failure(DvAudioStatus::BufferTooSmall);

  const FrameLayout layout = *LayoutOf(frame.size());
  const std::size_t halfBytes = layout.halfSequences * kDifSequenceSize;
  const std::uint32_t bits = info.format.bits;
  const std::uint32_t halves = channels / ChannelsPerHalf(bits);
  PrefetchDvAudio(frame);
  const std::uint8_t* first = frame.data();
  if (bits == 16) {
    // One channel per half.
    const std::uint8_t* second = first + halfBytes;
    ForEachSample<2>(layout.system, info.samples, [&](std::size_t at, std::size_t n) {
      pcm[2 * n] = Linear16(first + at);
      pcm[2 * n + 1] = Linear16(second + at);
    });
  } else {
    // A pair per half; the second half is unused by two channels.
    ForEachSample<3>(layout.system, info.samples, [&](std::size_t at, std::size_t n) {
      for (std::uint32_t half = 0; half < halves; ++half) {
        const std::uint8_t* p = first + half * halfBytes + at;
        std::int16_t* out = pcm.data() + n * channels + 2 * half;
        out[0] = DvAudioExpand12(std::uint16_t(p[0] << 4 | p[2] >> 4));
        out[1] = DvAudioExpand12(std::uint16_t(p[1] << 4 | (p[2] & 0x0F)));
      }
    });
  }
  return info;
}

DvAudioStatus EncodeDvAudio(std::span<std::uint8_t> frame, const DvAudioFormat& format,
                            std::span<const std::int16_t> pcm) {
  const auto layout = LayoutOf(frame.size());
  if (!layout) return DvAudioStatus::NotDvFrame;
  if (!IsCarried(format)) return DvAudioStatus::UnsupportedFormat;
  const DvAudioSampleRange range = *DvAudioSamples(layout->system, format.sampleRate);
  const std::size_t samples = pcm.size() / format.channels;
  if (pcm.size() % format.channels != 0 || samples < range.min || samples > range.max)
    return DvAudioStatus::BadSampleCount;

  const DvSystemInfo& facts = DvSystemFacts(layout->system);
  const bool fourChannels = format.channels == 4;
  const auto rateCode = unsigned(std::find(kDvSampleRates.begin(), kDvSampleRates.end(), format.sampleRate) -
                                 kDvSampleRates.begin());
  const unsigned quantCode = format.bits == 12 ? kQuantCode12 : kQuantCode16;
  std::array<std::uint8_t, kDvPackSize> source = {
      kPackAauxSource,
      std::uint8_t((format.locked ? 0 : kLfUnlocked) | kPc1Reserved | (samples - range.min)),
      0,  // per half, below
      std::uint8_t(kPc3Fixed | (layout->system == DvSystem::System625_50 ? kPc3System625 : 0)),
      std::uint8_t(kPc4Fixed | rateCode << 3 | quantCode),
  };

  for (std::size_t s = 0; s < std::size_t(facts.difSequences); ++s) {
    const auto sequence = frame.subspan(s * kDifSequenceSize, kDifSequenceSize);
    const std::size_t half = s / layout->halfSequences;
    source[2] = format.bits == 16 ? kPc2Linear[half] : (half == 1 && !fourChannels) ? kPc2PairUnused : kPc2Pair;
    const std::size_t sourceBlock = SourceBlock(s);
    for (std::size_t k = 0; k < kAudioBlocksPerSequence; ++k) {
      const auto block = sequence.subspan(kAudioBlockOffsets[k], kDifBlockSize);
      const auto pack = block.subspan(kAauxPackOffset, kDvPackSize);
      if (k == sourceBlock) {
        std::copy(source.begin(), source.end(), pack.begin());
      } else if (k == sourceBlock + 1) {
        std::copy(kSourceControlPack.begin(), kSourceControlPack.end(), pack.begin());
      } else if (pack[0] == kPackAauxSource || pack[0] == kPackAauxSourceControl) {
        // A stray copy elsewhere would be found first by readers that take
        // the first pack of a kind and contradict the new sound.
        std::fill(pack.begin(), pack.end(), kPackEmpty);
      }
      std::fill_n(block.begin() + kAudioDataOffset, kAudioDataBytes, std::uint8_t(0));
    }
  }

  const std::size_t halfBytes = layout->halfSequences * kDifSequenceSize;
  const std::uint32_t halves = format.channels / ChannelsPerHalf(format.bits);
  std::uint8_t* first = frame.data();
  if (format.bits == 16) {
    std::uint8_t* second = first + halfBytes;
    ForEachSample<2>(layout->system, samples, [&](std::size_t at, std::size_t n) {
      PutLinear16(first + at, pcm[2 * n]);
      PutLinear16(second + at, pcm[2 * n + 1]);
    });
  } else {
    ForEachSample<3>(layout->system, samples, [&](std::size_t at, std::size_t n) {
      for (std::uint32_t half = 0; half < halves; ++half) {
        const std::int16_t* in = pcm.data() + n * format.channels + 2 * half;
        PutPair12(first + half * halfBytes + at, in[0], in[1]);
      }
    });
  }
  return DvAudioStatus::Ok;
}

std::optional<std::uint32_t> DvAudioFrameSamples(DvSystem system, const DvAudioFormat& format,
                                                 std::uint64_t frameIndex) {
  if (!IsCarried(format)) return std::nullopt;
  if (format.locked) return DvLocked48kSamples(system, frameIndex);
  // Samples up to the start of frame N: N x rate x den / num. The counts
  // repeat after num / gcd(rate x den, num) frames (5 at 48 kHz in 525/60,
  // 100 at 44.1 kHz), so N is taken within that cycle and nothing overflows.
  const DvFrameRate rate = DvSystemFacts(system).frameRate;
  const std::uint64_t perSecond = std::uint64_t(format.sampleRate) * std::uint64_t(rate.denominator);
  const auto num = std::uint64_t(rate.numerator);
  const std::uint64_t n = frameIndex % (num / std::gcd(perSecond, num));
  return std::uint32_t((n + 1) * perSecond / num - n * perSecond / num);
}

std::size_t DvAudioMaxValues() {
  std::size_t most = 0;
  for (const DvSystem system : {DvSystem::System525_60, DvSystem::System625_50})
    for (const DvAudioSampleRange& range : DvSystemFacts(system).audioSamples)
      most = std::max(most, std::size_t(range.max) * (range.sampleRate == kRate12Bit ? 4 : 2));
  return most;
}

}  // namespace tavrin
