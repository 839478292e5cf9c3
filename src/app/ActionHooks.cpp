/*
 * Installs one argument-less callback as the before-apply hook of an action of any kind. It
 * switches on the action's kind and casts to the concrete class that owns the hook field.
 * Value-carrying kinds get the hook through SetValued, a check action in both of its state events.
 */
#include "app/ActionHooks.h"

#include "app/KtFont.h"
#include "app/KtRect.h"
#include "app/TCheckAction.h"
#include "app/TNopeAction.h"
#include "app/TValueAction.h"

#include <QStringList>

namespace tavrin {
namespace {

// Value actions hand their new value to the before-apply callback; this wrapper drops the value,
// so one argument-less hook fits every value type.
template <class T>
void SetValued(TKtAction& action, std::function<void()> hook) {
  static_cast<TValueAction<T>&>(action).OnBeforeApply = [hook = std::move(hook)](const T&) { hook(); };
}

}  // namespace

void SetBeforeApplyHook(TKtAction& action, std::function<void()> hook) {
  switch (action.Kind()) {
    case ActionKind::Nope: static_cast<TNopeAction&>(action).OnBeforeApply = std::move(hook); break;
    case ActionKind::Check: {
      auto& check = static_cast<TCheckAction&>(action);
      // The hook is copied into the true event before it is moved into the false one; moving first
      // would leave the true event holding an empty function.
      check.OnBeforeTrueApply = hook;
      check.OnBeforeFalseApply = std::move(hook);
      break;
    }
    case ActionKind::Integer: SetValued<qint32>(action, std::move(hook)); break;
    case ActionKind::Double: SetValued<double>(action, std::move(hook)); break;
    case ActionKind::Widestring: SetValued<QString>(action, std::move(hook)); break;
    case ActionKind::WStrings: SetValued<QStringList>(action, std::move(hook)); break;
    case ActionKind::Boolean: SetValued<bool>(action, std::move(hook)); break;
    case ActionKind::Font: SetValued<KtFont>(action, std::move(hook)); break;
    case ActionKind::Rect: SetValued<KtRect>(action, std::move(hook)); break;
  }
}

}  // namespace tavrin
