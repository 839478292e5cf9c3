#pragma once
#include "commands/HeaderEditModels.h"
#include "ui/HeaderChoiceDialog.h"

// "Fix the video codec": the FourCC that "Change the codec" writes. The
// first showing in a run preselects from the current file's codec; later
// ones keep the previous choice.
class CodecDialog : public HeaderChoiceDialog {
  Q_OBJECT
 public:
  explicit CodecDialog(QWidget* parent = nullptr);
  ~CodecDialog() override;

  // Before a showing: the choice for the current file's codec.
  void Prepare(const QString& currentCodec);
  // The FourCC text OK gave at the last showing; nothing after Cancel.
  std::optional<QString> Value() const { return value_; }
  // Prepare, show modally, and the value.
  std::optional<QString> Ask(const QString& currentCodec);

 protected:
  std::optional<QString> Problem() const override;
  void TakeValue() override;

 private:
  tavrin::commands::CodecChoiceModel model_;
  std::optional<QString> value_;
};
