#pragma once
// What the scene texts need to know about the video in view and the user's
// display settings. The window fills it from the current video's record; a
// command fills it from the file it is processing.
#include "base/IntRange.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tavrin {

// The facts of the current video that scene texts and captions use.
struct CurrentVideo {
  QString FullName;
  double FrameRate = 0;  // frames per second; 0 without a video format
  std::uint32_t FrameCount = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;  // for DV, the display height of its aspect
  QString Codec;            // FourCC text
  QString ImageText;        // "720 x 576 (Pal"
  QString AspectText;       // " 4x3)"
  QString AudioText;
};

inline constexpr int kDurationFormatCount = 3;
inline constexpr IntRange kDurationFormats{0, kDurationFormatCount - 1};
inline constexpr const char* kDurationFormatWords[kDurationFormatCount] = {
    "h:mm:ss.ff", "h:mm:ss:ff", "h hours m minutes s seconds f frames"};
// The pattern datecodes are shown with until the user chooses another.
inline constexpr const char* kDefaultDatecodeFormat = " ddddd tt";

struct SceneContext {
  std::optional<CurrentVideo> Video;  // none when no video is current
  // Scene duration format: 0 "h:mm:ss.ff", 1 "h:mm:ss:ff",
  // 2 "h hours m minutes s seconds f frames".
  int DurationFormat = 0;
  // Date-time pattern of datecodes shown in scene texts.
  QString DatecodeFormat = QString::fromLatin1(kDefaultDatecodeFormat);

  double FrameRate() const { return Video ? Video->FrameRate : 0; }
};

}  // namespace tavrin
