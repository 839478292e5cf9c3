/*
 * Each caption change closes the pending cue, and non-empty text opens a new one.
 */
#include "scenes/SubtitleCues.h"

#include <utility>

namespace tavrin {

std::optional<SubtitleCue> SubtitleCueBuilder::Event(std::uint32_t frame, const QString& line1,
                                                     const QString& line2) {
  std::optional<SubtitleCue> done = std::exchange(pending_, std::nullopt);
  if (done) done->endFrame = frame;
  // Either line being non-empty starts a cue.
  if (!line1.isEmpty() || !line2.isEmpty()) pending_ = SubtitleCue{frame, frame, line1, line2};
  return done;
}

}  // namespace tavrin
