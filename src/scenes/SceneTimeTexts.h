#pragma once
// Scene lengths and positions as the scene list, captions and exports show
// them, with frames turned into time by the current video's frame rate.
#include "scenes/SceneContext.h"

#include <QString>
#include <cstdint>

namespace tavrin {

// A length of `frames` frames in one of the scene duration formats:
//   0  "1:00:00.00", "01:02.03", "10.00"
//   1  "1:00:00:00", "01:02:03", "10:00"
//   2  "1h 00mn 00s 00fr", "1mn 02s 03fr", "10s 00fr", "12fr"
// The frames after the whole seconds are rounded, halves to even. "??" at a
// frame rate of 0; empty for a format outside 0..2.
QString SceneDurationText(std::uint32_t frames, double frameRate, int format);
// With the context's rate and format; empty without a current video.
QString SceneDurationText(std::uint32_t frames, const SceneContext& context);

// The position of a frame as "h:mm:ss:ff" ("0:00:09:24" for frame 249 at 25
// frames per second), the frames after the whole seconds cut, not rounded.
// "??" at a frame rate of 0.
QString ScenePositionText(std::uint32_t frame, double frameRate);

}  // namespace tavrin
