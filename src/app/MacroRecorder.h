#pragma once
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The one macro recorder of the process. While a sink is set, every value a
// typed action takes through its recorded setter adds one script line. A
// step being applied holds "nested" so that the actions its hooks set in turn
// add nothing: a macro holds only what the user did. GUI thread only.
namespace tavrin {

class MacroRecorder {
 public:
  using Sink = std::function<void(const QString& line)>;

  // Starts sending lines to `sink`; replaces any earlier sink.
  static void Start(Sink sink);
  static void Stop();
  static bool HasSink();

  // Lines are added when a sink is set and no step is being applied.
  static bool Active();
  static bool Nested();
  // The script host clears a nested state that a failed step left behind.
  static void ClearNested();

 private:
  friend class RecordingScope;
  static void Add(const QString& line);
  static void SetNested(bool nested);
};

// One recorded step. When recording is active at construction, `makeLine`
// says what the step records: nothing at all (no value), or a line (nothing
// added when it is empty) after which nested recording is held until the
// scope ends, also when a hook throws.
class RecordingScope {
 public:
  template <class MakeLine>
  explicit RecordingScope(MakeLine&& makeLine) : active_(MacroRecorder::Active()) {
    if (!active_) return;
    const std::optional<QString> line = std::forward<MakeLine>(makeLine)();
    active_ = line.has_value();
    if (!active_) return;
    if (!line->isEmpty()) MacroRecorder::Add(*line);
    MacroRecorder::SetNested(true);
  }
  ~RecordingScope() {
    if (active_) MacroRecorder::SetNested(false);
  }
  RecordingScope(const RecordingScope&) = delete;
  RecordingScope& operator=(const RecordingScope&) = delete;

 private:
  bool active_;
};

}  // namespace tavrin
