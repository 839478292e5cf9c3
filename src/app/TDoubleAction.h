#pragma once
#include "app/TValueAction.h"

namespace tavrin {

// A floating-point setting or command parameter.
class TDoubleAction : public TValueAction<double> {
 public:
  explicit TDoubleAction(QObject* parent = nullptr);

  ActionKind Kind() const override { return ActionKind::Double; }
  QString ScriptDeclaration() override;
  QString SwitchSyntax() override;
  // The text read as a number with the locale's decimal separator; 0 when
  // it is none.
  void ApplyText(const QString& text) override;

 protected:
  bool RegisterProcedures(script::Engine& engine) override;
  QString RecordedLine() const override;
};

}  // namespace tavrin
