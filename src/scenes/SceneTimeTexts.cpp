#include "scenes/SceneTimeTexts.h"

#include "avi/DisplayFormats.h"
#include "base/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrin {
namespace {

bool UsableRate(double rate) { return rate > 0 && std::isfinite(rate); }

// A frame count divided by a rate such as 29.97 lands a hair below a whole
// number where the exact quotient is one (2998 - 100 x 29.97 gives
// 0.99999999999954); cutting that would show one frame too few.
constexpr double kCutTolerance = 1e-9;

}  // namespace

QString SceneDurationText(std::uint32_t frames, double frameRate, int format) {
  if (format < 0 || format >= kDurationFormatCount) return {};
  if (!UsableRate(frameRate)) return QStringLiteral("??");
  if (format == 1) {
    // The frame-position text of the information panel; a count beyond the
    // 32-bit signed range only comes from a damaged scene file.
    const auto n = std::int32_t(std::min<std::uint32_t>(frames, std::numeric_limits<std::int32_t>::max()));
    return FormatFramePosition(n, frameRate);
  }
  const auto s = std::int64_t(std::trunc(frames / frameRate));
  const auto f = std::int64_t(std::nearbyint(frames - double(s) * frameRate));
  const std::int64_t h = s / 3600, m = (s / 60) % 60, sec = s % 60;
  if (format == 0) {
    if (h > 0) return Format(QStringLiteral("%d:%.2d:%.2d.%.2d"), {h, m, sec, f});
    if (m == 0) return Format(QStringLiteral("%.2d.%.2d"), {sec, f});
    return Format(QStringLiteral("%.2d:%.2d.%.2d"), {m, sec, f});
  }
  if (h > 0) return Format(QStringLiteral("%dh %.2dmn %.2ds %.2dfr"), {h, m, sec, f});
  if (m > 0) return Format(QStringLiteral("%dmn %.2ds %.2dfr"), {m, sec, f});
  if (sec > 0) return Format(QStringLiteral("%ds %.2dfr"), {sec, f});
  return QString::number(f) + QStringLiteral("fr");
}

QString SceneDurationText(std::uint32_t frames, const SceneContext& context) {
  if (!context.Video) return {};
  return SceneDurationText(frames, context.Video->FrameRate, context.DurationFormat);
}

QString ScenePositionText(std::uint32_t frame, double frameRate) {
  if (!UsableRate(frameRate)) return QStringLiteral("??");
  const auto s = std::int64_t(std::trunc(frame / frameRate + kCutTolerance));
  const auto f = std::int64_t(std::trunc(frame - double(s) * frameRate + kCutTolerance));
  return Format(QStringLiteral("%d:%.2d:%.2d:%.2d"), {s / 3600, (s / 60) % 60, s % 60, f});
}

}  // namespace tavrin
