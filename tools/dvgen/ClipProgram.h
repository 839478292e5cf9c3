#pragma once
// What a generated clip holds: its layout, system and sound, and the small
// program that decides each frame's recording date, timecode and scene.
#include "base/DateTime.h"
#include "dv/DvAudio.h"
#include "dv/DvPacks.h"
#include "dv/DvSystem.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace tavrin::dvgen {

enum class ClipContainer : std::uint8_t { AviType1, AviType2, RawDv };

struct DateJump {
  std::int64_t frame = 0;
  TDateTime date = 0;  // the date of that frame; the following frames count on from it
};

// Frames from..to, both included.
struct FrameRange {
  std::int64_t from = 0;
  std::int64_t to = 0;
};

// From `frame` on, the sound is recorded in another format.
struct AudioChange {
  std::int64_t frame = 0;
  DvAudioFormat audio;
};

struct ClipOptions {
  QString output;
  ClipContainer container = ClipContainer::AviType2;
  DvSystem system = DvSystem::System625_50;
  bool wide = false;
  DvAudioFormat audio;
  std::int64_t frames = 50;
  TDateTime start = 0;
  std::vector<DateJump> jumps;  // sorted by frame
  std::vector<FrameRange> noDate;
  std::vector<FrameRange> badDate;      // an impossible date: month 13, day 32, 25:61:61
  std::vector<FrameRange> otherAspect;  // 4:3 frames in a 16:9 clip and the other way round
  std::vector<std::int64_t> cuts;  // sorted, each frame once; a new scene starts at each
  std::vector<AudioChange> audioChanges;  // sorted by frame (raw DV and type 1 only)
  std::vector<FrameRange> noAudio;        // frames without AAUX packs (raw DV and type 1 only)
};

// Arguments after the program name. Help is asked for with --help; anything
// else that is wrong gives its error text.
struct ParsedArgs {
  std::optional<ClipOptions> options;
  bool help = false;
  QString error;
};
ParsedArgs ParseClipArgs(const QStringList& args);
QString ClipUsage();

// The recording date and time of a frame: the start (or the last jump at or
// before the frame) plus the whole seconds of the frames since; none for a
// frame in a no-date range. In a bad-date range every field but the year is
// out of range, each still a valid BCD number that fits its pack field.
std::optional<TDatecodeFields> DatecodeAt(const ClipOptions& options, std::int64_t frame);
// The sound format of a frame: the last change at or before it, or `audio`.
DvAudioFormat AudioAt(const ClipOptions& options, std::int64_t frame);
// True when the frame's AAUX packs are left out (its sample bytes stay).
bool NoAudioAt(const ClipOptions& options, std::int64_t frame);
// True when the frame is 16:9.
bool WideAt(const ClipOptions& options, std::int64_t frame);
// The timecode of a frame counted from 00:00:00:00 at the system's whole
// frame rate (25, or 30 non-drop-frame in 525/60), wrapping after 24 hours.
TTimecodeFields TimecodeAt(DvSystem system, std::int64_t frame);
// Scene number of a frame: how many cuts lie at or before it.
int SceneAt(const ClipOptions& options, std::int64_t frame);

}  // namespace tavrin::dvgen
