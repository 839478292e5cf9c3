/*
 * Declares and binds the integer action's one script procedure, builds its switch syntax and its
 * recorded macro line, and reads command-line text into its value.
 */
#include "app/TIntegerAction.h"

#include "app/ScriptBinding.h"
#include "app/ValueText.h"

namespace tavrin {

TIntegerAction::TIntegerAction(QObject* parent) : TValueAction(0, parent) {}

bool TIntegerAction::RegisterProcedures(script::Engine& engine) {
  return RegisterActionRoutine(engine, ScriptDeclaration(), this,
                               [](TIntegerAction& a, std::span<script::Value> args) {
                                 // The procedure has a single parameter, so args[0] is it; its
                                 // value is cast to qint32 before being set.
                                 a.SetValue(qint32(args[0].ToInteger()));
                               });
}

QString TIntegerAction::ScriptDeclaration() {
  // With script name "Width" and Variables empty, this gives "procedure Width(const
  // aInteger:integer);" and leaves "aInteger" stored in Variables.
  return "procedure " + ScriptName() + "(const " + VariablesOr("aInteger") + ":integer);";
}

QString TIntegerAction::SwitchSyntax() { return "/" + Switch() + "=" + VariablesOr("aInteger"); }

void TIntegerAction::ApplyText(const QString& text) { SetValue(valuetext::ParseInteger(text).value_or(-1)); }

// Indented by four spaces, e.g. "    Width(12);" for the value 12.
QString TIntegerAction::RecordedLine() const { return "    " + ScriptName() + "(" + QString::number(Value()) + ");"; }

}  // namespace tavrin
