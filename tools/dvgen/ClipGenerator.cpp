#include "ClipGenerator.h"

#include "PictureEncoder.h"
#include "base/IoError.h"
#include "dv/DvFrame.h"
#include "avi/AviWriter.h"
#include "avi/AviWriterDv.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace tavrin::dvgen {
namespace {

// The date and time are repeated in VAUX: each of the three VAUX blocks gets
// a date and a time pack right after each source / source control pair the
// encoder writes (packs 0-1 and 9-10), so at packs 2-3 and 11-12 of the block.
// MediaInfo, among others, reads the date only from there.
constexpr std::array<std::size_t, 2> kVauxDateSlots = {2, 11};
constexpr std::size_t kVauxPacksPerBlock = 15;

constexpr double kToneHz = 440.0;  // channel c plays (c + 1) x this
constexpr double kToneAmplitude = 6000.0;

void PlaceVauxDatePacks(std::span<std::uint8_t> frame) {
  for (std::size_t s = 0; s < DifSequenceCount(frame); ++s) {
    std::uint8_t* sequence = frame.data() + s * kDifSequenceSize;
    for (std::size_t block = 0; block < kVauxPacksPerSequence / kVauxPacksPerBlock; ++block)
      for (const std::size_t slot : kVauxDateSlots) {
        const std::size_t date = kDvPackOffsets[kSubcodePacksPerSequence + block * kVauxPacksPerBlock + slot];
        const std::size_t time = date + kDvPackSize;
        if (sequence[date] == kPackEmpty) sequence[date] = kPackRecDate;
        if (sequence[time] == kPackEmpty) sequence[time] = kPackRecTime;
      }
  }
}

// Leaves the samples where they are: a reader that ignores the missing
// packs would play them.
void RemoveAauxPacks(std::span<std::uint8_t> frame) {
  for (std::size_t s = 0; s < DifSequenceCount(frame); ++s)
    for (const std::size_t block : kAudioBlockOffsets) {
      const auto pack = frame.subspan(s * kDifSequenceSize + block + kAauxPackOffset, kDvPackSize);
      std::fill(pack.begin(), pack.end(), kPackEmpty);
    }
}

// Frames of the clip, one at a time, into buffers made once.
class FrameMaker {
 public:
  explicit FrameMaker(const ClipOptions& options)
      : options_(options),
        encoder_(options.system),
        frame_(DvSystemFacts(options.system).frameSize),
        pcm_(DvAudioMaxValues()) {}

  std::span<const std::uint8_t> Make(std::int64_t index) {
    encoder_.Encode(index, SceneAt(options_, index), frame_);
    const DvAudioFormat audio = AudioAt(options_, index);
    const std::uint32_t samples = *DvAudioFrameSamples(options_.system, audio, std::uint64_t(index));
    const std::uint32_t channels = audio.channels;
    const double step = 2 * std::numbers::pi * kToneHz / audio.sampleRate;
    for (std::uint32_t n = 0; n < samples; ++n) {
      const double phase = step * double(sampleClock_ + n);
      for (std::uint32_t c = 0; c < channels; ++c)
        pcm_[n * channels + c] = std::int16_t(std::lround(kToneAmplitude * std::sin(phase * (c + 1))));
    }
    sampleClock_ += samples;
    if (EncodeDvAudio(frame_, audio, std::span(pcm_).first(std::size_t(samples) * channels)) != DvAudioStatus::Ok)
      throw std::runtime_error("the sound format cannot be stored in DV");
    if (NoAudioAt(options_, index)) RemoveAauxPacks(frame_);

    WriteTimecode(frame_, TimecodeAt(options_.system, index));
    if (const auto date = DatecodeAt(options_, index)) {
      PlaceVauxDatePacks(frame_);
      WriteDatecode(frame_, *date);
    }
    SetWideScreen(frame_, WideAt(options_, index));
    return frame_;
  }

  // The sound of the frame just made, as the frame holds it (12-bit samples
  // after their compression), interleaved.
  std::span<const std::int16_t> DecodedSound(std::uint32_t& samples) {
    const DvAudioFrame audio = DecodeDvAudio(frame_, pcm_);
    samples = audio.samples;
    return std::span(pcm_).first(std::size_t(audio.samples) * audio.format.channels);
  }

 private:
  const ClipOptions& options_;
  PictureEncoder encoder_;
  std::vector<std::uint8_t> frame_;
  std::vector<std::int16_t> pcm_;
  std::uint64_t sampleClock_ = 0;
};

void WriteRawDv(const ClipOptions& o, FrameMaker& maker) {
  QFile file(o.output);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw IoError(o.output, file.errorString());
  for (std::int64_t i = 0; i < o.frames; ++i) {
    const auto frame = maker.Make(i);
    if (file.write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size())) != qint64(frame.size()))
      throw IoError(o.output, file.errorString());
  }
  if (!file.flush()) throw IoError(o.output, file.errorString());
}

void WriteAvi(const ClipOptions& o, FrameMaker& maker) {
  AviWriter writer(o.output);
  writer.SetInfo(u"INFO/ISFT", QStringLiteral("tavrin-dvgen"));
  const bool type1 = o.container == ClipContainer::AviType1;
  // Type 2 carries the sound as stereo streams: channels 1-2, then 3-4.
  const std::uint32_t pairs = type1 ? 0 : o.audio.channels / 2;
  std::vector<std::uint8_t> pairBytes(type1 ? 0 : DvAudioMaxValues() * 2);
  for (std::int64_t i = 0; i < o.frames; ++i) {
    const auto frame = maker.Make(i);
    if (i == 0) {
      const avi::DvInfo info = DvInfoFromFrame(frame);
      writer.AddStream(type1 ? DvType1Stream(o.system, info) : DvType2VideoStream(o.system, info));
      for (std::uint32_t p = 0; p < pairs; ++p) writer.AddStream(PcmAudioStream(o.audio.sampleRate, 2));
    }
    writer.WriteSample(0, frame);
    if (pairs == 0) continue;
    std::uint32_t samples = 0;
    const auto pcm = maker.DecodedSound(samples);
    for (std::uint32_t p = 0; p < pairs; ++p) {
      std::size_t at = 0;
      for (std::uint32_t n = 0; n < samples; ++n)
        for (std::uint32_t c = 2 * p; c < 2 * p + 2; ++c) {
          const auto value = std::uint16_t(pcm[n * o.audio.channels + c]);
          pairBytes[at++] = std::uint8_t(value & 0xFF);
          pairBytes[at++] = std::uint8_t(value >> 8);
        }
      writer.WriteSample(int(1 + p), std::span(pairBytes).first(at));
    }
  }
  writer.Close();
}

}  // namespace

void GenerateClip(const ClipOptions& options) {
  try {
    FrameMaker maker(options);
    if (options.container == ClipContainer::RawDv) WriteRawDv(options, maker);
    else WriteAvi(options, maker);
  } catch (...) {
    QFile::remove(options.output);
    throw;
  }
}

}  // namespace tavrin::dvgen
