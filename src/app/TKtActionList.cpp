/*
 * Keeps an ordered list of typed actions. Each action is in at most one list, tracked by its list_
 * pointer. The list creates actions by kind, looks them up, and runs passes that load, save and
 * declare every action. It binds to a switch processor and a script host, and its destructor
 * detaches from both and clears each action's back pointer.
 */
#include "app/TKtActionList.h"

#include "app/TBooleanAction.h"
#include "app/TCheckAction.h"
#include "app/TDoubleAction.h"
#include "app/TFontAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtScript.h"
#include "app/TKtSwitch.h"
#include "app/TNopeAction.h"
#include "app/TRectAction.h"
#include "app/TWStringsAction.h"
#include "app/TWidestringAction.h"

#include <exception>

namespace tavrin {

TKtActionList::TKtActionList(QObject* parent) : QObject(parent) {}

TKtActionList::~TKtActionList() {
  // Unbinding before destruction leaves the processor and the host without a pointer to this list.
  if (switch_) switch_->UnregisterActions(*this);
  if (script_) script_->Unbind(this);
  // Actions the list owns are destroyed after this body; they must not
  // reach back into it.
  for (TKtAction* action : actions_) action->list_ = nullptr;
}

void TKtActionList::Add(TKtAction* action) {
  // Adding an action already here creates no duplicate entry.
  if (action->list_ == this) return;
  // Goes through the old list's Remove so that it drops its entry too.
  if (action->list_) action->list_->Remove(action);
  action->list_ = this;
  actions_.append(action);
}

void TKtActionList::Remove(TKtAction* action) {
  if (action->list_ != this) return;
  // Add keeps a single entry per action, so removing one occurrence is enough.
  actions_.removeOne(action);
  action->list_ = nullptr;
}

TKtAction* TKtActionList::Create(ActionKind kind, const QString& name) {
  switch (kind) {
    case ActionKind::Nope: return Create<TNopeAction>(name);
    case ActionKind::Check: return Create<TCheckAction>(name);
    case ActionKind::Integer: return Create<TIntegerAction>(name);
    case ActionKind::Double: return Create<TDoubleAction>(name);
    case ActionKind::Widestring: return Create<TWidestringAction>(name);
    case ActionKind::WStrings: return Create<TWStringsAction>(name);
    case ActionKind::Boolean: return Create<TBooleanAction>(name);
    case ActionKind::Font: return Create<TFontAction>(name);
    case ActionKind::Rect: return Create<TRectAction>(name);
  }
  // Reached only for a value outside the listed kinds.
  return nullptr;
}

TKtAction* TKtActionList::FindById(const QString& id) const {
  for (TKtAction* action : actions_)
    if (action->InternalId() == id) return action;
  return nullptr;
}

TKtAction* TKtActionList::FindByScriptName(const QString& name) const {
  // An empty name never matches, so actions without a script name cannot be found this way.
  if (name.isEmpty()) return nullptr;
  for (TKtAction* action : actions_)
    if (action->ScriptName().compare(name, Qt::CaseInsensitive) == 0) return action;
  return nullptr;
}

bool TKtActionList::LoadAllFromPrefs(TBriskoPreferences& prefs) {
  bool ok = true;
  try {
    // By index: an applied value may add or remove actions.
    for (qsizetype i = 0; i < actions_.size(); ++i)
      if (actions_[i]->IncludePrefs() && !actions_[i]->LoadFromPrefs(prefs)) ok = false;
    // The event runs even when some action failed.
    if (OnLoadFromPrefs && !OnLoadFromPrefs(prefs)) ok = false;
  } catch (const std::exception&) {
  }
  // When an exception ends the pass, the remaining actions and the event are skipped, and this
  // result reflects only the failures seen before it.
  return ok;
}

bool TKtActionList::SaveAllToPrefs(TBriskoPreferences& prefs) {
  bool ok = true;
  try {
    for (qsizetype i = 0; i < actions_.size(); ++i)
      if (actions_[i]->IncludePrefs() && !actions_[i]->SaveToPrefs(prefs)) ok = false;
    if (OnSaveToPrefs && !OnSaveToPrefs(prefs)) ok = false;
  } catch (const std::exception&) {
  }
  return ok;
}

bool TKtActionList::RegisterScripts(script::Engine& engine) {
  bool ok = true;
  // Each action is tried even after a refusal.
  for (TKtAction* action : actions_)
    if (!action->RegisterScript(engine)) ok = false;
  return ok;
}

TKtSwitch* TKtActionList::Switch() const { return switch_; }

void TKtActionList::SetSwitch(TKtSwitch* processor) {
  // Words are unregistered from the old processor first, so they move rather than stay in both.
  if (switch_) switch_->UnregisterActions(*this);
  switch_ = processor;
  // Only the actions present now are registered.
  if (switch_) switch_->RegisterActions(*this);
}

TKtScript* TKtActionList::PascalScript() const { return script_; }

void TKtActionList::SetPascalScript(TKtScript* host) {
  // The old host is unbound first, so a list is bound to one host at a time.
  if (script_) script_->Unbind(this);
  script_ = host;
  if (script_) script_->Bind(this);
}

void TKtActionList::ImageChanged(TKtAction* action) {
  // With no handler set, the change goes unreported.
  if (OnImageChanged) OnImageChanged(action, action->ImageIndex());
}

}  // namespace tavrin
