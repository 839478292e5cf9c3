#pragma once
#include "app/TKtAction.h"

#include <functional>

namespace tavrin {

// An action without a value: a command. Applying it is what gets recorded.
class TNopeAction : public TKtAction {
 public:
  using PrepareEvent = std::function<bool()>;  // false stops the trigger
  using ApplyEvent = std::function<void()>;

  explicit TNopeAction(QObject* parent = nullptr);

  PrepareEvent OnPrepare;
  ApplyEvent OnBeforeApply;
  ApplyEvent OnAfterApply;
  PrepareEvent BeforeSave;
  PrepareEvent InternalPrepare;
  ApplyEvent InternalApply;
  PrepareEvent InternalBeforeSave;

  ActionKind Kind() const override { return ActionKind::Nope; }
  void Trigger() override;
  QString ScriptDeclaration() override;
  QString SwitchSyntax() override;
  void ClearBindings() override;
  void ApplyText(const QString& text) override;  // the text is not used
  // Recorded as "    ScriptName;" when the action has a script name.
  void Apply() override;
  bool LoadFromPrefs(TBriskoPreferences& prefs) override;  // reads nothing
  bool SaveToPrefs(TBriskoPreferences& prefs) override;    // writes nothing

 protected:
  bool RegisterProcedures(script::Engine& engine) override;
};

}  // namespace tavrin
