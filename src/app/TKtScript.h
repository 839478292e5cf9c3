#pragma once
#include "script/Engine.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tavrin {

class TKtActionList;
struct ScriptServices;

// The script host: compiles and runs the scripts of the script window, of
// recorded macros and of the command line, and keeps what it said about the
// last compilation or run in Messages. Each compilation declares the
// built-in file and message routines, their types and constants, then what
// OnCompile adds, then the procedures of every bound action list. GUI
// thread only.
class TKtScript : public QObject {
 public:
  explicit TKtScript(QObject* parent = nullptr);
  ~TKtScript() override;

  // Runs during each compilation, after the built-ins and before the bound
  // lists; may register further routines with the engine.
  std::function<void(script::Engine& engine)> OnCompile;
  // What the built-in showmessage does with its text. Without a handler the
  // text is added to Messages, so that a headless run still shows it.
  std::function<void(const QString& text)> OnShowMessage;

  // Compiles `source`: Messages gets every compiler message, then
  // "*** Compilation succeeded ***" or "### Compilation Failed".
  bool CompileScript(const QString& source);
  // Runs the last compiled script: Messages gets "*** Succesfully Executed
  // ***", "### Error while executing: " and the engine's text, or
  // "### Compilation not Ready" when the last compilation failed.
  bool RunScript();
  bool Compiled() const { return compiled_; }
  const QStringList& Messages() const { return messages_; }

  // Step budget, cancel request and limits of the runs; the cancel request
  // also ends the built-in sleep early.
  const script::RunOptions& RunOptions() const { return runOptions_; }
  void SetRunOptions(const script::RunOptions& options) { runOptions_ = options; }

  // The lists whose actions scripts reach by their script names, declared
  // in binding order. Use TKtActionList::SetPascalScript.
  const QList<QPointer<TKtActionList>>& BoundLists() const { return bound_; }

 private:
  friend class TKtActionList;
  void Bind(TKtActionList* list);
  void Unbind(TKtActionList* list);
  void DeclareAll();

  script::Engine engine_;
  std::unique_ptr<ScriptServices> services_;
  script::RunOptions runOptions_;
  QList<QPointer<TKtActionList>> bound_;
  QStringList messages_;
  bool compiled_ = false;
};

}  // namespace tavrin
