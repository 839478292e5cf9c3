#include "files/MediaProbe.h"

#include "avi/AviStructs.h"
#include "base/IoError.h"
#include "dv/DvAudio.h"
#include "dv/DvFrame.h"
#include "dv/DvSystem.h"
#include "avi/AviReader.h"

#include <vector>

namespace tavrin {
namespace {


constexpr std::int64_t kUnitsPerSecond = 10000000;

// How many frames are tried before a DV stream counts as having no readable
// frame: a capture may start with a few dropped (empty) frames.
constexpr std::int64_t kFramesTried = 25;

// The frame length in 100-ns units, rounded as the header's fraction
// rarely divides evenly (1001/30000 s gives 333667).
std::int64_t FrameDurationOf(const AviStreamInfo& s) {
  if (s.header.rate == 0) return 0;
  return (std::int64_t(s.header.scale) * kUnitsPerSecond + s.header.rate / 2) / s.header.rate;
}

// Bits per second over the whole stream, as its index tells.
std::uint32_t AverageBitRate(const AviReader& reader, int stream, std::int64_t duration) {
  if (duration <= 0) return 0;
  std::uint64_t bytes = 0;
  for (const AviIndexEntry& e : reader.Samples(stream)) bytes += e.size;
  return std::uint32_t(std::min<double>(double(bytes) * 8 * kUnitsPerSecond / double(duration), 4294967295.0));
}

bool IsDvFourCC(FourCC code) {
  return (code | 0x20202020u) == avi::kDvsd;  // "dvsd" in any case
}

// The first complete DV frame of the stream, read into `frame`.
bool ReadFirstDvFrame(AviReader& reader, int stream, std::vector<std::uint8_t>& frame) {
  const std::int64_t count = std::min(reader.SampleCount(stream), kFramesTried);
  frame.resize(std::max<std::size_t>(reader.MaxSampleSize(stream), 1));
  for (std::int64_t i = 0; i < count; ++i) {
    const AviSampleRead r = reader.ReadSample(stream, i, frame);
    if (r.error || !DvSystemForFrameSize(std::size_t(r.size))) continue;
    frame.resize(std::size_t(r.size));
    return true;
  }
  return false;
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
    // 400000 and 333667: frame lengths in 100-ns units, rounded.
    const std::int64_t frameDuration =
        (kUnitsPerSecond * facts.frameRate.denominator + facts.frameRate.numerator / 2) / facts.frameRate.numerator;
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
    r.StreamCount = int(streams.size());
    std::vector<std::uint8_t> frame;
    for (int i = 0; i < int(streams.size()); ++i) {
      const AviStreamInfo& s = streams[std::size_t(i)];
      const std::int64_t duration = reader.StreamDuration(i);
      const bool interleaved = s.Type() == avi::kIavs;
      const bool video = s.Type() == avi::kVids;
      // The DV decoder takes interleaved streams and DV video, whatever
      // FourCC the header declares: the frames themselves tell.
      bool dvFrame = false;
      if (interleaved || video) {
        dvFrame = ReadFirstDvFrame(reader, i, frame);
        if (dvFrame || interleaved || (video && s.bitmapInfo && IsDvFourCC(s.bitmapInfo->compression))) {
          if (!r.IsDv && dvFrame) ReadDvValues(frame, r);
          r.IsDv = true;
        }
      }
      if (video && s.bitmapInfo && !r.VideoFormat) {
        TakeVideoFormat(*s.bitmapInfo, FrameDurationOf(s), AverageBitRate(reader, i, duration), duration, r);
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
