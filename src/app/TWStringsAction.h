#pragma once
#include "app/TValueAction.h"

#include <QStringList>

namespace tavrin {

// A list of texts.
class TWStringsAction : public TValueAction<QStringList> {
 public:
  explicit TWStringsAction(QObject* parent = nullptr);

  ActionKind Kind() const override { return ActionKind::WStrings; }
  QString ScriptDeclaration() override;
  QString SwitchSyntax() override;
  // The text split as comma-delimited text (valuetext::SplitCommaText).
  void ApplyText(const QString& text) override;

 protected:
  bool RegisterProcedures(script::Engine& engine) override;
  QString RecordedLine() const override;
};

}  // namespace tavrin
