#pragma once
#include "app/KtRect.h"
#include "app/TValueAction.h"

namespace tavrin {

// A rectangle, such as a window's bounds. Its default is all zero until a
// default hook fills it.
class TRectAction : public TValueAction<KtRect> {
 public:
  explicit TRectAction(QObject* parent = nullptr);

  ActionKind Kind() const override { return ActionKind::Rect; }
  QString ScriptDeclaration() override;
  QString SwitchSyntax() override;
  // "(Left, Top, Right, Bottom)"; a text without both brackets and three
  // commas changes nothing, an unreadable part is 0.
  void ApplyText(const QString& text) override;

 protected:
  bool RegisterProcedures(script::Engine& engine) override;
  QString RecordedLine() const override;
};

}  // namespace tavrin
