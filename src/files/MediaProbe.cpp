#include "files/MediaProbe.h"

#include "avi/AviDvStream.h"
#include "avi/AviReader.h"
#include "avi/AviStructs.h"
#include "base/IoError.h"
#include "dv/DvAudio.h"
#include "dv/DvSystem.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tavrin {
namespace {


constexpr std::int64_t kUnitsPerSecond = 10000000;
__extension__ using Int128 = __int128;

// The frame length in 100-ns units, rounded as the header's fraction
// rarely divides evenly (1001/30000 s gives 333667).
std::int64_t FrameDurationOf(const AviStreamInfo& s) {
  if (s.header.rate == 0) return 0;
  return (std::int64_t(s.header.scale) * kUnitsPerSecond + s.header.rate / 2) / s.header.rate;
}

std::int64_t DvFrameDurationOf(DvSystem system) {
  const DvFrameRate rate = DvSystemFacts(system).frameRate;
  // 400000 and 333667: frame lengths in 100-ns units, rounded.
  return (kUnitsPerSecond * rate.denominator + rate.numerator / 2) / rate.numerator;
}

// The system of a DV stream: its first frame's, else what its header tells
// (the 50-field flag of an interleaved stream's DVINFO, the picture height of
// video, as the record reads them).
std::optional<DvSystem> DvSystemOfStream(const AviStreamInfo& s, const AviDvStream& dv) {
  if (dv.system) return dv.system;
  const auto pal = [](bool is625) { return is625 ? DvSystem::System625_50 : DvSystem::System525_60; };
  if (s.Type() == avi::kIavs && s.dvInfo) return pal(s.dvInfo->vauxSrc & 0x200000);
  if (s.bitmapInfo) return pal(s.bitmapInfo->height % 60 != 0);
  return std::nullopt;
}

// Bits per second over the whole stream, as its index tells.
std::uint32_t AverageBitRate(const AviReader& reader, int stream, std::int64_t duration) {
  if (duration <= 0) return 0;
  std::uint64_t bytes = 0;
  for (const AviIndexEntry& e : reader.Samples(stream)) bytes += e.size;
  return std::uint32_t(std::min<double>(double(bytes) * 8 * kUnitsPerSecond / double(duration), 4294967295.0));
}

// The values the date detector would hold after the first frame.
void ReadDvValues(std::span<const std::uint8_t> frame, TMediaProbeResult& r) {
  if (const auto date = ReadDatecode(frame)) {
    if (const auto value =
            EncodeDateTime(date->Year, date->Month, date->Day, date->Hour, date->Minute, date->Second)) {
      r.DatecodeValid = true;
      r.Datecode = *value;
    }
  }
  if (const auto tc = ReadTimecode(frame)) {
    r.TimecodeValid = true;
    r.Timecode = *tc;
  }
  r.Wide = ReadWideScreen(frame).value_or(false);
}

void TakeVideoFormat(const avi::BitmapInfoHeader& bi, std::int64_t frameDuration, std::uint32_t bitRate,
                     std::int64_t duration, TMediaProbeResult& r) {
  r.VideoFormat = true;
  r.Width = bi.width;
  r.Height = bi.height;
  r.Compression = bi.compression;
  r.FrameDuration = frameDuration;
  r.BitRate = bitRate;
  r.VideoDuration = duration;
}

void TakeAudioFormat(const avi::WaveFormatEx& w, std::int64_t duration, TMediaProbeResult& r) {
  r.AudioFormat = true;
  r.FormatTag = w.formatTag;
  r.Channels = w.channels;
  r.SamplesPerSec = w.samplesPerSec;
  r.AvgBytesPerSec = w.avgBytesPerSec;
  r.BlockAlign = w.blockAlign;
  r.BitsPerSample = w.bitsPerSample;
  r.AudioDuration = duration;
}

// An interleaved stream splits into DV video and PCM audio: their formats are
// those of a DV splitter, from the frame itself.
void TakeInterleavedFormats(std::span<const std::uint8_t> frame, std::int64_t duration, TMediaProbeResult& r) {
  const auto system = DvSystemForFrameSize(frame.size());
  if (!system) return;
  const DvSystemInfo& facts = DvSystemFacts(*system);
  if (!r.VideoFormat) {
    avi::BitmapInfoHeader bi;
    bi.width = 720;
    bi.height = facts.system == DvSystem::System525_60 ? 480 : 576;
    bi.bitCount = 24;
    bi.compression = avi::kDvsd;
    bi.sizeImage = std::uint32_t(facts.frameSize);
    const std::int64_t frameDuration = DvFrameDurationOf(*system);
    const auto bitRate = std::uint32_t(std::int64_t(facts.frameSize) * 8 * facts.frameRate.numerator /
                                       facts.frameRate.denominator);
    TakeVideoFormat(bi, frameDuration, bitRate, duration, r);
  }
  const DvAudioFrame audio = ReadDvAudioFormat(frame);
  if (!r.AudioFormat && audio.status == DvAudioStatus::Ok) {
    avi::WaveFormatEx w;
    w.channels = std::uint16_t(audio.format.channels);
    w.samplesPerSec = audio.format.sampleRate;
    w.bitsPerSample = 16;
    w.blockAlign = std::uint16_t(w.channels * 2);
    w.avgBytesPerSec = w.samplesPerSec * w.blockAlign;
    TakeAudioFormat(w, duration, r);
  }
}

}  // namespace

