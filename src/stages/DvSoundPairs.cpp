#include "stages/DvSoundPairs.h"

#include "dv/DvAudio.h"
#include "ffmpeg/FfmpegLibs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace tavrin::media {
namespace {

// Room beyond a frame's own output for what a resampler held back (its
// filter's delay, at most a few dozen samples at the default settings).
constexpr std::size_t kHeldBackRoom = 1024;
constexpr std::uint32_t kLowestDvRate = 32000;
// Output rates libswresample is asked for, as AudioConverter takes them; a
// rate outside would only size buffers absurdly.
constexpr std::uint32_t kLowestOutputRate = 1000;
constexpr std::uint32_t kHighestOutputRate = 384000;

}  // namespace

struct DvSoundPairs::Impl {
  DvAudioMode runMode;
  DvSystem system;
  std::uint32_t outputRate;
  int pairs;
  DvAudioMode lastMode;
  std::vector<std::int16_t> scratch;                // the frame's channels, interleaved
  std::array<std::vector<std::int16_t>, 2> in;      // the frame's pairs
  std::array<std::vector<std::int16_t>, 2> out;     // what Pair() shows
  std::size_t capacity = 0;                         // samples per pair in `out`
  std::array<SwrContext*, 2> swr = {nullptr, nullptr};
  std::uint32_t swrInRate = 0;                      // 0: passing through
  bool usable = true;                               // the output rate can be made

  void FreeResamplers() {
    for (SwrContext*& s : swr)
      if (s) Ff().swr_free(&s);
    swrInRate = 0;
  }

  bool MakeResamplers(std::uint32_t inRate) {
    AVChannelLayout stereo;
    Ff().av_channel_layout_default(&stereo, 2);
    bool ok = true;
    for (int p = 0; p < pairs && ok; ++p) {
      int err = Ff().swr_alloc_set_opts2(&swr[std::size_t(p)], &stereo, AV_SAMPLE_FMT_S16, int(outputRate), &stereo,
                                         AV_SAMPLE_FMT_S16, int(inRate), 0, nullptr);
      if (err >= 0) err = Ff().swr_init(swr[std::size_t(p)]);
      ok = err >= 0;
    }
    Ff().av_channel_layout_uninit(&stereo);
    if (!ok) {
      FreeResamplers();
      return false;
    }
    swrInRate = inRate;
    return true;
  }

  // Feeds `samples` of each pair's input (null: drain) to the resamplers,
  // writing from sample `at` of the output; the samples written, or -1.
  int Resample(std::size_t at, const std::int16_t* const* input, int samples) {
    int written = 0;
    for (int p = 0; p < pairs; ++p) {
      auto* dst = reinterpret_cast<std::uint8_t*>(out[std::size_t(p)].data() + at * 2);
      const auto* src = input ? reinterpret_cast<const std::uint8_t*>(input[p]) : nullptr;
      const int got = Ff().swr_convert(swr[std::size_t(p)], &dst, int(capacity - at), input ? &src : nullptr,
                                       input ? samples : 0);
      if (got < 0) return -1;
      // The pairs' resamplers are alike and fed alike, so they give alike.
      written = p == 0 ? got : std::min(written, got);
    }
    return written;
  }
};

DvSoundPairs::DvSoundPairs(DvAudioMode runMode, DvSystem system, std::uint32_t outputRate)
    : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.runMode = runMode;
  d.system = system;
  d.outputRate = outputRate ? outputRate : runMode.rate;
  d.usable = d.outputRate >= kLowestOutputRate && d.outputRate <= kHighestOutputRate;
  d.pairs = runMode.Pairs();
  d.lastMode = runMode;
  d.scratch.resize(DvAudioMaxValues());
  const std::size_t mostIn = DvPairMaxValues() / 2;
  const std::size_t rate = std::clamp(d.outputRate, kLowestDvRate, kHighestOutputRate);
  d.capacity = (mostIn * rate + kLowestDvRate - 1) / kLowestDvRate + kHeldBackRoom;
  for (int p = 0; p < d.pairs; ++p) {
    d.in[std::size_t(p)].resize(DvPairMaxValues());
    d.out[std::size_t(p)].resize(d.capacity * 2);
  }
}

DvSoundPairs::~DvSoundPairs() { impl_->FreeResamplers(); }

int DvSoundPairs::Pairs() const { return impl_->pairs; }
std::uint32_t DvSoundPairs::OutputRate() const { return impl_->outputRate; }
const std::int16_t* DvSoundPairs::Pair(int p) const { return impl_->out[std::size_t(p)].data(); }
const DvAudioMode& DvSoundPairs::LastMode() const { return impl_->lastMode; }

int DvSoundPairs::Frame(std::span<const std::uint8_t> frame, std::int64_t frameIndex) {
  Impl& d = *impl_;
  if (!d.usable) return -1;
  // Silence takes the mode of the frames it sits among: the last one with
  // a pack, or the run's before the first.
  const DvAudioMode silenceMode = d.lastMode;
  const DvFramePairs sound =
      DecodeDvFramePairs(frame, d.system, silenceMode, frameIndex, d.scratch, d.in[0],
                         d.pairs == 2 ? std::span<std::int16_t>(d.in[1]) : std::span<std::int16_t>());
  d.lastMode = sound.mode;
  const std::uint32_t inRate = sound.mode.rate;

  std::size_t produced = 0;
  if (inRate != (d.swrInRate ? d.swrInRate : d.outputRate)) {
    // A new input rate: what the old resampler holds belongs before this
    // frame's sound.
    if (d.swrInRate) {
      const int tail = d.Resample(0, nullptr, 0);
      if (tail < 0) return -1;
      produced = std::size_t(tail);
    }
    d.FreeResamplers();
    if (inRate != d.outputRate && !d.MakeResamplers(inRate)) return -1;
  }
  if (!d.swrInRate) {
    const std::size_t samples = std::min<std::size_t>(sound.samples, d.capacity - produced);
    for (int p = 0; p < d.pairs; ++p)
      std::memcpy(d.out[std::size_t(p)].data() + produced * 2, d.in[std::size_t(p)].data(),
                  samples * 2 * sizeof(std::int16_t));
    return int(produced + samples);
  }
  const std::int16_t* input[2] = {d.in[0].data(), d.in[1].data()};
  const int got = d.Resample(produced, input, int(sound.samples));
  if (got < 0) return -1;
  return int(produced) + got;
}

int DvSoundPairs::Flush() {
  Impl& d = *impl_;
  if (!d.swrInRate) return 0;
  return d.Resample(0, nullptr, 0);
}

}  // namespace tavrin::media
