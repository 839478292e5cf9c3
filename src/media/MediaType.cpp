/*
 * Reads and writes format blocks as little-endian fields at fixed offsets, builds the media types
 * the stages produce, and matches partial types against full ones. The video builders go through
 * VideoInfoType and the audio builders through WaveAudioType, so sampleSize and fixedSizeSamples
 * come from the format block in one place. DvSystemOfType reverses DvVideoType and
 * DvInterleavedType, reading the system back from the sample size, the picture height or the frame
 * duration.
 */
#include "media/MediaType.h"

#include <algorithm>

namespace tavrin::media {
namespace {

// Assembles the value byte by byte, so the host byte order does not matter; p must point at four
// readable bytes.
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// A null wanted identifier acts as a wildcard.
bool SameOrAny(const Guid& wanted, const Guid& value) { return wanted.IsNull() || wanted == value; }

}  // namespace

std::optional<VideoInfoHeader> VideoInfoHeader::Parse(std::span<const std::uint8_t> block) {
  // A longer block is accepted, and the bytes past kSize are ignored here.
  if (block.size() < kSize) return std::nullopt;
  VideoInfoHeader h;
  // The source rectangle fills bytes 0 to 15 and the target bytes 16 to 31, each value read
  // unsigned and then cast to signed.
  for (int i = 0; i < 4; ++i) {
    h.source[std::size_t(i)] = std::int32_t(Le32(block.data() + 4 * i));
    h.target[std::size_t(i)] = std::int32_t(Le32(block.data() + 16 + 4 * i));
  }
  h.bitRate = Le32(block.data() + 32);
  h.bitErrorRate = Le32(block.data() + 36);
  // The low half sits at 40 and the high half at 44. For example, 400000 has a low half of 400000
  // and a high half of 0.
  h.avgTimePerFrame = std::int64_t(std::uint64_t(Le32(block.data() + 40)) | std::uint64_t(Le32(block.data() + 44)) << 32);
  h.bmi = avi::BitmapInfoHeader::Parse(block.subspan<48, avi::BitmapInfoHeader::kSize>());
  return h;
}

// Mirrors the offsets of Parse; the fixed-extent span means the caller supplies exactly kSize
// bytes.
void VideoInfoHeader::Write(std::span<std::uint8_t, kSize> b) const {
  for (int i = 0; i < 4; ++i) {
    avi::PutLe32(b.data() + 4 * i, std::uint32_t(source[std::size_t(i)]));
    avi::PutLe32(b.data() + 16 + 4 * i, std::uint32_t(target[std::size_t(i)]));
  }
  avi::PutLe32(b.data() + 32, bitRate);
  avi::PutLe32(b.data() + 36, bitErrorRate);
  avi::PutLe64(b.data() + 40, std::uint64_t(avgTimePerFrame));
  bmi.Write(b.subspan<48, avi::BitmapInfoHeader::kSize>());
}

MediaType MediaType::Major(const Guid& major) {
  MediaType t;
  t.majorType = major;
  return t;
}

// This type is the pattern: for example, Major(MEDIATYPE_Video) matches every type whose major
// type is video, whatever its subtype and format.
bool MediaType::Matches(const MediaType& full) const {
  if (!SameOrAny(majorType, full.majorType) || !SameOrAny(subtype, full.subtype) ||
      !SameOrAny(formatType, full.formatType))
    return false;
  return formatType.IsNull() || format.empty() || format == full.format;
}

std::optional<VideoInfoHeader> MediaType::VideoInfo() const {
  if (formatType != FORMAT_VideoInfo) return std::nullopt;
  return VideoInfoHeader::Parse(format);
}

std::optional<avi::WaveFormatEx> MediaType::WaveFormat() const {
  // A block under 16 bytes yields nothing.
  if (formatType != FORMAT_WaveFormatEx || format.size() < 16) return std::nullopt;
  return avi::WaveFormatEx::Parse(format);
}

std::optional<avi::DvInfo> MediaType::DvInfo() const {
  std::span<const std::uint8_t> bytes;
  if (formatType == FORMAT_DvInfo) {
    bytes = format;
  } else if (formatType == FORMAT_VideoInfo && subtype == MEDIASUBTYPE_dvsd) {
    // A type 2 stream's format may carry the DVINFO after the bitmap header.
    if (format.size() >= VideoInfoHeader::kSize + avi::DvInfo::kSize)
      bytes = std::span(format).subspan(VideoInfoHeader::kSize);
  }
  // Also covers a dvsd video format too short to hold a DVINFO, where bytes stays empty.
  if (bytes.size() < avi::DvInfo::kSize) return std::nullopt;
  return avi::DvInfo::Parse(bytes.first<avi::DvInfo::kSize>());
}

MediaType VideoInfoType(const Guid& subtype, const VideoInfoHeader& header, std::span<const std::uint8_t> extra) {
  MediaType t;
  t.majorType = MEDIATYPE_Video;
  t.subtype = subtype;
  t.formatType = FORMAT_VideoInfo;
  t.format.resize(VideoInfoHeader::kSize + extra.size());
  header.Write(std::span(t.format).first<VideoInfoHeader::kSize>());
  std::copy(extra.begin(), extra.end(), t.format.begin() + VideoInfoHeader::kSize);
  t.sampleSize = header.bmi.sizeImage;
  // A sizeImage of 0 marks the samples as variable-size.
  t.fixedSizeSamples = header.bmi.sizeImage != 0;
  return t;
}

std::int64_t DvFrameDuration(DvSystem system) {
  const DvFrameRate rate = DvSystemFacts(system).frameRate;
  // Rounds to the nearest 100 ns. For a rate of 30000/1001, (10000000*1001 + 15000) / 30000 =
  // 333667; for 25/1, (10000000 + 12) / 25 = 400000.
  return (std::int64_t(10000000) * rate.denominator + rate.numerator / 2) / rate.numerator;
}

MediaType DvVideoType(DvSystem system, const std::optional<avi::DvInfo>& info) {
  const DvSystemInfo& facts = DvSystemFacts(system);
  VideoInfoHeader h;
  h.avgTimePerFrame = DvFrameDuration(system);
  h.bmi.width = 720;
  h.bmi.height = system == DvSystem::System525_60 ? 480 : 576;
  h.bmi.bitCount = 24;
  h.bmi.compression = avi::kDvsd;
  h.bmi.sizeImage = std::uint32_t(facts.frameSize);
  // Bits per frame divided by the frame duration in seconds: a 144000-byte frame every 400000
  // units gives 144000*8*10000000/400000 = 28800000.
  h.bitRate = std::uint32_t(std::int64_t(facts.frameSize) * 8 * 10000000 / h.avgTimePerFrame);
  h.source = h.target = {0, 0, h.bmi.width, h.bmi.height};
  std::array<std::uint8_t, avi::DvInfo::kSize> extra{};
  if (info) info->Write(extra);
  // Without info, no DVINFO bytes follow the header.
  MediaType t = VideoInfoType(MEDIASUBTYPE_dvsd, h, info ? std::span<const std::uint8_t>(extra) : std::span<const std::uint8_t>());
  return t;
}

MediaType DvInterleavedType(DvSystem system, const avi::DvInfo& info) {
  MediaType t;
  t.majorType = MEDIATYPE_Interleaved;
  t.subtype = MEDIASUBTYPE_dvsd;
  t.formatType = FORMAT_DvInfo;
  t.format.resize(avi::DvInfo::kSize);
  info.Write(std::span(t.format).first<avi::DvInfo::kSize>());
  t.fixedSizeSamples = true;
  t.sampleSize = std::uint32_t(DvSystemFacts(system).frameSize);
  return t;
}

MediaType RgbVideoType(const Guid& subtype, int width, int height, std::int64_t avgTimePerFrame) {
  VideoInfoHeader h;
  h.avgTimePerFrame = avgTimePerFrame;
  h.bmi.width = width;
  h.bmi.height = height;  // positive: the bottom line comes first
  // Every subtype other than RGB32 gets 24 bits.
  h.bmi.bitCount = subtype == MEDIASUBTYPE_RGB32 ? 32 : 24;
  h.bmi.compression = 0;  // BI_RGB
  // Rounds each row up to a multiple of 4 bytes: a width of 721 at 24 bits needs 2163 bytes, and
  // the stride becomes 2164.
  const std::uint32_t stride = (std::uint32_t(width) * h.bmi.bitCount / 8 + 3) & ~3u;
  h.bmi.sizeImage = stride * std::uint32_t(height);
  return VideoInfoType(subtype, h);
}

MediaType PcmAudioType(std::uint32_t sampleRate, std::uint16_t channels, std::uint16_t bitsPerSample) {
  avi::WaveFormatEx w;
  w.channels = channels;
  w.samplesPerSec = sampleRate;
  w.bitsPerSample = bitsPerSample;
  // Two channels of 16 bits give a blockAlign of 4, and at 48000 Hz an avgBytesPerSec of 192000.
  w.blockAlign = std::uint16_t(channels * (bitsPerSample / 8));
  w.avgBytesPerSec = sampleRate * w.blockAlign;
  std::array<std::uint8_t, avi::WaveFormatEx::kSize> bytes{};
  w.Write(bytes);
  return WaveAudioType(bytes);
}

MediaType WaveAudioType(std::span<const std::uint8_t> waveFormat) {
  MediaType t;
  t.majorType = MEDIATYPE_Audio;
  t.formatType = FORMAT_WaveFormatEx;
  t.format.assign(waveFormat.begin(), waveFormat.end());
  // A 16-byte PCMWAVEFORMAT grows into a WAVEFORMATEX without extra bytes.
  if (t.format.size() < avi::WaveFormatEx::kSize) t.format.resize(avi::WaveFormatEx::kSize, 0);
  const avi::WaveFormatEx w = avi::WaveFormatEx::Parse(t.format);
  // The format tag becomes the subtype, so the PCM tag yields MEDIASUBTYPE_PCM.
  t.subtype = FourCCGuid(w.formatTag);
  t.fixedSizeSamples = true;
  t.sampleSize = w.blockAlign;
  return t;
}

std::optional<DvSystem> DvSystemOfType(const MediaType& type) {
  if (type.formatType == FORMAT_DvInfo) {
    // An interleaved type gives its system only through sampleSize, the frame size; a sampleSize
    // of 0 says nothing.
    if (type.sampleSize != 0) return DvSystemForFrameSize(type.sampleSize);
    return std::nullopt;
  }
  const std::optional<VideoInfoHeader> v = type.VideoInfo();
  if (!v) return std::nullopt;
  // A negative height marks a top-down picture, so its absolute value is compared.
  const std::int32_t height = v->bmi.height < 0 ? -v->bmi.height : v->bmi.height;
  if (height == 480) return DvSystem::System525_60;
  if (height == 576) return DvSystem::System625_50;
  // Used only when the height is neither 480 nor 576.
  if (v->avgTimePerFrame == DvFrameDuration(DvSystem::System525_60)) return DvSystem::System525_60;
  if (v->avgTimePerFrame == DvFrameDuration(DvSystem::System625_50)) return DvSystem::System625_50;
  return std::nullopt;
}

}  // namespace tavrin::media