TMediaProbeResult MediaProbe(const QString& fullName) {
  TMediaProbeResult r;
  try {
    AviReader reader;
    if (reader.Open(fullName)) return r;
    const auto& streams = reader.Streams();
    r.IsAvi = reader.Container() == AviContainer::Avi;
    r.StreamCount = int(streams.size());
    r.DeclaredCodec = reader.DeclaredVideoCodec();
    for (int i = 0; i < int(streams.size()); ++i) {
      const AviStreamInfo& s = streams[std::size_t(i)];
      const bool interleaved = s.Type() == avi::kIavs;
      const bool video = s.Type() == avi::kVids;
      const AviDvStream dv = FindDvStream(reader, i);
      const std::span<const std::uint8_t> frame = dv.firstFrame;
      const bool dvFrame = !frame.empty();
      if (dv.isDv) {
        if (!r.IsDv && dvFrame) ReadDvValues(frame, r);
        r.IsDv = true;
      }
      std::int64_t frameDuration = FrameDurationOf(s);
      std::int64_t duration = reader.StreamDuration(i);
      // A DV stream whose header gives no frame length (dwRate or dwScale 0)
      // plays at its system's rate, so that no view divides by a rate of 0.
      if (dv.isDv && frameDuration == 0) {
        if (const std::optional<DvSystem> system = DvSystemOfStream(s, dv)) {
          const DvFrameRate rate = DvSystemFacts(*system).frameRate;
          frameDuration = DvFrameDurationOf(*system);
          // As the header's fraction would give it: 29 frames of 1001/30000 s
          // are 9676333 units, not 29 rounded frame lengths.
          const Int128 units = (Int128(reader.StreamLength(i)) * kUnitsPerSecond * rate.denominator +
                                rate.numerator / 2) / rate.numerator;
          duration = std::int64_t(std::min<Int128>(units, std::numeric_limits<std::int64_t>::max()));
        }
      }
      if (video && s.bitmapInfo && !r.VideoFormat) {
        TakeVideoFormat(*s.bitmapInfo, frameDuration, AverageBitRate(reader, i, duration), duration, r);
      } else if (s.Type() == avi::kAuds && s.waveFormat && !r.AudioFormat) {
        TakeAudioFormat(*s.waveFormat, duration, r);
      } else if (interleaved && s.dvInfo && !r.DvFormat) {
        r.DvFormat = true;
        r.DvVauxSource = s.dvInfo->vauxSrc;
        r.VideoDuration = r.AudioDuration = duration;
        if (dvFrame) TakeInterleavedFormats(frame, duration, r);
      }
    }
    r.Opened = true;
  } catch (const IoError&) {
    r = TMediaProbeResult{};
  }
  return r;
}

}  // namespace tavrin
