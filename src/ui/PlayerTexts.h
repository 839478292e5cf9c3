#pragma once
// What the player shows, without its widgets: the message box's texts, the
// picture fitted into its area, the audio, timecode and position lines, and
// the steps of the navigation actions.
#include <QRect>
#include <QString>
#include <cstdint>

namespace tavrin {
class TaviFichier;
}
namespace tavrin::filters {
struct TDVFrameInfo;
}

namespace tavrin::ui {

// The message box's markup for a code of the preview (1 ... 9).
QString PlayerMessageText(int code, const TaviFichier& video);

// A picture of `width` x `height` as large as it fits into `area`, its
// proportions kept, centred (offsets rounded toward zero).
QRect FitRect(const QRect& area, int width, int height);

// The audio lines of a type 1 DV frame's sound format.
struct PlayerAudioLines {
  QString line1;
  QString line2;
};
PlayerAudioLines AudioLinesOf(const filters::TDVFrameInfo& info);

// "hh.mm.ss.ff", or "N/A" without a timecode.
QString PlayerTimecodeText(const filters::TDVFrameInfo& info);

// The position text under the picture: frames at rate `rate`, or 100-ns
// units when the rate is 0.
QString PlayerPositionText(std::int64_t position, double rate);

// One navigation action: by frames (at rate r) or by time (rate 0).
enum class PlayerStep : std::uint8_t { Frame, Second, Minute };
struct PlayerStepAmount {
  bool byFrames = true;
  std::int64_t amount = 0;  // frames, or 100-ns units
};
PlayerStepAmount StepAmount(PlayerStep step, double rate, bool forward);

}  // namespace tavrin::ui
