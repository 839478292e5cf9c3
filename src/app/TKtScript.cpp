/*
 * Hosts the script engine. Each compilation declares the built-ins, the OnCompile hook's
 * procedures and every bound list's actions afresh, then compiles, and a run needs a successful
 * compilation. Engine messages and results collect in messages_, which each compile or run clears.
 * Script messages go to OnShowMessage or, when it is unset, to the same list.
 */
#include "app/TKtScript.h"

#include "app/MacroRecorder.h"
#include "app/ScriptBuiltins.h"
#include "app/TKtActionList.h"

namespace tavrin {

TKtScript::TKtScript(QObject* parent) : QObject(parent), services_(std::make_unique<ScriptServices>()) {
  MacroRecorder::ClearNested();
  services_->showMessage = [this](const QString& text) {
    if (OnShowMessage)
      OnShowMessage(text);
    else
      messages_.append(text);
  };
  // A stop is requested only when a cancelled callback is set and returns true.
  services_->stopRequested = [this] { return runOptions_.cancelled && runOptions_.cancelled(); };
}

TKtScript::~TKtScript() = default;

void TKtScript::Bind(TKtActionList* list) {
  // A list is bound at most once.
  if (!bound_.contains(list)) bound_.append(list);
}

void TKtScript::Unbind(TKtActionList* list) { bound_.removeAll(list); }

void TKtScript::DeclareAll() {
  // Declared afresh for each compilation: the bound lists may have changed,
  // and a refused declaration only leaves its procedure out.
  engine_.ClearRegistrations();
  DeclareScriptBuiltins(engine_, *services_);
  if (OnCompile) OnCompile(engine_);
  for (const QPointer<TKtActionList>& list : bound_)
    if (list) list->RegisterScripts(engine_);
}

bool TKtScript::CompileScript(const QString& source) {
  messages_.clear();
  DeclareAll();
  compiled_ = engine_.Compile(source);
  for (const script::Message& m : engine_.Messages()) messages_.append(m.ToString());
  messages_.append(compiled_ ? QStringLiteral("*** Compilation succeeded ***")
                             : QStringLiteral("### Compilation Failed"));
  return compiled_;
}

bool TKtScript::RunScript() {
  messages_.clear();
  // Without a successful compilation, nothing runs.
  if (!compiled_) {
    messages_.append(QStringLiteral("### Compilation not Ready"));
    return false;
  }
  // The search state is reset so each run starts from the first name.
  services_->searchNames.clear();
  services_->searchNext = 0;
  const script::RunResult result = engine_.Run(runOptions_);
  messages_.append(result.ok ? QStringLiteral("*** Succesfully Executed ***")
                             : QStringLiteral("### Error while executing: ") + result.error);
  return result.ok;
}

}  // namespace tavrin
