#pragma once
#include "dv/DvSystem.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A tape's sound as stretches of one audio mode, and each frame's sound as
// stereo pairs that keep pace with the pictures.
//
// A tape may change mode where recording stopped and started again (48 kHz
// 16-bit stereo, then 32 kHz 12-bit four channels), and frames may lack
// their AAUX SOURCE pack (dropouts, edits, some recorders' first frames).
// Labelling the whole tape with its first mode makes a later 32 kHz part
// play 1.5 times too fast; skipping the frames without a pack pulls all the
// sound after them early. Here a frame without a pack carries silence of
// the length its neighbours' mode gives that frame, and a change of mode
// starts a new run, so that an exporter can write one stream per run or
// resample every run to one rate (media/DvSoundPairs in stages).
//
// Pair 0 is channels 1 and 2; pair 1 is channels 3 and 4, present only in
// 12-bit four-channel sound.
namespace tavrin {

struct DvAudioMode {
  std::uint32_t rate = 48000;   // 48000, 44100 or 32000
  std::uint32_t bits = 16;      // 16, or 12 (32 kHz only)
  std::uint32_t channels = 2;   // 2, or 4 with 12 bits
  friend bool operator==(const DvAudioMode&, const DvAudioMode&) = default;
  // "rate/bits/channels", e.g. "32000/12/4".
  std::string Text() const;
  // Stereo pairs the mode carries: 1, or 2 for four channels.
  int Pairs() const { return channels == 4 ? 2 : 1; }
};

// The mode of a frame's sound, from its AAUX SOURCE packs; none when the
// frame has none or one that describes sound DV does not carry (a damaged
// pack is as good as none: its samples cannot be placed).
std::optional<DvAudioMode> FrameAudioMode(std::span<const std::uint8_t> frame);

struct DvSoundRun {
  std::int64_t firstFrame = 0;
  std::int64_t frames = 0;
  DvAudioMode mode;
  friend bool operator==(const DvSoundRun&, const DvSoundRun&) = default;
};

// Fed every frame of a file in order; gives the runs of one mode, which
// together cover every frame. A frame without a pack belongs to the run it
// follows; frames without one at the start of the file belong to the first
// run. A file with no pack at all has no runs (no sound). Allocates only
// when a run starts.
class DvSoundRunScanner {
 public:
  void Frame(std::span<const std::uint8_t> frame);
  // Frames fed so far.
  std::int64_t Frames() const { return frames_; }
  // The runs; the scanner starts over empty.
  std::vector<DvSoundRun> Finish();

 private:
  std::vector<DvSoundRun> runs_;
  std::int64_t frames_ = 0;
};

// Samples per channel that frame `frameIndex` (from 0, in the file) of a
// stream in `mode` carries when the frame itself cannot tell: 48 kHz takes
// the system's locked pattern (1920 a frame in 625/50; 1600, 1602, 1602,
// 1602, 1602 in 525/60), the other rates the running count of the frame
// clock (floor((N + 1) x rate / frame rate) - floor(N x rate / frame rate)),
// so that the sound never drifts from the pictures: every stretch of frames
// is within two samples of its duration at the rate. Only the rate counts;
// 0 for a rate DV does not carry.
std::uint32_t DvExpectedSamples(DvSystem system, const DvAudioMode& mode, std::int64_t frameIndex);

// The sound of one frame split into stereo pairs of interleaved signed
// 16-bit samples (12-bit samples expanded).
struct DvFramePairs {
  DvAudioMode mode;          // of the frame, or `silenceMode` for silence
  std::uint32_t samples = 0; // per channel, in each pair
  bool silent = false;       // the frame had no usable pack
};

// Values (samples x 2) one stereo pair of any frame can hold.
std::size_t DvPairMaxValues();

// Decodes `frame` into `pair0` (channels 1, 2) and, for four channels,
// `pair1` (channels 3, 4); a frame with two channels leaves pair 1 silent
// when `pair1` is given. A frame without a usable pack gives silence of
// DvExpectedSamples(system, silenceMode, frameIndex) on both. `scratch`
// takes the frame's interleaved channels (DvAudioMaxValues() values);
// each pair buffer needs DvPairMaxValues(). Allocates nothing.
DvFramePairs DecodeDvFramePairs(std::span<const std::uint8_t> frame, DvSystem system,
                                const DvAudioMode& silenceMode, std::int64_t frameIndex,
                                std::span<std::int16_t> scratch, std::span<std::int16_t> pair0,
                                std::span<std::int16_t> pair1);

}  // namespace tavrin
