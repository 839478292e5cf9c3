#pragma once
// The time-shift dialog without its widgets: the values its controls show,
// what each of the user's changes does to them, and what confirming gives.
#include "base/DateTime.h"

#include <QString>
#include <functional>

namespace tavrin::commands {

// The text of a time difference in days: "N hours" for a whole number of
// hours below a day, "D days HHh MMm SSs" otherwise (each field carrying the
// sign of the difference). Rounds `days` to whole seconds in place, so the
// value kept is the one the text shows.
QString FormatTimeShift(double& days);

// The datecode a showing shifts: the current file's when it has one above 0
// (a file without dates, or no file at all, gives 0), else now.
inline TDateTime TimeShiftBase(double currentDatecode, TDateTime now) {
  return currentDatecode > 0 ? currentDatecode : now;
}

struct TimeShiftTexts {
  static inline const QString Caption = QStringLiteral("Fix a time difference");
  static inline const QString ResultInitial = QStringLiteral("time difference");
  static inline const QString ResultHint = QStringLiteral("Difference between the fixed time and the original one");
  static inline const QString HoursLabel = QStringLiteral("hours");
  static inline const QString NewDateGroup = QStringLiteral("New date");
  static inline const QString NewDateHint = QStringLiteral("Date and time of End of scheduled capture");
  static inline const QString Advanced = QStringLiteral("Advanced");
  static inline const QString ResetToZero = QStringLiteral("Reset to 0");
  static inline const QString Cancel = QStringLiteral("Cancel");
  static inline const QString CancelHint = QStringLiteral("Close this window without modification");
  static inline const QString Ok = QStringLiteral("OK");
  static inline const QString OkHint = QStringLiteral("Apply the modification and close the window");
};

// One instance lives as long as the program: the shift last confirmed is
// remembered across showings (and is what Cancel falls back to).
class TimeShiftModel {
 public:
  static constexpr int kMinHours = -23;
  static constexpr int kMaxHours = 23;

  // Called with the shift to show in the player whenever it changes live,
  // and again on Cancel with the shift last confirmed.
  std::function<void(double)> DisplayShiftChanged;

  // Starts a showing: `baseTime` is the current file's datecode when it has
  // one above 0, else now; `displayShift` the current file's shift (0 without
  // a current file).
  void Open(TDateTime baseTime, double displayShift);

  // Advanced mode: the new date and time edited in full; otherwise only a
  // whole number of hours. Kept as a preference by the caller.
  bool Advanced() const { return advanced_; }
  void SetAdvanced(bool advanced) { advanced_ = advanced; }
  // The user switched modes while the dialog shows: the shift is taken
  // again from the fields of the new mode, as after any change of theirs.
  void ModeSwitched() { UserChanged(); }
  bool NewDateGroupVisible() const { return advanced_; }
  bool HoursPanelVisible() const { return !advanced_; }

  // The controls. The setters are the user's changes; values outside the
  // spin edits' ranges are brought into them, as the spin edits would.
  int Hours() const { return hours_; }
  void SetHours(int hours);
  TDateTime Date() const { return date_; }  // the date field: a whole day
  void SetDate(TDateTime date);
  int FieldHour() const { return fieldHour_; }
  int FieldMinute() const { return fieldMinute_; }
  int FieldSecond() const { return fieldSecond_; }
  void SetFieldHour(int hour);
  void SetFieldMinute(int minute);
  void SetFieldSecond(int second);
  QString ResultText() const { return resultText_; }

  void ResetToZero();
  void Ok();
  void Cancel();  // the button, Escape or the close box

  TDateTime BaseTime() const { return baseTime_; }
  TDateTime FixedTime() const { return fixedTime_; }
  double TimeShift() const { return timeShift_; }
  bool Confirmed() const { return confirmed_; }
  double ConfirmedShift() const { return confirmedShift_; }

 private:
  void UserChanged();
  void Refresh();
  void Recompute();

  TDateTime baseTime_ = 0;
  TDateTime fixedTime_ = 0;
  double timeShift_ = 0;
  double confirmedShift_ = 0;
  bool confirmed_ = false;
  bool updating_ = false;
  bool advanced_ = false;
  int hours_ = 0;
  TDateTime date_ = 0;
  int fieldHour_ = 0;
  int fieldMinute_ = 0;
  int fieldSecond_ = 0;
  QString resultText_ = TimeShiftTexts::ResultInitial;
};

}  // namespace tavrin::commands
