/*
 * Puts the codec choice model behind the shared header choice dialog. Prepare clears the result
 * and shows the model for the file's current codec, and Ask runs the dialog modally. A valid OK
 * stores the model's FourCC text in value_ through TakeValue.
 */
#include "ui/CodecDialog.h"

#include "commands/HeaderEditModels.h"

#include <QButtonGroup>
#include <QLineEdit>

using tavrin::commands::CodecChoiceModel;
using tavrin::commands::CodecTexts;

CodecDialog::CodecDialog(QWidget* parent)
    : HeaderChoiceDialog({CodecTexts::Caption, CodecTexts::Prompt, CodecTexts::ChoiceHint, CodecTexts::Items,
                          CodecTexts::EditLabel, CodecTexts::EditHint, CodecTexts::EditUnit, CodecTexts::OkHint,
                          CodecTexts::Cancel, CodecTexts::CancelHint},
                         parent) {
  // The model is a member constructed after the base, so it is installed here rather than in the
  // base constructor.
  SetModel(&model_);
  setObjectName(QStringLiteral("TCodecForm"));
  Choices()->setObjectName(QStringLiteral("rgCodec"));
  // Only four characters reach the file.
  Edit()->setMaxLength(4);
}

CodecDialog::~CodecDialog() = default;

void CodecDialog::Prepare(const QString& currentCodec) {
  value_.reset();
  model_.Show(currentCodec);
  ShowModel();
}

std::optional<QString> CodecDialog::Ask(const QString& currentCodec) {
  Prepare(currentCodec);
  exec();
  return value_;
}

std::optional<QString> CodecDialog::Problem() const { return model_.OkProblem(); }

void CodecDialog::TakeValue() { value_ = model_.Ok(); }
