/*
 * A checkable action whose value is its checked state. Clicks, the script setter and toggle, and
 * command-line text all go through SetChecked. SetChecked records a macro line and then Apply runs
 * the user and internal hooks for the new state and shows its caption, hint and image. Preferences
 * load the state with a default that the hooks may adjust, and save a copy that the before-save
 * hooks may change.
 */
#include "app/TCheckAction.h"

#include "app/MacroRecorder.h"
#include "app/ScriptBinding.h"
#include "app/TBriskoPreferences.h"
#include "app/ValueText.h"

#include <exception>

namespace tavrin {

TCheckAction::TCheckAction(QObject* parent) : TKtAction(parent) {
  // Checkable so that menus and tool bars show the state.
  setCheckable(true);
}

void TCheckAction::Activated() {
  // The toolkit has already toggled the state of a checkable action; the
  // state changes only through the prepare hooks and SetChecked.
  setChecked(!isChecked());
  Trigger();
}

void TCheckAction::SetChecked(bool checked) {
  setChecked(checked);
  // The state is already set, so Checked() inside the callback gives the new one. An action named
  // Wrap turned on gives "    setWrap(True);".
  RecordingScope step([this]() -> std::optional<QString> {
    // Stopping a macro is never part of it, and showing the script window
    // is no step of the script.
    if (InternalId() == u"naStopMacro") return std::nullopt;
    if (ScriptName() == u"Script" || ScriptName().isEmpty()) return QString();
    return "    set" + ScriptName() + "(" + valuetext::ScriptBoolean(Checked()) + ");";
  });
  Apply();
}

void TCheckAction::SetCheckedUnrecorded(bool checked) {
  setChecked(checked);
  Apply();
}

void TCheckAction::SetDefaultValue(bool value) {
  default_ = value;
  setChecked(value);
  ShowState();
}

void TCheckAction::SetTrueCaption(const QString& caption) {
  trueCaption_ = caption;
  ShowState();
}

void TCheckAction::SetFalseCaption(const QString& caption) {
  falseCaption_ = caption;
  ShowState();
}

void TCheckAction::SetTrueHint(const QString& hint) {
  trueHint_ = hint;
  ShowState();
}

void TCheckAction::SetFalseHint(const QString& hint) {
  falseHint_ = hint;
  ShowState();
}

void TCheckAction::SetTrueImageIndex(int index) {
  trueImage_ = index;
  ShowState();
}

void TCheckAction::SetFalseImageIndex(int index) {
  falseImage_ = index;
  ShowState();
}

void TCheckAction::ShowState() {
  const bool on = Checked();
  // A pair is used as soon as one side is set, so with only a true caption the false state shows
  // an empty caption.
  if (!trueCaption_.isEmpty() || !falseCaption_.isEmpty()) setText(on ? trueCaption_ : falseCaption_);
  if (!trueHint_.isEmpty() || !falseHint_.isEmpty()) SetHint(on ? trueHint_ : falseHint_);
  // -1 means no image; with only a true image set, the false state gets -1.
  if (trueImage_ != -1 || falseImage_ != -1) SetImageIndex(on ? trueImage_ : falseImage_);
}

bool TCheckAction::RegisterProcedures(script::Engine& engine) {
  // Both registrations are attempted even when the first fails.
  const bool set = RegisterActionRoutine(engine, "procedure set" + ScriptName() + "(const aBoolean:Boolean);", this,
                                         [](TCheckAction& a, std::span<script::Value> args) {
                                           a.SetChecked(args[0].ToBoolean());
                                         });
  const bool toggle =
      RegisterActionRoutine(engine, "procedure " + ScriptName() + ";", this,
                            [](TCheckAction& a, std::span<script::Value>) { a.SetChecked(!a.Checked()); });
  return set && toggle;
}

void TCheckAction::Trigger() {
  // The user hook runs first, then the internal one. Either returning false stops the trigger
  // before any state change or recording.
  if (OnPrepare && !OnPrepare()) return;
  if (InternalPrepare && !InternalPrepare()) return;
  SetChecked(!Checked());
}

QString TCheckAction::ScriptDeclaration() {
  return "procedure set" + ScriptName() + "(const " + VariablesOr("fisTrue") + ":Boolean);\r\nprocedure " +
         ScriptName() + ";";
}

// Example: switch "Wrap" gives "/Wrap +Wrap -Wrap".
QString TCheckAction::SwitchSyntax() { return "/" + Switch() + " +" + Switch() + " -" + Switch(); }

void TCheckAction::ClearBindings() {
  TKtAction::ClearBindings();
  InternalPrepare = nullptr;
  InternalDefault = nullptr;
  InternalBeforeSave = nullptr;
  InternalTrueApply = nullptr;
  InternalFalseApply = nullptr;
}

void TCheckAction::ApplyText(const QString& text) { SetChecked(valuetext::ParseBoolean(text)); }

void TCheckAction::Apply() {
  // Within each state the order is: user before-hook, internal apply, user after-hook. Then the
  // look is refreshed and listeners are notified.
  if (Checked()) {
    if (OnBeforeTrueApply) OnBeforeTrueApply();
    if (InternalTrueApply) InternalTrueApply();
    if (OnAfterTrueApply) OnAfterTrueApply();
  } else {
    if (OnBeforeFalseApply) OnBeforeFalseApply();
    if (InternalFalseApply) InternalFalseApply();
    if (OnAfterFalseApply) OnAfterFalseApply();
  }
  ShowState();
  NotifyApplied();
}

bool TCheckAction::LoadFromPrefs(TBriskoPreferences& prefs) {
  try {
    // The default hooks can change default_ through the reference before it serves as the
    // fallback. That change stays for later loads and saves nothing.
    if (OnDefault) OnDefault(default_);
    if (InternalDefault) InternalDefault(default_);
    setChecked(prefs.ReadBool(PrefsKey(), default_));
    ShowState();
    // The state is taken with setChecked, so loading never records. Hooks run only when
    // ApplyWhenLoad is set.
    if (ApplyWhenLoad()) Apply();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCheckAction::SaveToPrefs(TBriskoPreferences& prefs) {
  try {
    bool state = Checked();
    // The hooks change only the copy, so the checked state itself stays as it is.
    if (BeforeSave) BeforeSave(state);
    if (InternalBeforeSave) InternalBeforeSave(state);
    return prefs.WriteBool(PrefsKey(), state);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tavrin
