#include "commands/TimeShiftModel.h"

#include "base/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tavrin::commands {

QString FormatTimeShift(double& days) {
  // Beyond a few million years the seconds no longer fit; such a value is
  // no difference anyone chose, so it reads as none rather than as garbage.
  const double rounded = std::nearbyint(days * 86400.0);  // default rounding: half to even
  const std::int64_t s = std::isfinite(rounded) && std::fabs(rounded) < 9.0e15 ? std::int64_t(rounded) : 0;
  const std::int64_t seconds = s % 60;
  const std::int64_t minutes = s / 60 % 60;
  const std::int64_t hours = s / 3600 % 24;
  const std::int64_t wholeDays = s / 86400;
  days = double(wholeDays) + double(hours) / 24.0 + double(minutes) / 1440.0 + double(seconds) / 86400.0;
  if (wholeDays != 0 || minutes != 0 || seconds != 0)
    return Format(QStringLiteral("%d days %.2dh %.2dm %.2ds"), {wholeDays, hours, minutes, seconds});
  return Format(QStringLiteral("%d hours"), {hours});
}

namespace {

struct Fields {
  TDateTime Date = 0;  // midnight of the day
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

Fields FieldsOf(TDateTime value) {
  const std::optional<DateTimeParts> parts = DecodeDateTime(value);
  if (!parts) return {std::trunc(std::isfinite(value) ? value : 0.0)};
  const DateParts& d = parts->Date;
  return {EncodeDate(d.Year, d.Month, d.Day).value_or(0), parts->Time.Hour, parts->Time.Minute, parts->Time.Second};
}

// The fields hold whole seconds, and so does the shift. A base time with a
// fraction (now, when there is no datecode) is counted from its nearest
// second, so that opening in advanced mode does not read as a shift of a
// second, or of half of one that rounds either way.
TDateTime NearestSecond(TDateTime value) { return std::nearbyint(value * 86400.0) / 86400.0; }

}  // namespace

void TimeShiftModel::Open(TDateTime baseTime, double displayShift) {
  baseTime_ = baseTime;
  fixedTime_ = baseTime + displayShift;
  confirmed_ = false;
  Refresh();
}

void TimeShiftModel::SetHours(int hours) {
  hours_ = std::clamp(hours, kMinHours, kMaxHours);
  UserChanged();
}

void TimeShiftModel::SetDate(TDateTime date) {
  date_ = FieldsOf(date).Date;
  UserChanged();
}

void TimeShiftModel::SetFieldHour(int hour) {
  fieldHour_ = std::clamp(hour, 0, 23);
  UserChanged();
}

void TimeShiftModel::SetFieldMinute(int minute) {
  fieldMinute_ = std::clamp(minute, 0, 59);
  UserChanged();
}

void TimeShiftModel::SetFieldSecond(int second) {
  fieldSecond_ = std::clamp(second, 0, 59);
  UserChanged();
}

void TimeShiftModel::ResetToZero() {
  fixedTime_ = baseTime_;
  Refresh();
}

void TimeShiftModel::Ok() {
  confirmedShift_ = timeShift_;
  confirmed_ = true;
}

void TimeShiftModel::Cancel() {
  confirmed_ = false;
  timeShift_ = confirmedShift_;
  if (DisplayShiftChanged) DisplayShiftChanged(timeShift_);
}

void TimeShiftModel::UserChanged() {
  if (updating_) return;
  Recompute();
  Refresh();
}

void TimeShiftModel::Refresh() {
  updating_ = true;
  const Fields fixed = FieldsOf(NearestSecond(fixedTime_));
  fieldHour_ = fixed.Hour;
  fieldMinute_ = fixed.Minute;
  fieldSecond_ = fixed.Second;
  date_ = fixed.Date;
  // The hours between the two clock hours, days dropped. Counting from the
  // dates as well keeps a shift that crosses midnight (23:30 + 1 hour) at +1
  // instead of turning it into -23.
  const Fields base = FieldsOf(NearestSecond(baseTime_));
  const std::int64_t dayDifference = std::llround(fixed.Date - base.Date);
  hours_ = int((dayDifference * 24 + fixed.Hour - base.Hour) % 24);
  Recompute();
  if (DisplayShiftChanged) DisplayShiftChanged(timeShift_);
  updating_ = false;
}

void TimeShiftModel::Recompute() {
  if (advanced_) {
    fixedTime_ = date_ + fieldHour_ / 24.0 + fieldMinute_ / 1440.0 + fieldSecond_ / 86400.0;
    timeShift_ = fixedTime_ - NearestSecond(baseTime_);
  } else {
    timeShift_ = hours_ / 24.0;
  }
  resultText_ = FormatTimeShift(timeShift_);
  fixedTime_ = baseTime_ + timeShift_;
}

}  // namespace tavrin::commands
