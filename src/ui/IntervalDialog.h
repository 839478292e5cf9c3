#pragma once
// "Split in scenes": the length in seconds of the scenes of a scene file cut
// at regular intervals.
#include <QDialog>
#include <optional>

class QLineEdit;

namespace tavrin::commands {
class IntervalModel;
}

namespace tavrin::ui {

class IntervalDialog final : public QDialog {
  Q_OBJECT
 public:
  // The model lives as long as the program: a confirmed length is offered
  // again at the next showing.
  explicit IntervalDialog(commands::IntervalModel& model, QWidget* parent = nullptr);

  // Shows the dialog modally; the seconds when confirmed (a whole number
  // above 0).
  std::optional<int> Prepare();

  // Cancel, Escape and the close box.
  void reject() override;

 private:
  commands::IntervalModel& model_;
  QLineEdit* edit_ = nullptr;
};

}  // namespace tavrin::ui
