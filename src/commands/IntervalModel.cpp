/*
 * Reads interval texts and keeps the interval dialog's state between showings: Open fills the edit
 * from runInterval_, and Apply parses it and, only for a value above 0, confirms it and offers it
 * again next time. FixedIntervalScenes cuts a frame count into scenes of equal length.
 */
#include "commands/IntervalModel.h"

#include <algorithm>
#include <cmath>

namespace tavrin::commands {

std::optional<int> IntervalFromText(const QString& text) {
  bool ok = false;
  // Base 10 with no other text, so "20s" and "2.5" give nothing.
  const int value = text.trimmed().toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

int IntervalSettingFromText(const QString& text) { return IntervalFromText(text).value_or(kDefaultInterval); }

void IntervalModel::Open() {
  editText_ = QString::number(runInterval_);
  confirmed_ = false;
  value_ = 0;
}

void IntervalModel::Apply() {
  value_ = IntervalFromText(editText_).value_or(0);
  confirmed_ = value_ > 0;
  if (confirmed_) runInterval_ = value_;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> FixedIntervalScenes(std::uint32_t frameCount,
                                                                           double framesPerSecond, double seconds) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> scenes;
  // Example: 25 fps and 20 s give 500 frames; 1234 frames become (0,500), (500,1000), (1000,1234).
  const double perScene = std::floor(framesPerSecond * seconds);
  // Also refuses NaN: a length of 0 or less would never reach the end.
  if (!(perScene >= 1)) return scenes;
  // Capping at frameCount keeps the conversion from double in range; a scene longer than the video
  // gives one scene, and 0 frames give none.
  const std::uint64_t step = perScene >= double(frameCount) ? std::uint64_t(frameCount) : std::uint64_t(perScene);
  for (std::uint64_t first = 0; first < frameCount; first += step)
    scenes.emplace_back(std::uint32_t(first), std::uint32_t(std::min<std::uint64_t>(first + step, frameCount)));
  return scenes;
}

}  // namespace tavrin::commands
