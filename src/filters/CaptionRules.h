#pragma once
// The two rules a frame's caption texts follow wherever they are shown (the
// date detector's subtitle texts, the overlay's inlay): the "when" countdown
// that limits them to the first frames of a run, scene or day, and the
// filling of a line template's "%D1", "%D2" and "%T" from a frame's record.
#include "filters/Tdv_sceneDetect.h"

#include <QString>

namespace tavrin::filters {

class TWhenCountdown {
 public:
  TWhenMode Mode() const { return mode_; }
  int DisplayFrames() const { return displayFrames_; }
  int Countdown() const { return countdown_; }

  // Sets the mode and shows the texts again for the display time.
  void SetWhenMode(TWhenMode mode);
  // The display time in frames of `avgFrameDuration` (100 ns); kept when
  // the duration is unknown (0 or less). Shows the texts again.
  void SetDurationSeconds(int seconds, std::int64_t avgFrameDuration);
  // A new run: the texts show again for the display time.
  void Restart() { countdown_ = displayFrames_ - 1; }
  // Withdraws the texts until the next trigger.
  void Clear() { countdown_ = 0; }
  // One frame: counts down, reloads on a new scene or day in those modes.
  void Step(bool hasDatecode, TDateTime datecode);
  // Whether this frame shows the texts.
  bool Showing() const { return mode_ == TWhenMode::Permanently || countdown_ > 0; }

 private:
  TWhenMode mode_ = TWhenMode::Permanently;
  int displayFrames_ = 125;
  int countdown_ = 0;
  // Not reset between runs: a run's first frame follows the last one seen.
  TDateTime prevFrameDatecode_ = 0;
};

// The per-frame values of a template's codes; empty where the frame lacks
// a datecode or a timecode.
struct TCaptionParts {
  QString D1;
  QString D2;
  QString T;
};

// Fills `parts` for `info`, shifting the datecode by the display shift.
void MakeCaptionParts(const TDVFrameInfo& info, const TCaptionSettings& settings, TCaptionParts& parts);
// `templ` with every "%D1", then "%D2", then "%T" replaced, letter case
// ignored.
QString FillCaption(const QString& templ, const TCaptionParts& parts);

}  // namespace tavrin::filters
