#pragma once
#include "app/TValueAction.h"

namespace tavrin {

// A signed 32-bit integer setting or command parameter.
class TIntegerAction : public TValueAction<qint32> {
 public:
  explicit TIntegerAction(QObject* parent = nullptr);

  ActionKind Kind() const override { return ActionKind::Integer; }
  QString ScriptDeclaration() override;
  QString SwitchSyntax() override;
  // The text read as an integer; -1 when it is none.
  void ApplyText(const QString& text) override;

 protected:
  bool RegisterProcedures(script::Engine& engine) override;
  QString RecordedLine() const override;
};

}  // namespace tavrin
