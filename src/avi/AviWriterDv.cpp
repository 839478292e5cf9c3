/*
 * Builds AviStreamSpec descriptions for DV type 1 streams, DV type 2 video streams and PCM audio
 * streams, and reads a DVINFO from a DV frame. Both DV builders start from DvStream's shared type,
 * handler, frame rate and picture size, then append the DVINFO block to the format bytes; type 2
 * puts a BITMAPINFOHEADER before it. DvInfoFromFrame fills the DVINFO with pack values, using
 * kNoPack for any pack the frame lacks.
 */
#include "avi/AviWriterDv.h"

#include "avi/RiffCursor.h"
#include "dv/DvFrame.h"

#include <optional>

namespace tavrin {
namespace {

constexpr std::uint8_t kPackVauxSource = 0x60;
constexpr std::uint16_t kDvWidth = 720;
constexpr std::uint32_t kNoPack = 0xFFFFFFFFu;

// Lines of the picture: 480 in 525/60, 576 in 625/50 (IEC 61834-2).
std::uint16_t DvHeight(DvSystem system) { return system == DvSystem::System525_60 ? 480 : 576; }

// Reads bytes 1 to 4 of the pack, after its first byte, as one little-endian value.
std::uint32_t PackValue(std::optional<DvPack> pack) { return pack ? avi::Le32(pack->data() + 1) : kNoPack; }

// Does the same for an AAUX pack searched in one half of the frame, where the pack lies
// kAauxPackOffset bytes into its block.
std::uint32_t AauxValue(std::span<const std::uint8_t> half, std::uint8_t packId) {
  const auto block = FindAudioAuxBlock(half, packId);
  return block ? avi::Le32(block->data() + kAauxPackOffset + 1) : kNoPack;
}

AviStreamSpec DvStream(FourCC type, DvSystem system) {
  const DvSystemInfo& facts = DvSystemFacts(system);
  AviStreamSpec stream;
  stream.type = type;
  stream.handler = avi::kDvsd;
  // Taking scale from the denominator and rate from the numerator makes one stream unit last one
  // frame.
  stream.scale = std::uint32_t(facts.frameRate.denominator);
  stream.rate = std::uint32_t(facts.frameRate.numerator);
  stream.width = kDvWidth;
  stream.height = DvHeight(system);
  return stream;
}

// The DVINFO goes after whatever the format already holds: nothing for type 1, and the
// BITMAPINFOHEADER for type 2.
void AppendDvInfo(std::vector<std::uint8_t>& format, const avi::DvInfo& info) {
  const std::size_t at = format.size();
  format.resize(at + avi::DvInfo::kSize);
  info.Write(std::span<std::uint8_t, avi::DvInfo::kSize>(format.data() + at, avi::DvInfo::kSize));
}

}  // namespace

AviStreamSpec DvType1Stream(DvSystem system, const avi::DvInfo& info) {
  AviStreamSpec stream = DvStream(avi::kIavs, system);
  AppendDvInfo(stream.format, info);
  return stream;
}

AviStreamSpec DvType2VideoStream(DvSystem system, const avi::DvInfo& info) {
  AviStreamSpec stream = DvStream(avi::kVids, system);
  avi::BitmapInfoHeader bih;
  bih.width = stream.width;
  bih.height = stream.height;
  bih.bitCount = 24;  // what the DV decoder delivers
  bih.compression = avi::kDvsd;
  bih.sizeImage = std::uint32_t(DvSystemFacts(system).frameSize);
  stream.format.resize(avi::BitmapInfoHeader::kSize);
  bih.Write(std::span<std::uint8_t, avi::BitmapInfoHeader::kSize>(stream.format.data(), avi::BitmapInfoHeader::kSize));
  AppendDvInfo(stream.format, info);
  return stream;
}

AviStreamSpec PcmAudioStream(std::uint32_t sampleRate, std::uint16_t channels, std::uint16_t bitsPerSample) {
  avi::WaveFormatEx wave;
  wave.channels = channels;
  wave.samplesPerSec = sampleRate;
  // Bits are rounded up to whole bytes. For example, 2 channels of 16 bits give a blockAlign of 4,
  // and at 48000 Hz an avgBytesPerSec of 192000.
  wave.blockAlign = std::uint16_t(channels * ((bitsPerSample + 7) / 8));
  wave.avgBytesPerSec = sampleRate * wave.blockAlign;
  wave.bitsPerSample = bitsPerSample;

  AviStreamSpec stream;
  stream.type = avi::kAuds;
  // One unit is one block: scale / rate = blockAlign / avgBytesPerSec seconds.
  stream.scale = wave.blockAlign;
  stream.rate = wave.avgBytesPerSec;
  // A nonzero sampleSize makes each stream unit one block of bytes rather than one chunk.
  stream.sampleSize = wave.blockAlign;
  stream.format.resize(avi::WaveFormatEx::kSize);
  wave.Write(std::span<std::uint8_t, avi::WaveFormatEx::kSize>(stream.format.data(), avi::WaveFormatEx::kSize));
  return stream;
}

avi::DvInfo DvInfoFromFrame(std::span<const std::uint8_t> frame) {
  // The first half of the DIF sequences carries the first channel pair, the
  // second half the second.
  const std::size_t half = DifSequenceCount(frame) / 2 * kDifSequenceSize;
  const auto first = frame.first(half);
  const auto second = frame.subspan(half, half);
  avi::DvInfo info;
  info.aauxSrc = AauxValue(first, kPackAauxSource);
  info.aauxCtl = AauxValue(first, kPackAauxSourceControl);
  info.aauxSrc1 = AauxValue(second, kPackAauxSource);
  info.aauxCtl1 = AauxValue(second, kPackAauxSourceControl);
  // The VAUX packs are searched across the whole frame, not in one half.
  info.vauxSrc = PackValue(FindDvPack(frame, kPackVauxSource));
  info.vauxCtl = PackValue(FindDvPack(frame, kPackVauxSourceControl));
  return info;
}

}  // namespace tavrin
