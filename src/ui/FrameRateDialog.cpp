/*
 * Puts the frame rate choice model behind the shared header choice dialog. Prepare clears the last
 * result and shows the choice for the current rate. Only an OK that the model finds free of
 * problems stores a rate, through TakeValue.
 */
#include "ui/FrameRateDialog.h"

#include "commands/HeaderEditModels.h"

#include <QButtonGroup>

using tavrin::commands::FrameRateChoiceModel;
using tavrin::commands::FrameRateTexts;

FrameRateDialog::FrameRateDialog(QWidget* parent)
    : HeaderChoiceDialog({FrameRateTexts::Caption, FrameRateTexts::Prompt, FrameRateTexts::ChoiceHint,
                          FrameRateTexts::Items, FrameRateTexts::EditLabel, FrameRateTexts::EditHint,
                          FrameRateTexts::EditUnit, FrameRateTexts::OkHint, FrameRateTexts::Cancel,
                          FrameRateTexts::CancelHint},
                         parent) {
  SetModel(&model_);
  setObjectName(QStringLiteral("TFrequenceForm"));
  Choices()->setObjectName(QStringLiteral("rgFreq"));
}

FrameRateDialog::~FrameRateDialog() = default;

void FrameRateDialog::Prepare(double currentRate) {
  value_.reset();
  model_.Show(currentRate);
  ShowModel();
}

std::optional<double> FrameRateDialog::Ask(double currentRate) {
  Prepare(currentRate);
  // The result of exec is not needed, since only TakeValue sets value_.
  exec();
  return value_;
}

std::optional<QString> FrameRateDialog::Problem() const { return model_.OkProblem(); }

void FrameRateDialog::TakeValue() { value_ = model_.Ok(); }
