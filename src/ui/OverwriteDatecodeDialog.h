#pragma once
// "Overwrite a datecode": the date and time the first frame is to carry.
#include "base/DateTime.h"

#include <QDialog>
#include <functional>
#include <optional>

class QDateEdit;
class QSpinBox;

namespace tavrin::commands {
class OverwriteDatecodeModel;
}

namespace tavrin::ui {

class OverwriteDatecodeDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit OverwriteDatecodeDialog(commands::OverwriteDatecodeModel& model, QWidget* parent = nullptr);

  // Shows the dialog modally, starting at `now`; the start time when
  // confirmed (`now` itself, fraction of a second included, when nothing
  // was changed).
  std::optional<TDateTime> Prepare(TDateTime now);

  // Cancel, Escape and the close box.
  void reject() override;

 private:
  void ShowModel();

  commands::OverwriteDatecodeModel& model_;
  bool showing_ = false;
  QDateEdit* date_ = nullptr;
  QSpinBox* hour_ = nullptr;
  QSpinBox* minute_ = nullptr;
  QSpinBox* second_ = nullptr;
};

}  // namespace tavrin::ui
