#pragma once
// How an action's script procedures reach it. Only the actions' own sources
// include this.
#include "script/Engine.h"
#include "script/ScriptError.h"

#include <QPointer>

#include <span>
#include <utility>

namespace tavrin {

// Registers `declaration` with a callback that runs `body(action, args)`.
// The engine may outlive the action: a call after the action is gone stops
// the script with an error instead of touching freed memory.
template <class Action, class Body>
bool RegisterActionRoutine(script::Engine& engine, const QString& declaration, Action* action, Body body) {
  QPointer<Action> guard(action);
  const script::Status status =
      engine.RegisterRoutine(declaration, [guard, body = std::move(body)](std::span<script::Value> args) {
        if (!guard) throw script::ScriptError(QStringLiteral("The action of this procedure no longer exists"));
        body(*guard, args);
        return script::Value();
      });
  return status.Ok();
}

}  // namespace tavrin
