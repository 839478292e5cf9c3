#pragma once
#include "app/KtFont.h"
#include "app/TValueAction.h"

namespace tavrin {

// A font with its colour and style. Text gives it no value.
class TFontAction : public TValueAction<KtFont> {
 public:
  explicit TFontAction(QObject* parent = nullptr);

  ActionKind Kind() const override { return ActionKind::Font; }
  QString ScriptDeclaration() override;
  QString SwitchSyntax() override;
  // Does nothing: a font has no text form.
  void ApplyText(const QString& text) override;

 protected:
  bool RegisterProcedures(script::Engine& engine) override;
  QString RecordedLine() const override;
  KtFont FreshValue() const override { return KtFont::ToolkitDefault(); }
};

}  // namespace tavrin
