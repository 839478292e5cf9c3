#pragma once
#include <functional>

namespace tavrin {

class TKtAction;

// Runs `hook` each time the action is applied, before its other hooks,
// whatever its kind: the published before-apply event (both state events of
// a check action). Replaces what was set there.
void SetBeforeApplyHook(TKtAction& action, std::function<void()> hook);

}  // namespace tavrin
