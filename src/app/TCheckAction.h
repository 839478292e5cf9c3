#pragma once
#include "app/TKtAction.h"

#include <functional>

namespace tavrin {

// An action whose value is its checked state, with a caption, hint and
// image for each state. The state changes through SetChecked, which records
// and applies; setting the toolkit's checked state directly does neither.
class TCheckAction : public TKtAction {
 public:
  using PrepareEvent = std::function<bool()>;          // false stops the trigger
  using ValueEvent = std::function<bool(bool& value)>;  // result not used
  using ApplyEvent = std::function<void()>;

  explicit TCheckAction(QObject* parent = nullptr);

  PrepareEvent OnPrepare;
  ValueEvent OnDefault;
  ValueEvent BeforeSave;  // gets a copy of the state, which is what is saved
  ApplyEvent OnBeforeTrueApply;
  ApplyEvent OnAfterTrueApply;
  ApplyEvent OnBeforeFalseApply;
  ApplyEvent OnAfterFalseApply;
  PrepareEvent InternalPrepare;
  ValueEvent InternalDefault;
  ValueEvent InternalBeforeSave;
  ApplyEvent InternalTrueApply;
  ApplyEvent InternalFalseApply;

  bool Checked() const { return isChecked(); }
  // The recorded setter: takes the state, adds "    setName(True);" when
  // recording, then applies.
  void SetChecked(bool checked);
  // Takes the state and applies it without recording (closing a page that
  // another page replaces is no step of the user).
  void SetCheckedUnrecorded(bool checked);

  bool DefaultValue() const { return default_; }
  // Also takes the state and shows its caption, hint and image.
  void SetDefaultValue(bool value);

  // When either state has a caption (hint, image), the current state's one
  // is shown, so an action with a plain caption keeps it.
  const QString& TrueCaption() const { return trueCaption_; }
  void SetTrueCaption(const QString& caption);
  const QString& FalseCaption() const { return falseCaption_; }
  void SetFalseCaption(const QString& caption);
  const QString& TrueHint() const { return trueHint_; }
  void SetTrueHint(const QString& hint);
  const QString& FalseHint() const { return falseHint_; }
  void SetFalseHint(const QString& hint);
  int TrueImageIndex() const { return trueImage_; }
  void SetTrueImageIndex(int index);
  int FalseImageIndex() const { return falseImage_; }
  void SetFalseImageIndex(int index);

  ActionKind Kind() const override { return ActionKind::Check; }
  // After the prepare hooks, toggles the state through SetChecked.
  void Trigger() override;
  QString ScriptDeclaration() override;
  QString SwitchSyntax() override;
  void ClearBindings() override;
  void ApplyText(const QString& text) override;
  void Apply() override;
  bool LoadFromPrefs(TBriskoPreferences& prefs) override;
  bool SaveToPrefs(TBriskoPreferences& prefs) override;

 protected:
  // "setName(const aBoolean:Boolean)" and the toggling "Name"; true only
  // when both are registered.
  bool RegisterProcedures(script::Engine& engine) override;
  void Activated() override;

 private:
  void ShowState();

  bool default_ = false;
  QString trueCaption_;
  QString falseCaption_;
  QString trueHint_;
  QString falseHint_;
  int trueImage_ = -1;
  int falseImage_ = -1;
};

}  // namespace tavrin
