#pragma once
// Access to single frames of the current video: position on a frame, then
// ask for its datecode, timecode and picture. Scene details are filled
// through it; the preview offers the same service over its own pipeline.
#include "base/DateTime.h"
#include "dv/DvPacks.h"

#include <QSize>
#include <cstdint>
#include <optional>

class QImage;

namespace tavrin {

class FrameAccess {
 public:
  virtual ~FrameAccess() = default;

  // Positions on a frame (0 is the first). False when the frame cannot be
  // read; the frame facts below are then absent.
  virtual bool Seek(std::uint32_t frame) = 0;
  // The recording date and time of the frame, when it forms a valid date
  // and time (seconds exact).
  virtual std::optional<TDateTime> Datecode() const = 0;
  virtual std::optional<TTimecodeFields> Timecode() const = 0;
  // The size of the frame's picture; empty when it cannot be decoded.
  virtual QSize PictureSize() = 0;
  // Draws the frame's picture, deinterlaced, scaled to the size of `target`
  // (RGB888, not null). False when the picture cannot be decoded; `target` is then left
  // as it was.
  virtual bool GrabPicture(QImage& target) = 0;
};

}  // namespace tavrin
