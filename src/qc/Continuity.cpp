#include "qc/Continuity.h"

#include <optional>

namespace tavrin::qc {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

bool InRange(const TTimecodeFields& t, int fps) {
  return t.Hours < 24 && t.Minutes < 60 && t.Seconds < 60 && t.Frames < fps;
}

// Frame count from 00:00:00:00 counting every label.
std::int64_t PlainIndex(const TTimecodeFields& t, int fps) {
  return ((std::int64_t(t.Hours) * 60 + t.Minutes) * 60 + t.Seconds) * fps + t.Frames;
}

// Frame count from 00:00:00;00 in drop-frame counting; none for a label the
// counting skips.
std::optional<std::int64_t> DropFrameIndex(const TTimecodeFields& t) {
  if (t.Seconds == 0 && t.Frames < 2 && t.Minutes % 10 != 0) return std::nullopt;
  const std::int64_t minutes = std::int64_t(t.Hours) * 60 + t.Minutes;
  return PlainIndex(t, 30) - 2 * (minutes - minutes / 10);
}

// How many frames `current` lies after `earlier` in one counting, the day
// wrapping round; none when either label does not exist in it.
std::optional<std::int64_t> Distance(const TTimecodeFields& earlier, const TTimecodeFields& current, int fps,
                                     bool dropFrame) {
  if (!dropFrame) {
    const std::int64_t perDay = std::int64_t(fps) * kSecondsPerDay;
    return ((PlainIndex(current, fps) - PlainIndex(earlier, fps)) % perDay + perDay) % perDay;
  }
  const std::optional<std::int64_t> a = DropFrameIndex(earlier), b = DropFrameIndex(current);
  if (!a || !b) return std::nullopt;
  constexpr std::int64_t kDropFramePerDay = 30 * kSecondsPerDay - 2 * (24 * 60 - 24 * 6);
  return ((*b - *a) % kDropFramePerDay + kDropFramePerDay) % kDropFramePerDay;
}

}  // namespace

TimecodeJudgement JudgeTimecode(const TTimecodeFields& earlier, const TTimecodeFields& current, std::int64_t gap,
                                int fps, bool dateContinuous) {
  const bool valid = InRange(earlier, fps) && InRange(current, fps);
  // Drop-frame counting is tried first: where both countings place the
  // label, it is the one a 525/60 camcorder uses.
  std::optional<std::int64_t> distances[2];
  if (valid) {
    if (fps == 30) distances[0] = Distance(earlier, current, fps, true);
    distances[1] = Distance(earlier, current, fps, false);
  }
  for (const std::optional<std::int64_t>& d : distances)
    if (d && *d == gap) return {TimecodeStep::Continuous, 0};
  if (current == earlier) return {TimecodeStep::Repeated, 0};
  if (current == TTimecodeFields{}) return {TimecodeStep::Reset, 0};
  if (dateContinuous)
    for (const std::optional<std::int64_t>& d : distances)
      if (d && *d > gap && *d <= gap + fps - 1) return {TimecodeStep::Dropped, *d - gap};
  return {TimecodeStep::Break, 0};
}

DateStep JudgeDate(std::int64_t earlierSeconds, std::int64_t currentSeconds, std::int64_t gap, int fps) {
  const std::int64_t step = currentSeconds - earlierSeconds;
  if (step < 0) return DateStep::Back;
  // A second may turn on any frame, so even one frame on can be a second on.
  const std::int64_t most = (gap + fps - 1) / fps;
  return step <= most ? DateStep::Continuous : DateStep::Jump;
}

ContinuityTracker::Steps ContinuityTracker::Step(const std::optional<TTimecodeFields>& timecode,
                                                 const std::optional<std::int64_t>& dateSeconds, int fps) {
  Steps steps;
  if (dateSeconds) {
    steps.date = DateStep::Continuous;
    if (haveDate_) {
      steps.date = JudgeDate(dateSeconds_, *dateSeconds, frame_ - dateFrame_, fps);
      steps.earlierDateSeconds = dateSeconds_;
    }
    haveDate_ = true;
    dateSeconds_ = *dateSeconds;
    dateFrame_ = frame_;
  }
  if (timecode) {
    steps.timecode = TimecodeJudgement{};
    if (haveTimecode_) {
      // A frame without a date says nothing against a drop.
      const bool dateContinuous = !steps.date || *steps.date == DateStep::Continuous;
      steps.timecode = JudgeTimecode(timecode_, *timecode, frame_ - timecodeFrame_, fps, dateContinuous);
      steps.earlierTimecode = timecode_;
    }
    haveTimecode_ = true;
    timecode_ = *timecode;
    timecodeFrame_ = frame_;
  }
  ++frame_;
  return steps;
}

}  // namespace tavrin::qc
