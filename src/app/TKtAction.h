#pragma once
#include <QAction>
#include <QPointer>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The typed actions: a toolkit action that also carries a value of one kind,
// hooks that obtain, default, adjust and act on that value, a script name
// (its name in scripts and macros and, as a rule, its key in the
// preferences) and a
// command-line switch word.
namespace tavrin {

namespace script {
class Engine;
}
class TBriskoPreferences;
class TKtActionList;

enum class ActionKind { Nope, Check, Integer, Double, Widestring, WStrings, Boolean, Font, Rect };

class TKtAction : public QAction {
 public:
  ~TKtAction() override;

  virtual ActionKind Kind() const = 0;

  // Registers the procedure(s) of ScriptDeclaration with the engine, bound
  // to this action. False when the engine refused one; an action without a
  // script name has no procedure and registers nothing.
  bool RegisterScript(script::Engine& engine);
  // What a click, a shortcut or a double click in the help window does:
  // obtain a value through the prepare hooks, then set it.
  virtual void Trigger() = 0;
  // Both fill Variables with the kind's default parameter names when empty.
  virtual QString ScriptDeclaration() = 0;
  virtual QString SwitchSyntax() = 0;
  // Forgets the category, script name and shortcuts, and detaches the
  // internal hooks.
  virtual void ClearBindings();
  // Sets the value read from a text (a command-line value).
  virtual void ApplyText(const QString& text) = 0;
  // Runs the apply hooks on the current value.
  virtual void Apply() = 0;
  // The value stored under ScriptName, or the default; false when a hook
  // failed.
  virtual bool LoadFromPrefs(TBriskoPreferences& prefs) = 0;
  virtual bool SaveToPrefs(TBriskoPreferences& prefs) = 0;

  // The hint is both the tool tip and the status tip.
  QString Hint() const { return statusTip(); }
  void SetHint(const QString& hint);
  // The primary shortcut and the further ones.
  const QKeySequence& ShortCut() const { return primary_; }
  void SetShortCut(const QKeySequence& shortcut);
  const QList<QKeySequence>& SecondaryShortcuts() const { return secondary_; }
  void SetSecondaryShortcuts(const QList<QKeySequence>& shortcuts);
  // A click toggles the checked state before the action runs. Check actions
  // toggle through their own setter and ignore it.
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool autoCheck);
  // -1 for none; a change is told to the owning list.
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);

  const QString& Category() const { return category_; }
  void SetCategory(const QString& category) { category_ = category; }
  const QString& ScriptName() const { return scriptName_; }
  void SetScriptName(const QString& name) { scriptName_ = name; }
  // The name its value is stored under: the script name unless an older
  // name must be kept for stored preferences.
  const QString& PrefsKey() const { return prefsKey_.isEmpty() ? scriptName_ : prefsKey_; }
  void SetPrefsKey(const QString& key) { prefsKey_ = key; }
  // The command-line word without its prefix; empty for none.
  const QString& Switch() const { return switch_; }
  void SetSwitch(const QString& word) { switch_ = word; }
  bool ApplyWhenLoad() const { return applyWhenLoad_; }
  void SetApplyWhenLoad(bool apply) { applyWhenLoad_ = apply; }
  bool IncludePrefs() const { return includePrefs_; }
  void SetIncludePrefs(bool include) { includePrefs_ = include; }
  const QStringList& Comments() const { return comments_; }
  void SetComments(const QStringList& comments) { comments_ = comments; }
  // Parameter names shown in ScriptDeclaration and SwitchSyntax.
  const QString& Variables() const { return variables_; }
  void SetVariables(const QString& variables) { variables_ = variables; }
  // How the component that owns the action finds it again.
  const QString& InternalId() const { return internalId_; }
  void SetInternalId(const QString& id) { internalId_ = id; }

  TKtActionList* ActionList() const { return list_; }

  // Runs `watcher` after each application of the action, from any source
  // (a load, a menu, a script, another handler), until `context` is gone.
  // A view that only shows the value watches here, so it never takes a hook
  // the window or the owning component has set.
  void WatchApplied(QObject* context, std::function<void()> watcher);

 protected:
  explicit TKtAction(QObject* parent);
  // RegisterScript of an action with a script name.
  virtual bool RegisterProcedures(script::Engine& engine) = 0;
  // Variables, after storing `names` into it when it is empty.
  const QString& VariablesOr(const QString& names);
  // Called when the toolkit triggers the action; runs Trigger.
  virtual void Activated();
  // Tells the watchers, after the apply hooks have run.
  void NotifyApplied();

 private:
  friend class TKtActionList;
  void PublishShortcuts();

  TKtActionList* list_ = nullptr;
  bool autoCheck_ = false;
  int imageIndex_ = -1;
  bool applyWhenLoad_ = false;
  bool includePrefs_ = true;
  QString category_;
  QString scriptName_;
  QString prefsKey_;
  QString switch_;
  QString variables_;
  QString internalId_;
  QStringList comments_;
  QKeySequence primary_;
  QList<QKeySequence> secondary_;
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> watchers_;
};

}  // namespace tavrin
