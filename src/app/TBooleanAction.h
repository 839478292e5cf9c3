#pragma once
#include "app/TValueAction.h"

namespace tavrin {

// A boolean setting. Setting the value it already has does nothing at all:
// no macro line, no apply.
class TBooleanAction : public TValueAction<bool> {
 public:
  explicit TBooleanAction(QObject* parent = nullptr);

  ActionKind Kind() const override { return ActionKind::Boolean; }
  QString ScriptDeclaration() override;
  QString SwitchSyntax() override;
  // True for "true", "vrai", "t", "v" (any case) or a non-zero integer.
  void ApplyText(const QString& text) override;
  void SetValue(const bool& value) override;

 protected:
  bool RegisterProcedures(script::Engine& engine) override;
  QString RecordedLine() const override;
};

}  // namespace tavrin
