/*
 * Holds the lines and output of the script editor. It creates three actions: F5 runs the lines
 * through the TKtScript host, F3 starts recording a macro, and F4 stops it. While recording, the
 * MacroRecorder sink appends each recorded line between a dated header with "begin" and a closing
 * "end.". Every change to the lines or the output calls OnChanged.
 */
#include "app/ScriptSession.h"

#include "app/MacroRecorder.h"
#include "app/TKtScript.h"
#include "app/TNopeAction.h"
#include "base/DateFormat.h"

namespace tavrin {
namespace {

TNopeAction* MakeAction(TKtActionList& list, const char* id, const char* caption, Qt::Key key,
                        std::function<void()> apply) {
  auto* action = list.Create<TNopeAction>(QString::fromLatin1(id));
  action->SetInternalId(QString::fromLatin1(id));
  action->setText(QString::fromLatin1(caption));
  action->SetShortCut(QKeySequence(key));
  action->InternalApply = std::move(apply);
  return action;
}

}  // namespace

ScriptSession::ScriptSession(TKtScript& host, QObject* parent) : QObject(parent), host_(host) {
  // Clock is a public hook; by default it reads the current time, and StartMacro uses it for the
  // header.
  Clock = [] { return Now(); };
  MakeAction(actions_, "naExecuteMacro", "Execute", Qt::Key_F5, [this] { Execute(); });
  MakeAction(actions_, "naStartMacro", "Start the macro", Qt::Key_F3, [this] { StartMacro(); });
  MakeAction(actions_, "naStopMacro", "Stop the macro", Qt::Key_F4, [this] { StopMacro(); });
  lines_ = NewScriptLines();
}

ScriptSession::~ScriptSession() {
  // The recorder's sink captures this session, so it is removed before the session goes away.
  if (recording_) MacroRecorder::Stop();
}

QStringList ScriptSession::NewScriptLines() {
  return {QStringLiteral("//Write a script between begin and end."),
          QStringLiteral("//Don't forget to finish each command by ;"), QStringLiteral("begin"), QString(),
          QStringLiteral("end.")};
}

void ScriptSession::Changed() {
  if (OnChanged) OnChanged();
}

void ScriptSession::SetLines(const QStringList& lines) {
  lines_ = lines;
  Changed();
}

void ScriptSession::NewScript() { SetLines(NewScriptLines()); }

bool ScriptSession::Execute() {
  output_.clear();
  // The run is attempted even when compiling failed; the output collects the compile messages,
  // then the run messages.
  const bool compiled = host_.CompileScript(lines_.join(u'\n'));
  output_ = host_.Messages();
  const bool ran = host_.RunScript();
  output_ += host_.Messages();
  Changed();
  return compiled && ran;
}

void ScriptSession::StartMacro() {
  recording_ = true;
  // Starting a macro discards the current script and output.
  lines_.clear();
  output_.clear();
  MacroRecorder::Start([this](const QString& line) {
    lines_.append(line);
    Changed();
  });
  // Clock is read once, so the date and time in the header come from the same moment.
  const TDateTime now = Clock();
  // A format that fails gives an empty part instead of stopping the recording.
  lines_ << QStringLiteral("//Macro saved on ") + FormatDateTime(QStringLiteral("dddddd"), now).value_or(QString()) +
                QStringLiteral(" at ") + FormatDateTime(QStringLiteral("tt"), now).value_or(QString())
         << QString() << QStringLiteral("begin");
  Changed();
}

void ScriptSession::StopMacro() {
  // Stopping when no macro is being recorded does nothing, so no stray "end." is added.
  if (!recording_) return;
  recording_ = false;
  output_.clear();
  lines_.append(QStringLiteral("end."));
  MacroRecorder::Stop();
  Changed();
}

}  // namespace tavrin
