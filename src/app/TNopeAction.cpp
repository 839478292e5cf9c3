/*
 * Implements the command action. Trigger, the script procedure, a command-line switch and a load
 * with ApplyWhenLoad all end in Apply. Apply records one step, runs the before, internal and after
 * hooks in that order, then notifies.
 */
#include "app/TNopeAction.h"

#include "app/MacroRecorder.h"
#include "app/ScriptBinding.h"

namespace tavrin {

TNopeAction::TNopeAction(QObject* parent) : TKtAction(parent) {}

bool TNopeAction::RegisterProcedures(script::Engine& engine) {
  return RegisterActionRoutine(engine, ScriptDeclaration(), this,
                               [](TNopeAction& a, std::span<script::Value>) { a.Apply(); });
}

void TNopeAction::Trigger() {
  // Either prepare hook returning false stops the trigger before anything is applied.
  if (OnPrepare && !OnPrepare()) return;
  if (InternalPrepare && !InternalPrepare()) return;
  Apply();
}

QString TNopeAction::ScriptDeclaration() { return "procedure " + ScriptName() + ";"; }

QString TNopeAction::SwitchSyntax() { return "/" + Switch(); }

// Base bindings are cleared first, then the three internal hooks.
void TNopeAction::ClearBindings() {
  TKtAction::ClearBindings();
  InternalPrepare = nullptr;
  InternalApply = nullptr;
  InternalBeforeSave = nullptr;
}

// Any switch value is ignored, so "/word=x" runs the command like "/word".
void TNopeAction::ApplyText(const QString&) { Apply(); }

void TNopeAction::Apply() {
  // A command without a script name is no step of its own: what its hooks
  // set is recorded (running a script while recording records its actions).
  RecordingScope step([this]() -> std::optional<QString> {
    if (ScriptName().isEmpty()) return std::nullopt;
    return "    " + ScriptName() + ";";
  });
  if (OnBeforeApply) OnBeforeApply();
  if (InternalApply) InternalApply();
  if (OnAfterApply) OnAfterApply();
  NotifyApplied();
}

bool TNopeAction::LoadFromPrefs(TBriskoPreferences&) {
  if (ApplyWhenLoad()) Apply();
  return true;
}

bool TNopeAction::SaveToPrefs(TBriskoPreferences&) {
  // Only the hooks run; their results are ignored and true is returned.
  if (BeforeSave) BeforeSave();
  if (InternalBeforeSave) InternalBeforeSave();
  return true;
}

}  // namespace tavrin
