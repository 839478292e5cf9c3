#pragma once
#include "app/TKtActionList.h"
#include "base/DateTime.h"

#include <QStringList>

#include <functional>

// The script window without its widgets: the editor's lines, the message
// box, the three macro actions (run F5, start recording F3, stop F4) and
// macro recording into the editor.
namespace tavrin {

class TKtScript;
class TNopeAction;

class ScriptSession : public QObject {
 public:
  explicit ScriptSession(TKtScript& host, QObject* parent = nullptr);
  ~ScriptSession() override;

  // The lines a new script starts with.
  static QStringList NewScriptLines();

  // Lines or recording state changed (the window refreshes the editor and
  // its colour).
  std::function<void()> OnChanged;
  // When a macro's header says it was recorded; the current time by default.
  std::function<TDateTime()> Clock;

  const QStringList& Lines() const { return lines_; }
  void SetLines(const QStringList& lines);
  // The editor emptied to the new-script template.
  void NewScript();
  // What the message box shows.
  const QStringList& Output() const { return output_; }
  bool Recording() const { return recording_; }

  // Compiles the editor's text and runs it: the output is the compilation's
  // messages followed by the run's. False when either failed.
  bool Execute();
  // The editor receives "//Macro saved on <long date> at <long time>", an
  // empty line and "begin", then one line per recorded step.
  void StartMacro();
  // Ends the macro with "end.".
  void StopMacro();

  // The macro actions: naExecuteMacro, naStartMacro and naStopMacro
  // (InternalId "naStopMacro"); none has a script name.
  TKtActionList& Actions() { return actions_; }

 private:
  void Changed();

  TKtScript& host_;
  TKtActionList actions_;
  QStringList lines_;
  QStringList output_;
  bool recording_ = false;
};

}  // namespace tavrin
