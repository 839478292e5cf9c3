/*
 * Ties a boolean setting to scripts, the command line and macro recording. A script call and a
 * switch's text both end in SetValue. SetValue passes a value to TValueAction only when it differs
 * from the current one.
 */
#include "app/TBooleanAction.h"

#include "app/ScriptBinding.h"
#include "app/ValueText.h"

namespace tavrin {

TBooleanAction::TBooleanAction(QObject* parent) : TValueAction(false, parent) {}

bool TBooleanAction::RegisterProcedures(script::Engine& engine) {
  return RegisterActionRoutine(engine, ScriptDeclaration(), this,
                               [](TBooleanAction& a, std::span<script::Value> args) {
                                 a.SetValue(args[0].ToBoolean());
                               });
}

QString TBooleanAction::ScriptDeclaration() {
  return "procedure " + ScriptName() + "(const " + VariablesOr("aBoolean") + ":Boolean);";
}

QString TBooleanAction::SwitchSyntax() { return "/" + Switch() + "=" + VariablesOr("aBoolean"); }

void TBooleanAction::ApplyText(const QString& text) { SetValue(valuetext::ParseBoolean(text)); }

// Because of this comparison, setting the same value twice records a single macro line and applies
// once.
void TBooleanAction::SetValue(const bool& value) {
  if (value != Value()) TValueAction::SetValue(value);
}

QString TBooleanAction::RecordedLine() const {
  return "    " + ScriptName() + "(" + valuetext::ScriptBoolean(Value()) + ");";
}

}  // namespace tavrin
