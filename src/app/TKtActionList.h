#pragma once
#include "app/TKtAction.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace tavrin {

class TKtScript;
class TKtSwitch;

// An ordered list of typed actions: the order in which values are loaded
// (and applied) and saved, in which switch words are registered and script
// procedures declared. The list does not own its actions unless it created
// them (Create).
class TKtActionList : public QObject {
 public:
  using PrefsEvent = std::function<bool(TBriskoPreferences& prefs)>;
  using ImageEvent = std::function<void(TKtAction* action, int newIndex)>;

  explicit TKtActionList(QObject* parent = nullptr);
  ~TKtActionList() override;

  // Runs after the actions have loaded or saved their values; false makes
  // the pass's result false.
  PrefsEvent OnLoadFromPrefs;
  PrefsEvent OnSaveToPrefs;
  // An action of the list changed its image index.
  ImageEvent OnImageChanged;

  // Appends an action; it leaves any list it was in.
  void Add(TKtAction* action);
  void Remove(TKtAction* action);
  // A new action of type A owned by the list and appended to it.
  template <class A>
  A* Create(const QString& name) {
    auto* action = new A(this);
    action->setObjectName(name);
    Add(action);
    return action;
  }
  TKtAction* Create(ActionKind kind, const QString& name);

  const QList<TKtAction*>& Actions() const { return actions_; }
  // The first action whose InternalId is exactly `id`, or null.
  TKtAction* FindById(const QString& id) const;
  // The first action with that script name (compared ignoring case, as
  // scripts do), or null.
  TKtAction* FindByScriptName(const QString& name) const;

  // Every action with IncludePrefs, in list order, then OnLoadFromPrefs /
  // OnSaveToPrefs. False when any of them failed; the pass goes on, except
  // that an exception ends it.
  bool LoadAllFromPrefs(TBriskoPreferences& prefs);
  bool SaveAllToPrefs(TBriskoPreferences& prefs);

  // Declares every action's procedures, in list order. False when one was
  // refused; the others are registered still.
  bool RegisterScripts(script::Engine& engine);

  // Moves the list's switch words from the processor it was bound to to
  // `processor` (none unbinds). Actions added later are not registered.
  TKtSwitch* Switch() const;
  void SetSwitch(TKtSwitch* processor);
  // Makes the list's procedures part of every compilation of `host` (none
  // unbinds); the list's actions at each compilation are declared.
  TKtScript* PascalScript() const;
  void SetPascalScript(TKtScript* host);

 private:
  friend class TKtAction;
  void ImageChanged(TKtAction* action);

  QList<TKtAction*> actions_;
  QPointer<TKtSwitch> switch_;
  QPointer<TKtScript> script_;
};

}  // namespace tavrin
