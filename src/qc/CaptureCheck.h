#pragma once
// The capture report: what went wrong on the way from tape to file, found in
// the packs of every frame in turn. Each finding names its first frame:
//
//   repeated    the timecode of the frame before, again
//   dropped     the timecode 1 frame to 1 second further than expected while
//               the date carries on (count: frames lost)
//   tc-reset    the timecode back to 00:00:00:00
//   tc-break    any other timecode discontinuity
//   no-aaux     a run of frames without an AAUX SOURCE pack (count: its length)
//   audio-mode  the sound format changes (from, to)
//   date-back   the recording date goes back
//
// The continuity rules are those of Continuity.h, so that a second, minute,
// hour, midnight or year rolling over, and drop-frame labels, are never
// findings; a date jumping forward is a new recording, not a finding.
//
// Findings are kept (a file has few; one frame gives at most three) and come
// out ordered by frame, then by the order above, so two runs over the same
// file give the same list.
#include "qc/Continuity.h"
#include "qc/FrameFacts.h"

#include <cstdint>
#include <vector>

namespace tavrin::qc {

enum class CaptureEventType : std::uint8_t { Repeated, Dropped, TcReset, TcBreak, NoAaux, AudioMode, DateBack };

// The word naming the type in reports ("tc-reset").
const char* CaptureEventName(CaptureEventType type);

struct CaptureEvent {
  std::int64_t frame = 0;
  CaptureEventType type = CaptureEventType::TcBreak;
  std::int64_t count = 0;  // dropped, no-aaux
  // What changed: the timecodes of repeated / dropped / tc-reset / tc-break,
  // the dates (seconds, as DvFrameFacts) of date-back, the formats of
  // audio-mode. Only the fields of the type are set.
  TTimecodeFields fromTimecode, toTimecode;
  std::int64_t fromDate = 0, toDate = 0;
  TDvAudioInfo fromAudio, toAudio;
};

class CaptureChecker {
 public:
  // The next frame, in file order.
  void Add(const DvFrameFacts& facts);
  // Closes a run of frames without AAUX that reaches the end; Events() is
  // then complete and in order.
  void Finish();

  std::int64_t Frames() const { return frames_; }
  // The system of the first frame; none before one was added.
  std::optional<DvSystem> System() const { return system_; }
  const std::vector<CaptureEvent>& Events() const { return events_; }

 private:
  ContinuityTracker continuity_;
  std::int64_t frames_ = 0;
  std::optional<DvSystem> system_;
  // Reports the run of frames without AAUX that ends before `frame`, if any.
  void EndNoAauxRun(std::int64_t frame);

  std::int64_t noAauxStart_ = -1;  // first frame of the current run without AAUX
  std::optional<TDvAudioInfo> audio_;  // of the last frame that had it
  std::vector<CaptureEvent> events_;
};

}  // namespace tavrin::qc
