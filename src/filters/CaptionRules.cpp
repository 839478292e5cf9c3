#include "filters/CaptionRules.h"

#include "base/DateFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace tavrin::filters {
namespace {

// Datecodes are whole seconds, so steps are compared as whole seconds: a
// double step of exactly 2 s must not read as 2.0000001 s.
std::int64_t SecondsBetween(TDateTime later, TDateTime earlier) {
  return std::llround((later - earlier) * 86400.0);
}
constexpr std::int64_t kSecondsPerDay = 86400;
// "Each scene" shows the texts again when the datecode steps forward by
// more than this, or goes back.
constexpr std::int64_t kSceneGapSeconds = 2;

int DayOfMonth(TDateTime value) {
  const std::optional<DateParts> date = DecodeDate(value);
  return date ? date->Day : 0;
}

}  // namespace

void TWhenCountdown::SetWhenMode(TWhenMode mode) {
  mode_ = mode;
  Restart();
}

void TWhenCountdown::SetDurationSeconds(int seconds, std::int64_t avgFrameDuration) {
  // Formed in 64 bits: seconds x 10^7 passes 32 bits above 214 seconds.
  if (avgFrameDuration > 0) {
    const std::int64_t product = std::int64_t(seconds) * 10'000'000;
    const std::int64_t half = avgFrameDuration / 2;
    const std::int64_t frames =
        product >= 0 ? (product + half) / avgFrameDuration : (product - half) / avgFrameDuration;
    displayFrames_ = int(std::clamp<std::int64_t>(frames, INT_MIN + 1, INT_MAX));
  }
  Restart();
}

void TWhenCountdown::Step(bool hasDatecode, TDateTime datecode) {
  if (countdown_ > 0) --countdown_;
  if (hasDatecode) {
    const std::int64_t step = SecondsBetween(datecode, prevFrameDatecode_);
    if (mode_ == TWhenMode::EachScene && (step > kSceneGapSeconds || step < 0)) countdown_ = displayFrames_;
    if (mode_ == TWhenMode::EachDay &&
        (DayOfMonth(datecode) != DayOfMonth(prevFrameDatecode_) || std::llabs(step) > kSecondsPerDay))
      countdown_ = displayFrames_;
  }
  prevFrameDatecode_ = hasDatecode ? datecode : 0;
}

void MakeCaptionParts(const TDVFrameInfo& info, const TCaptionSettings& settings, TCaptionParts& parts) {
  parts.D1.clear();
  parts.D2.clear();
  parts.T.clear();
  if (info.HasDatecode) {
    const TDateTime shown = info.Datecode + settings.DisplayShift;
    parts.D1 = FormatDateTime(settings.DateFormat1, shown).value_or(QString());
    parts.D2 = FormatDateTime(settings.DateFormat2, shown).value_or(QString());
  }
  if (info.HasTimecode) {
    const TTimecodeFields& tc = info.Timecode;
    parts.T = QString::asprintf("%d:%.2d:%.2d:%.2d", tc.Hours, tc.Minutes, tc.Seconds, tc.Frames);
  }
}

QString FillCaption(const QString& templ, const TCaptionParts& parts) {
  QString text = templ;
  text.replace(QLatin1String("%D1"), parts.D1, Qt::CaseInsensitive);
  text.replace(QLatin1String("%D2"), parts.D2, Qt::CaseInsensitive);
  text.replace(QLatin1String("%T"), parts.T, Qt::CaseInsensitive);
  return text;
}

}  // namespace tavrin::filters
