#pragma once
// Synthetic pictures encoded as DV frames by libavcodec's dvvideo encoder:
// one flat colour per scene, a bar that moves every frame, and the frame
// number drawn as a row of binary blocks, so that a decoded frame shows which
// frame and scene it is.
#include "dv/DvSystem.h"
#include "stages/DvVideoEncoder.h"

#include <cstdint>
#include <span>

namespace tavrin::dvgen {

class PictureEncoder {
 public:
  // Throws std::runtime_error when libavcodec has no DV encoder or refuses
  // to open it.
  explicit PictureEncoder(DvSystem system);
  ~PictureEncoder();
  PictureEncoder(const PictureEncoder&) = delete;
  PictureEncoder& operator=(const PictureEncoder&) = delete;

  // Draws frame `frame` of scene `scene` and encodes it into `out`, which
  // must hold exactly one frame of the system. Throws std::runtime_error when
  // encoding fails.
  void Encode(std::int64_t frame, int scene, std::span<std::uint8_t> out);

 private:
  void Draw(std::int64_t frame, int scene);

  DvSystem system_;
  media::DvVideoEncoder encoder_;
};

}  // namespace tavrin::dvgen
