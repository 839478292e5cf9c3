#pragma once
// Subtitle cues out of the caption texts as they change while a video
// streams: a text shown from one frame until the next change is one cue.
// The SubRip and WebVTT writers and the exports' subtitle tracks share it.
#include <QString>
#include <cstdint>
#include <optional>

namespace tavrin {

struct SubtitleCue {
  std::uint32_t startFrame = 0;
  std::uint32_t endFrame = 0;  // the first frame no longer showing it
  QString line1;
  QString line2;
};

class SubtitleCueBuilder {
 public:
  // From `frame` on, the two texts are shown; two empty texts end what was
  // shown. Gives the cue that the change completes, if one was shown. A
  // cue still shown at the end of the stream is dropped: the feeder ends
  // with empty texts.
  std::optional<SubtitleCue> Event(std::uint32_t frame, const QString& line1, const QString& line2);

 private:
  std::optional<SubtitleCue> pending_;
};

}  // namespace tavrin
