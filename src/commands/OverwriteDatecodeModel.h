#pragma once
// The datecode-overwrite dialog without its widgets: the date and time of the
// first frame.
#include "base/DateTime.h"

#include <QString>

namespace tavrin::commands {

struct OverwriteDatecodeTexts {
  static inline const QString Caption = QStringLiteral("Overwrite a datecode");
  static inline const QString StartGroup = QStringLiteral("Date of Start");
  static inline const QString StartHint = QStringLiteral("Date and time of the start of video");
  static inline const QString Cancel = QStringLiteral("Cancel");
  static inline const QString CancelHint = QStringLiteral("Close this window without launching the conversion");
  static inline const QString Ok = QStringLiteral("OK");
  static inline const QString OkHint = QStringLiteral("Launch the conversion for the new datecode");
};

class OverwriteDatecodeModel {
 public:
  // Starts a showing at `now`; confirmed unchanged, that is the value given,
  // fraction of a second included.
  void Open(TDateTime now);

  TDateTime Date() const { return date_; }  // the date field: a whole day
  int Hour() const { return hour_; }
  int Minute() const { return minute_; }
  int Second() const { return second_; }
  // The user's changes; values outside the spin edits' ranges are brought
  // into them.
  void SetDate(TDateTime date);
  void SetHour(int hour);
  void SetMinute(int minute);
  void SetSecond(int second);

  void Ok() { confirmed_ = true; }
  void Cancel() { confirmed_ = false; }  // the button, Escape or the close box

  TDateTime StartTime() const { return startTime_; }
  bool Confirmed() const { return confirmed_; }

 private:
  void FieldsChanged();

  TDateTime startTime_ = 0;
  bool confirmed_ = false;
  TDateTime date_ = 0;
  int hour_ = 0;
  int minute_ = 0;
  int second_ = 0;
};

}  // namespace tavrin::commands
