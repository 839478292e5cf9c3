/*
 * Splits a file's sound into runs of one audio mode and decodes each frame's sound into stereo
 * pairs. DvSoundRunScanner takes frames in file order through Frame, reading each frame's mode
 * with FrameAudioMode, and Finish hands over the runs. DecodeDvFramePairs decodes one frame into
 * the caller's buffers. When it cannot use the frame's sound, it writes zeroed silence whose
 * length DvExpectedSamples derives from the given mode and the frame's index, so the sound keeps
 * pace with the pictures.
 */
#include "dv/DvSoundRuns.h"

#include "dv/DvAudio.h"

#include <algorithm>
#include <utility>

namespace tavrin {
std::string DvAudioMode::Text() const {
  return std::to_string(rate) + '/' + std::to_string(bits) + '/' + std::to_string(channels);
}

std::optional<DvAudioMode> FrameAudioMode(std::span<const std::uint8_t> frame) {
  const DvAudioFrame audio = ReadDvAudioFormat(frame);
  if (audio.status != DvAudioStatus::Ok) return std::nullopt;
  return DvAudioMode{audio.format.sampleRate, audio.format.bits, audio.format.channels};
}

void DvSoundRunScanner::Frame(std::span<const std::uint8_t> frame) {
  // The index is taken before the count rises, so the first frame fed is frame 0.
  const std::int64_t index = frames_++;
  const std::optional<DvAudioMode> mode = FrameAudioMode(frame);
  if (!mode) {
    // Without a run yet the frame is counted when the first run is found.
    if (!runs_.empty()) ++runs_.back().frames;
    return;
  }
  if (runs_.empty()) {
    // The first run starts at frame 0 and counts index + 1 frames, taking in the leading frames
    // without a pack; a first pack at frame 3 gives a run of 4 frames from 0.
    runs_.push_back({0, index + 1, *mode});
  } else if (runs_.back().mode == *mode) {
    ++runs_.back().frames;
  } else {
    // A change of mode opens a run at this frame; going back to an earlier mode opens yet another
    // run and does not join the old one.
    runs_.push_back({index, 1, *mode});
  }
}

std::vector<DvSoundRun> DvSoundRunScanner::Finish() {
  frames_ = 0;
  return std::exchange(runs_, {});
}

std::uint32_t DvExpectedSamples(DvSystem system, const DvAudioMode& mode, std::int64_t frameIndex) {
  // The count follows from the rate alone; the shape is left out so that an
  // output widened to four channels still counts. 48 kHz is the one rate
  // with a locked pattern, and the one recorders lock; the running count of
  // the other rates is exact over any stretch.
  const DvAudioFormat format{mode.rate, 16, 2, mode.rate == kDvSampleRates[0]};
  // A negative index is read as frame 0, and a rate with no sample range gives 0 through value_or.
  return DvAudioFrameSamples(system, format, std::uint64_t(std::max<std::int64_t>(frameIndex, 0))).value_or(0);
}

std::size_t DvPairMaxValues() {
  // Doubles the largest per-frame maximum over both systems and every rate, because a pair
  // interleaves two channels; with 1944 for 625/50 at 48 kHz this gives 3888.
  std::size_t most = 0;
  for (const DvSystem system : {DvSystem::System525_60, DvSystem::System625_50})
    for (const DvAudioSampleRange& range : DvSystemFacts(system).audioSamples)
      most = std::max(most, std::size_t(range.max) * 2);
  return most;
}

DvFramePairs DecodeDvFramePairs(std::span<const std::uint8_t> frame, DvSystem system,
                                const DvAudioMode& silenceMode, std::int64_t frameIndex,
                                std::span<std::int16_t> scratch, std::span<std::int16_t> pair0,
                                std::span<std::int16_t> pair1) {
  DvFramePairs result;
  const DvAudioFrame audio = DecodeDvAudio(frame, scratch);
  // Decoded sound is used only when each given pair buffer holds every sample; a frame that
  // decodes but does not fit is handled as silence, like one without a pack.
  const bool pairsFit = audio.status == DvAudioStatus::Ok && pair0.size() >= std::size_t(audio.samples) * 2 &&
                        (pair1.empty() || pair1.size() >= std::size_t(audio.samples) * 2);
  if (!pairsFit) {
    result.mode = silenceMode;
    result.silent = true;
    // The silence length is cut to what each given buffer holds, so the zero fill never runs past
    // either buffer.
    result.samples = std::uint32_t(
        std::min<std::size_t>(DvExpectedSamples(system, silenceMode, frameIndex), pair0.size() / 2));
    if (!pair1.empty()) result.samples = std::uint32_t(std::min<std::size_t>(result.samples, pair1.size() / 2));
    std::fill_n(pair0.begin(), std::size_t(result.samples) * 2, std::int16_t(0));
    if (!pair1.empty()) std::fill_n(pair1.begin(), std::size_t(result.samples) * 2, std::int16_t(0));
    return result;
  }
  result.mode = {audio.format.sampleRate, audio.format.bits, audio.format.channels};
  result.samples = audio.samples;
  const std::size_t channels = audio.format.channels;
  const std::int16_t* in = scratch.data();
  // Steps through the interleaved scratch one sample frame at a time, taking its first two
  // channels into pair 0.
  for (std::size_t n = 0; n < audio.samples; ++n, in += channels) {
    pair0[2 * n] = in[0];
    pair0[2 * n + 1] = in[1];
  }
  if (!pair1.empty()) {
    if (channels == 4) {
      in = scratch.data();
      for (std::size_t n = 0; n < audio.samples; ++n, in += channels) {
        pair1[2 * n] = in[2];
        pair1[2 * n + 1] = in[3];
      }
    } else {
      // Two-channel sound zeroes pair 1 over the same sample count, so both pairs come out the
      // same length.
      std::fill_n(pair1.begin(), std::size_t(audio.samples) * 2, std::int16_t(0));
    }
  }
  return result;
}

}  // namespace tavrin
