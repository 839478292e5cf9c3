#pragma once
// Position control of a pipeline: time formats (frames or 100-ns units),
// duration, current position, start and stop positions. The graph offers it
// and hands it on to the source stage that reads the file.
#include "media/HResult.h"

#include <cstdint>

namespace tavrin::media {

enum class TimeFormat : std::uint8_t {
  None,       // no format chosen: treated as MediaTime
  MediaTime,  // 100-ns units
  Frame,      // video frames from 0
};

// How SetPositions takes a value.
enum SeekingFlags : std::uint32_t {
  AM_SEEKING_NoPositioning = 0,
  AM_SEEKING_AbsolutePositioning = 1,
  AM_SEEKING_RelativePositioning = 2,
  AM_SEEKING_IncrementalPositioning = 3,  // stop only: relative to the current position
  AM_SEEKING_PositioningBitsMask = 3,
};

class MediaSeeking {
 public:
  virtual ~MediaSeeking() = default;
  // S_OK when supported, S_FALSE when not.
  virtual HRESULT IsFormatSupported(TimeFormat format) = 0;
  // E_INVALIDARG for a format not supported; VFW_E_WRONG_STATE while running.
  virtual HRESULT SetTimeFormat(TimeFormat format) = 0;
  virtual TimeFormat GetTimeFormat() = 0;
  virtual HRESULT GetDuration(std::int64_t* duration) = 0;
  virtual HRESULT GetCurrentPosition(std::int64_t* position) = 0;
  virtual HRESULT GetStopPosition(std::int64_t* position) = 0;
  virtual HRESULT GetPositions(std::int64_t* current, std::int64_t* stop) = 0;
  // Values in the current time format; a null pointer or
  // AM_SEEKING_NoPositioning leaves that position as it is.
  virtual HRESULT SetPositions(std::int64_t* current, std::uint32_t currentFlags, std::int64_t* stop,
                               std::uint32_t stopFlags) = 0;
};

}  // namespace tavrin::media
