#pragma once
// The sound of a run of DV frames (dv/DvSoundRuns.h) as stereo pairs of
// interleaved signed 16-bit samples, one frame at a time, at the run's own
// rate or resampled (libswresample, one context per pair kept across
// frames) to one output rate, so that a whole tape whose mode changes fits
// one stream. Frames without an AAUX pack give silence of the length their
// run's mode gives them, so the sound stays as long as the pictures.
//
// A frame whose mode differs from the run's is decoded in its own mode and
// resampled from its own rate; a two-channel frame in a four-channel output
// gives silence on pair 1; a four-channel frame in a two-channel output
// gives only pair 0. Without an output rate, frames at the run's rate pass
// through untouched. Allocates only when it is made and when the input rate
// changes.
#include "dv/DvSoundRuns.h"
#include "dv/DvSystem.h"

#include <cstdint>
#include <memory>
#include <span>

namespace tavrin::media {

class DvSoundPairs {
 public:
  // `runMode` gives the pairs (two for four channels) and the silence of
  // frames without a pack before the first one with a pack; after that the
  // last frame with a pack gives it. `outputRate` 0 keeps the run's rate.
  DvSoundPairs(DvAudioMode runMode, DvSystem system, std::uint32_t outputRate = 0);
  ~DvSoundPairs();
  DvSoundPairs(const DvSoundPairs&) = delete;
  DvSoundPairs& operator=(const DvSoundPairs&) = delete;

  int Pairs() const;                 // 1 or 2
  std::uint32_t OutputRate() const;  // Hz

  // The sound of frame `frameIndex` (its index in the file, which places a
  // silent frame in its system's sample pattern). Returns the samples per
  // pair now in Pair(p), interleaved stereo, valid until the next call;
  // resampling holds a few back, and hands out what it held at a change of
  // input rate. -1 when the resampler cannot be made (libswresample
  // missing or refusing the rates, an output rate outside 1000..384000).
  int Frame(std::span<const std::uint8_t> frame, std::int64_t frameIndex);
  const std::int16_t* Pair(int p) const;
  // What resampling still holds, at the end of the stream: call until it
  // returns 0. -1 on a resampler failure.
  int Flush();

  // Mode of the last frame given, or of the silence it was given.
  const DvAudioMode& LastMode() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrin::media
