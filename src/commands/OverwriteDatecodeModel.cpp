/*
 * Keeps the datecode dialog's fields and the start time they give. Open splits `now` into a
 * whole-day date and hour, minute and second, but keeps `now` itself as the start until a setter
 * calls FieldsChanged, which rebuilds the start from the fields and drops any fraction of a
 * second.
 */
#include "commands/OverwriteDatecodeModel.h"

#include <algorithm>
#include <cmath>

namespace tavrin::commands {

void OverwriteDatecodeModel::Open(TDateTime now) {
  startTime_ = now;
  confirmed_ = false;
  const std::optional<DateTimeParts> parts = DecodeDateTime(now);
  if (!parts) {
    // A value that cannot be split keeps its whole days, or 0 when it is not finite.
    date_ = std::isfinite(now) ? std::trunc(now) : 0.0;
    hour_ = minute_ = second_ = 0;
    return;
  }
  date_ = EncodeDate(parts->Date.Year, parts->Date.Month, parts->Date.Day).value_or(0);
  hour_ = parts->Time.Hour;
  minute_ = parts->Time.Minute;
  second_ = parts->Time.Second;
}

void OverwriteDatecodeModel::SetDate(TDateTime date) {
  const std::optional<DateParts> d = DecodeDate(date);
  date_ = d ? EncodeDate(d->Year, d->Month, d->Day).value_or(0) : date_;
  FieldsChanged();
}

void OverwriteDatecodeModel::SetHour(int hour) {
  hour_ = std::clamp(hour, 0, 23);
  FieldsChanged();
}

void OverwriteDatecodeModel::SetMinute(int minute) {
  minute_ = std::clamp(minute, 0, 59);
  FieldsChanged();
}

void OverwriteDatecodeModel::SetSecond(int second) {
  second_ = std::clamp(second, 0, 59);
  FieldsChanged();
}

void OverwriteDatecodeModel::FieldsChanged() {
  // Example: date 45000 at 12:30:00 gives 45000 + 0.5 + 0.0208333 = 45000.5208333.
  startTime_ = date_ + hour_ / 24.0 + minute_ / 1440.0 + second_ / 86400.0;
}

}  // namespace tavrin::commands
