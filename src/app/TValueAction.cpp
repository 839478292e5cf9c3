/*
 * Implements the value-holding action template once for all seven value types, which are
 * instantiated explicitly at the end so the body can stay out of the header. The Read and Write
 * overloads pick the typed preferences call from T. A value comes in through SetValue (which
 * Trigger feeds), LoadFromPrefs or ResetValue, and only the first two pass it through Constrain
 * before Apply runs the apply hooks.
 */
#include "app/TValueAction.h"

#include "app/KtFont.h"
#include "app/KtRect.h"
#include "app/MacroRecorder.h"
#include "app/TBriskoPreferences.h"

#include <QStringList>

#include <exception>

namespace tavrin {
namespace {

// The typed reads and writes of the preferences, by value type.
QString Read(TBriskoPreferences& p, const QString& n, const QString& d) { return p.ReadString(n, d); }
qint32 Read(TBriskoPreferences& p, const QString& n, qint32 d) { return p.ReadInteger(n, d); }
double Read(TBriskoPreferences& p, const QString& n, double d) { return p.ReadDouble(n, d); }
bool Read(TBriskoPreferences& p, const QString& n, bool d) { return p.ReadBool(n, d); }
QStringList Read(TBriskoPreferences& p, const QString& n, const QStringList& d) { return p.ReadStrings(n, d); }
KtFont Read(TBriskoPreferences& p, const QString& n, const KtFont& d) { return p.ReadFont(n, d); }
KtRect Read(TBriskoPreferences& p, const QString& n, const KtRect& d) { return p.ReadRect(n, d); }

bool Write(TBriskoPreferences& p, const QString& n, const QString& v) { return p.WriteString(n, v); }
bool Write(TBriskoPreferences& p, const QString& n, qint32 v) { return p.WriteInteger(n, v); }
bool Write(TBriskoPreferences& p, const QString& n, double v) { return p.WriteDouble(n, v); }
bool Write(TBriskoPreferences& p, const QString& n, bool v) { return p.WriteBool(n, v); }
bool Write(TBriskoPreferences& p, const QString& n, const QStringList& v) { return p.WriteStrings(n, v); }
bool Write(TBriskoPreferences& p, const QString& n, const KtFont& v) { return p.WriteFont(n, v); }
bool Write(TBriskoPreferences& p, const QString& n, const KtRect& v) { return p.WriteRect(n, v); }

}  // namespace

template <class T>
TValueAction<T>::TValueAction(const T& initial, QObject* parent)
    : TKtAction(parent), value_(initial), default_(initial) {}

template <class T>
void TValueAction<T>::SetValue(const T& value) {
  // Constrain runs before the recording scope is made, so the line the scope asks for holds the
  // constrained value.
  value_ = Constrain ? Constrain(value) : value;
  // Without a script name there is no procedure to replay, so no line.
  RecordingScope step([this] { return std::optional<QString>(ScriptName().isEmpty() ? QString() : RecordedLine()); });
  // Apply runs while `step` is still alive, inside the same recorded step.
  Apply();
}

template <class T>
void TValueAction<T>::Trigger() {
  // Without a prepare hook nothing supplies a value, so the trigger does nothing.
  if (!OnPrepare && !InternalPrepare) return;
  T value = FreshValue();
  // The published hook sees the fresh value first; either hook returning false cancels before the
  // action's value changes.
  if (OnPrepare && !OnPrepare(value)) return;
  if (InternalPrepare && !InternalPrepare(value)) return;
  SetValue(value);
}

template <class T>
void TValueAction<T>::Apply() {
  // The hooks get a copy: one of them may set this action again.
  const T value = value_;
  if (OnBeforeApply) OnBeforeApply(value);
  if (InternalApply) InternalApply(value);
  if (OnAfterApply) OnAfterApply(value);
  NotifyApplied();
}

template <class T>
void TValueAction<T>::ClearBindings() {
  // Only the internal hooks and Constrain are dropped here; this override leaves the published
  // events in place for the hosting window.
  TKtAction::ClearBindings();
  InternalPrepare = nullptr;
  InternalDefault = nullptr;
  InternalBeforeSave = nullptr;
  InternalApply = nullptr;
  Constrain = nullptr;
}

template <class T>
bool TValueAction<T>::LoadFromPrefs(TBriskoPreferences& prefs) {
  try {
    // The default hooks adjust default_ itself before each load, and default_ is then passed to
    // the read as its default.
    if (OnDefault) OnDefault(default_);
    if (InternalDefault) InternalDefault(default_);
    value_ = Read(prefs, PrefsKey(), default_);
    if (Constrain) value_ = Constrain(value_);
    if (ApplyWhenLoad()) Apply();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

template <class T>
bool TValueAction<T>::SaveToPrefs(TBriskoPreferences& prefs) {
  try {
    // The before-save hooks work on value_ itself, so a change they make stays in the action after
    // the save.
    if (BeforeSave) BeforeSave(value_);
    if (InternalBeforeSave) InternalBeforeSave(value_);
    return Write(prefs, PrefsKey(), value_);
  } catch (const std::exception&) {
    return false;
  }
}

template class TValueAction<QString>;
template class TValueAction<qint32>;
template class TValueAction<double>;
template class TValueAction<bool>;
template class TValueAction<QStringList>;
template class TValueAction<KtFont>;
template class TValueAction<KtRect>;

}  // namespace tavrin
