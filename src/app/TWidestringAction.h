#pragma once
#include "app/TValueAction.h"

#include <QString>

namespace tavrin {

// A text setting or command parameter.
class TWidestringAction : public TValueAction<QString> {
 public:
  explicit TWidestringAction(QObject* parent = nullptr);

  ActionKind Kind() const override { return ActionKind::Widestring; }
  QString ScriptDeclaration() override;
  QString SwitchSyntax() override;
  // The text itself.
  void ApplyText(const QString& text) override;

 protected:
  bool RegisterProcedures(script::Engine& engine) override;
  QString RecordedLine() const override;
};

}  // namespace tavrin
