#pragma once
// "Fix a time difference": a whole number of hours, or in advanced mode a new
// date and time, added to the datecodes. While it is open the player shows
// the shifted datecodes: DisplayShiftChanged carries every change.
#include "base/DateTime.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tavrin::commands {
class TimeShiftModel;
}

namespace tavrin::ui {

class TimeShiftDialog final : public QDialog {
  Q_OBJECT
 public:
  // The model lives as long as the program (it remembers the shift last
  // confirmed); the dialog only shows it.
  explicit TimeShiftDialog(commands::TimeShiftModel& model, QWidget* parent = nullptr);
  ~TimeShiftDialog() override;

  // Shows the dialog modally for a file whose datecode is `baseTime` (now
  // when it has none) and whose display shift is `displayShift`; the shift
  // chosen when confirmed.
  std::optional<double> Prepare(TDateTime baseTime, double displayShift);

  // The advanced-mode setting was applied: the box and the groups follow.
  void ApplyAdvanced(bool advanced);

  // Cancel, Escape and the close box.
  void reject() override;

 signals:
  // The shift the player is to show now, live and on Cancel.
  void DisplayShiftChanged(double days);
  // The user ticked or cleared "Advanced" (the setting to keep).
  void AdvancedChanged(bool advanced);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowModel();
  void UserChanged(const std::function<void()>& change);

  commands::TimeShiftModel& model_;
  bool showing_ = false;
  QLabel* result_ = nullptr;
  QWidget* hoursPanel_ = nullptr;
  QSpinBox* hours_ = nullptr;
  QGroupBox* newDate_ = nullptr;
  QDateEdit* date_ = nullptr;
  QSpinBox* hour_ = nullptr;
  QSpinBox* minute_ = nullptr;
  QSpinBox* second_ = nullptr;
  QCheckBox* advanced_ = nullptr;
  QPushButton* zero_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace tavrin::ui
