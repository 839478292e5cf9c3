#pragma once
// The sound an export writes beside the DV frames: 16-bit PCM stereo
// tracks, one for channels 1/2 and, with 12-bit four-channel sound, one for
// channels 3/4. A frame whose sound cannot be read gives silence of the
// length it should have, so that the sound stays in step with the pictures.
#include "dv/DvAudio.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavrin {
class AviReader;
}

namespace tavrin::exports {

struct SoundTracks {
  DvAudioFormat format;
  int tracks = 1;  // stereo tracks: 2 for four channels
};

// The format of the first frame that has sound, none when no frame has.
std::optional<SoundTracks> FirstSound(AviReader& reader, int stream);

class FrameSound {
 public:
  explicit FrameSound(const SoundTracks& tracks);
  // Decodes `frame` (frame `frameIndex` of the export, from 0) into the
  // tracks' buffers and gives the samples per channel; silence when the
  // frame holds no sound of this format.
  std::uint32_t Decode(std::span<const std::uint8_t> frame, DvSystem system, std::uint64_t frameIndex);
  // Interleaved stereo of track t after Decode.
  std::span<const std::int16_t> Track(int t, std::uint32_t samples) const;

 private:
  SoundTracks tracks_;
  std::vector<std::int16_t> decoded_;                // as the frame interleaves it
  std::vector<std::int16_t> stereo_[2];
};

}  // namespace tavrin::exports
