#pragma once
// What one DV frame says about itself in its packs, read once per frame for
// the per-frame listing and the capture check: timecode, recording date and
// time (as a count of seconds, so that continuity is plain arithmetic),
// sound format, aspect, and the recording-start flag. Every field is empty
// when its pack is missing; a date the calendar does not have counts as
// missing. No allocation: the record is reused frame after frame.
#include "dv/DvPacks.h"
#include "dv/DvSystem.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tavrin::qc {

struct DvFrameFacts {
  DvSystem system = DvSystem::System625_50;
  std::optional<TTimecodeFields> timecode;
  std::optional<TDatecodeFields> date;
  std::optional<std::int64_t> dateSeconds;  // seconds since 0001-01-01 00:00:00, set with `date`
  std::optional<TDvAudioInfo> audio;         // the AAUX SOURCE pack
  std::optional<bool> wide;
  std::optional<bool> recordingStart;
};

// Reads every field from `frame`, whose size must be one system's frame size;
// false (and the record untouched) when it is not.
bool ReadFrameFacts(std::span<const std::uint8_t> frame, DvFrameFacts& facts);

// Seconds since 0001-01-01 00:00:00 of a date and time, none when the
// calendar has no such day or the time is out of range.
std::optional<std::int64_t> DateSeconds(const TDatecodeFields& d);

// The date and time of a count of DateSeconds.
TDatecodeFields DateFromSeconds(std::int64_t seconds);

// Timecode frames per second: 30 for 525/60 (whose true rate is 30000/1001)
// and 25 for 625/50.
int TimecodeFramesPerSecond(DvSystem system);

}  // namespace tavrin::qc
