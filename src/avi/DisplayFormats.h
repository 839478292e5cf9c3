#pragma once
// The fixed texts of durations, frame positions, subtitle times, audio
// format tags and DV layouts that the information panel, the file list, the
// subtitles and the caption templates show.
#include <QString>
#include <cstdint>
#include <optional>

namespace tavrin {

// "1h 00mn 00s 00fr", "1mn 01s 12fr", "2s 12fr", "12fr". Durations and frame
// lengths in 100-ns units.
QString FormatDurationFrames(std::int64_t duration, std::int64_t frameLength);
// "1mn 01s 500ms", ..., "40milliseconds".
QString FormatDurationMs(std::int64_t duration);
// "1:00:00:00", "01:00:12", "04:00"; "??" at frame rate 0.
QString FormatFramePosition(std::int32_t frameIndex, double framesPerSecond);
// The start of frame `frameIndex` in milliseconds, to the nearest one. A
// rate within 0.01 of 25 or of 30000/1001 (headers often round NTSC to
// 29.97) is taken as exactly that: the frame times then come from integer
// arithmetic (n x 40, n x 1001 / 30) and do not drift 3.6 s an hour. Empty
// at a rate of 0 or below or when the time does not fit a clock.
std::optional<std::int64_t> FrameStartMs(std::int64_t frameIndex, double framesPerSecond);
// SubRip time "00:01:00,480"; "??" at a frame rate of 0 or below.
QString FormatSrtTime(std::int32_t frameIndex, double framesPerSecond);
// WebVTT time "00:01:00.480"; "??" at a frame rate of 0 or below.
QString FormatVttTime(std::int32_t frameIndex, double framesPerSecond);
// The WAVE_FORMAT_ name of a WAVEFORMATEX format tag, or "Unknown".
QString AudioFormatName(std::uint16_t formatTag);
// " (type 1)", " (type 2)", " (type 2 iavs)" or " (atypical)".
QString DvTypeLabel(int dvType, bool iavsType2);

}  // namespace tavrin
