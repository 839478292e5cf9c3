#pragma once
#include "commands/HeaderEditModels.h"
#include "ui/HeaderChoiceDialog.h"

// "Fix the video framerate": the rate that "Fix the video framerate"
// writes. The first showing in a run preselects from the current file's
// rate; later ones keep the previous choice.
class FrameRateDialog : public HeaderChoiceDialog {
  Q_OBJECT
 public:
  explicit FrameRateDialog(QWidget* parent = nullptr);
  ~FrameRateDialog() override;

  // Before a showing: the choice for the current file's rate.
  void Prepare(double currentRate);
  // The rate OK gave at the last showing; nothing after Cancel.
  std::optional<double> Value() const { return value_; }
  // Prepare, show modally, and the value.
  std::optional<double> Ask(double currentRate);

 protected:
  std::optional<QString> Problem() const override;
  void TakeValue() override;

 private:
  tavrin::commands::FrameRateChoiceModel model_;
  std::optional<double> value_;
};
