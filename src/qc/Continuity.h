#pragma once
// The one rule for whether a frame's timecode and recording date carry on
// from the frames before it, shared by the per-frame listing (its tc_break
// and date_break columns) and the capture check.
//
// A frame is compared with the last earlier frame that had the code, `gap`
// frames back (1: the frame right before), so that a few frames whose pack
// was lost do not count as a break once the code comes back where it should.
//
// Timecode: continuous when it is the earlier one advanced by `gap` frames,
// the hour 23 rolling over to 0 included. 525/60 tapes count in drop-frame
// (labels 00 and 01 are skipped at every minute but each tenth) or not; both
// countings are taken as continuous, since the drop-frame flag is not
// reliably set and a real two-frame loss right at a minute is rare.
// Otherwise, in this order: the same code again is a repeat, 00:00:00:00 a
// reset, a code 1 frame to 1 second further than expected while the date
// carries on is a drop (the frames lost counted), anything else a break.
//
// Date: continuous when it stays or moves on by no more than the seconds
// `gap` frames can span; earlier is back, later a jump (a new recording).
#include "dv/DvPacks.h"

#include <cstdint>

namespace tavrin::qc {

enum class TimecodeStep : std::uint8_t { Continuous, Repeated, Reset, Dropped, Break };
enum class DateStep : std::uint8_t { Continuous, Back, Jump };

struct TimecodeJudgement {
  TimecodeStep step = TimecodeStep::Continuous;
  std::int64_t dropped = 0;  // frames lost, for Dropped
};

// framesPerSecond: 25 or 30 (TimecodeFramesPerSecond); gap >= 1.
TimecodeJudgement JudgeTimecode(const TTimecodeFields& earlier, const TTimecodeFields& current, std::int64_t gap,
                                int framesPerSecond, bool dateContinuous);
DateStep JudgeDate(std::int64_t earlierSeconds, std::int64_t currentSeconds, std::int64_t gap, int framesPerSecond);

// The same rules over a stream of frames, remembering the last frame that had
// each code.
class ContinuityTracker {
 public:
  struct Steps {
    // Empty for a frame without the code; Continuous for the first frame
    // that has it.
    std::optional<TimecodeJudgement> timecode;
    std::optional<DateStep> date;
    // The codes they were compared with (meaningful when the step is not
    // the first).
    TTimecodeFields earlierTimecode;
    std::int64_t earlierDateSeconds = 0;
  };
  // Takes the next frame's codes (dateSeconds as in DvFrameFacts).
  Steps Step(const std::optional<TTimecodeFields>& timecode, const std::optional<std::int64_t>& dateSeconds,
             int framesPerSecond);

 private:
  std::int64_t frame_ = 0;
  bool haveTimecode_ = false;
  TTimecodeFields timecode_;
  std::int64_t timecodeFrame_ = 0;
  bool haveDate_ = false;
  std::int64_t dateSeconds_ = 0;
  std::int64_t dateFrame_ = 0;
};

}  // namespace tavrin::qc
