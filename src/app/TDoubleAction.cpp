/*
 * Gives a floating-point setting a one-argument script procedure and a "/switch=value"
 * command-line form. A recorded step writes the value back as the script's number literal.
 */
#include "app/TDoubleAction.h"

#include "app/ScriptBinding.h"
#include "app/ValueText.h"
#include "base/TextFormat.h"

namespace tavrin {

TDoubleAction::TDoubleAction(QObject* parent) : TValueAction(0.0, parent) {}

bool TDoubleAction::RegisterProcedures(script::Engine& engine) {
  return RegisterActionRoutine(engine, ScriptDeclaration(), this,
                               [](TDoubleAction& a, std::span<script::Value> args) {
                                 a.SetValue(args[0].ToDouble());
                               });
}

QString TDoubleAction::ScriptDeclaration() {
  return "procedure " + ScriptName() + "(const " + VariablesOr("aDouble") + ":Double);";
}

QString TDoubleAction::SwitchSyntax() { return "/" + Switch() + "=" + VariablesOr("aDouble"); }

// Unreadable text such as "abc" sets 0.0 instead of keeping the current value, so the setter still
// records and applies it.
void TDoubleAction::ApplyText(const QString& text) { SetValue(TryStrToFloat(text).value_or(0.0)); }

QString TDoubleAction::RecordedLine() const {
  return "    " + ScriptName() + "(" + valuetext::ScriptNumber(Value()) + ");";
}

}  // namespace tavrin
