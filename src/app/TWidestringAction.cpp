/*
 * Connects a text action to scripts, the command line and macro recording; both the script
 * procedure and ApplyText end in SetValue.
 */
#include "app/TWidestringAction.h"

#include "app/ScriptBinding.h"
#include "app/ValueText.h"

namespace tavrin {

TWidestringAction::TWidestringAction(QObject* parent) : TValueAction(QString(), parent) {}

bool TWidestringAction::RegisterProcedures(script::Engine& engine) {
  return RegisterActionRoutine(engine, ScriptDeclaration(), this,
                               [](TWidestringAction& a, std::span<script::Value> args) {
                                 a.SetValue(args[0].ToString());
                               });
}

QString TWidestringAction::ScriptDeclaration() {
  return "procedure " + ScriptName() + "(const " + VariablesOr("aWidestring") + ":widestring);";
}

QString TWidestringAction::SwitchSyntax() { return "/" + Switch() + "=" + VariablesOr("aWidestring"); }

void TWidestringAction::ApplyText(const QString& text) { SetValue(text); }

QString TWidestringAction::RecordedLine() const {
  // The text it's records as Name('it''s'); so that the procedure reads it back as the same text.
  return "    " + ScriptName() + "(" + valuetext::ScriptString(Value()) + ");";
}

}  // namespace tavrin
