/*
 * Connects a string-list action to scripts, the command line and macro recording. The script
 * procedure and ApplyText both end in SetValue, and RecordedLine writes the current list back as a
 * call to that same procedure.
 */
#include "app/TWStringsAction.h"

#include "app/ScriptBinding.h"
#include "app/ValueText.h"

namespace tavrin {

TWStringsAction::TWStringsAction(QObject* parent) : TValueAction(QStringList(), parent) {}

bool TWStringsAction::RegisterProcedures(script::Engine& engine) {
  return RegisterActionRoutine(engine, ScriptDeclaration(), this,
                               [](TWStringsAction& a, std::span<script::Value> args) {
                                 a.SetValue(args[0].ToStringList());
                               });
}

// The parameter names are fixed here; Variables only names the switch value.
QString TWStringsAction::ScriptDeclaration() {
  VariablesOr("aWStrings");
  return "procedure " + ScriptName() + "(ws:array of widestring);";
}

QString TWStringsAction::SwitchSyntax() { return "/" + Switch() + "=" + VariablesOr("aWStrings"); }

void TWStringsAction::ApplyText(const QString& text) { SetValue(valuetext::SplitCommaText(text)); }

QString TWStringsAction::RecordedLine() const {
  QStringList items;
  items.reserve(Value().size());
  for (const QString& item : Value()) items.append(valuetext::ScriptString(item));
  // Each item is quoted by ScriptString, so the list a, it's records as Name(['a', 'it''s']); with
  // four leading spaces.
  return "    " + ScriptName() + "([" + items.join(", ") + "]);";
}

}  // namespace tavrin
