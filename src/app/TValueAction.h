#pragma once
#include "app/TKtAction.h"

#include <functional>

namespace tavrin {

// The common part of the actions that hold a value of type T. Each role has
// a published event, for the window that hosts the action, and an internal
// hook, for a component that owns the action privately; the internal one
// runs after the published one (between them for apply).
template <class T>
class TValueAction : public TKtAction {
 public:
  // Gets or changes a value; false stops a trigger (a cancelled dialog).
  // The result of the default and before-save hooks is not used.
  using PrepareEvent = std::function<bool(T& value)>;
  using ApplyEvent = std::function<void(const T& value)>;

  PrepareEvent OnPrepare;
  PrepareEvent OnDefault;   // may change DefaultValue before a load
  PrepareEvent BeforeSave;  // may change Value before it is saved
  ApplyEvent OnBeforeApply;
  ApplyEvent OnAfterApply;
  PrepareEvent InternalPrepare;
  PrepareEvent InternalDefault;
  PrepareEvent InternalBeforeSave;
  ApplyEvent InternalApply;
  // Keeps a value to the action's range: every value the action takes,
  // set or loaded, passes through it first.
  std::function<T(const T& value)> Constrain;

  const T& Value() const { return value_; }
  const T& DefaultValue() const { return default_; }
  void SetDefaultValue(const T& value) { default_ = value; }
  // Takes DefaultValue as the value without recording or applying, as an
  // action is when it comes into being.
  void ResetValue() { value_ = default_; }

  // The recorded setter: takes the value, adds the macro line when
  // recording, then applies.
  virtual void SetValue(const T& value);

  // Runs only when a prepare hook is set: a fresh value goes through the
  // prepare hooks, then to SetValue.
  void Trigger() override;
  void Apply() override;
  void ClearBindings() override;
  bool LoadFromPrefs(TBriskoPreferences& prefs) override;
  bool SaveToPrefs(TBriskoPreferences& prefs) override;

 protected:
  TValueAction(const T& initial, QObject* parent);
  // The macro line for the current value.
  virtual QString RecordedLine() const = 0;
  // What the prepare hooks start from.
  virtual T FreshValue() const { return T{}; }

 private:
  T value_;
  T default_;
};

}  // namespace tavrin
