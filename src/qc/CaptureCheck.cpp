/*
 * Turns the facts of each DV frame into a list of capture findings. Call Add once per frame in
 * file order, then Finish once. Add passes the frame's timecode and date to the continuity tracker
 * and turns each non-continuous step into an event. It also tracks runs of frames without AAUX and
 * changes of sound format. Finish closes an open run and sorts the events.
 */
#include "qc/CaptureCheck.h"

#include <algorithm>

namespace tavrin::qc {

// Any value outside the enum gives "?".
const char* CaptureEventName(CaptureEventType type) {
  switch (type) {
    case CaptureEventType::Repeated: return "repeated";
    case CaptureEventType::Dropped: return "dropped";
    case CaptureEventType::TcReset: return "tc-reset";
    case CaptureEventType::TcBreak: return "tc-break";
    case CaptureEventType::NoAaux: return "no-aaux";
    case CaptureEventType::AudioMode: return "audio-mode";
    case CaptureEventType::DateBack: return "date-back";
  }
  return "?";
}

void CaptureChecker::Add(const DvFrameFacts& facts) {
  // The frame's index is the count before the increment, so the first frame is 0.
  const std::int64_t frame = frames_++;
  if (!system_) system_ = facts.system;
  const ContinuityTracker::Steps steps =
      continuity_.Step(facts.timecode, facts.dateSeconds, TimecodeFramesPerSecond(facts.system));

  if (steps.timecode && steps.timecode->step != TimecodeStep::Continuous) {
    CaptureEvent e;
    e.frame = frame;
    switch (steps.timecode->step) {
      case TimecodeStep::Repeated: e.type = CaptureEventType::Repeated; break;
      case TimecodeStep::Reset: e.type = CaptureEventType::TcReset; break;
      case TimecodeStep::Dropped: e.type = CaptureEventType::Dropped; break;
      default: e.type = CaptureEventType::TcBreak; break;
    }
    // The count is nonzero only for Dropped, since JudgeTimecode leaves `dropped` at 0 otherwise.
    e.count = steps.timecode->dropped;
    e.fromTimecode = steps.earlierTimecode;
    e.toTimecode = *facts.timecode;
    events_.push_back(e);
  }

  if (facts.audio) {
    // A frame with AAUX closes an open run: a run from frame 10 ended by AAUX at frame 14 is
    // reported at frame 10 with count 4.
    EndNoAauxRun(frame);
    // The first frame with AAUX only sets the baseline. Frames without AAUX keep it, so a change
    // across such a run is reported at the next frame that has AAUX.
    if (audio_ && *audio_ != *facts.audio) {
      CaptureEvent e;
      e.frame = frame;
      e.type = CaptureEventType::AudioMode;
      e.fromAudio = *audio_;
      e.toAudio = *facts.audio;
      events_.push_back(e);
    }
    audio_ = facts.audio;
  } else if (noAauxStart_ < 0) {
    noAauxStart_ = frame;
  }

  if (steps.date == DateStep::Back) {
    CaptureEvent e;
    e.frame = frame;
    e.type = CaptureEventType::DateBack;
    e.fromDate = steps.earlierDateSeconds;
    e.toDate = *facts.dateSeconds;
    events_.push_back(e);
  }
}

void CaptureChecker::EndNoAauxRun(std::int64_t frame) {
  if (noAauxStart_ < 0) return;
  CaptureEvent e;
  e.frame = noAauxStart_;
  e.type = CaptureEventType::NoAaux;
  e.count = frame - noAauxStart_;
  events_.push_back(e);
  noAauxStart_ = -1;
}

void CaptureChecker::Finish() {
  EndNoAauxRun(frames_);
  // No-aaux events are added when their run ends, so this sort moves them back to the run's first
  // frame. Ties on a frame follow the enum order.
  std::stable_sort(events_.begin(), events_.end(), [](const CaptureEvent& a, const CaptureEvent& b) {
    return a.frame != b.frame ? a.frame < b.frame : a.type < b.type;
  });
}

}  // namespace tavrin::qc
