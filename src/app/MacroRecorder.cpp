#include "app/MacroRecorder.h"

namespace tavrin {
namespace {

MacroRecorder::Sink& CurrentSink() {
  static MacroRecorder::Sink sink;
  return sink;
}

bool nested = false;

}  // namespace

void MacroRecorder::Start(Sink sink) { CurrentSink() = std::move(sink); }

void MacroRecorder::Stop() { CurrentSink() = nullptr; }

bool MacroRecorder::HasSink() { return bool(CurrentSink()); }

bool MacroRecorder::Active() { return HasSink() && !nested; }

bool MacroRecorder::Nested() { return nested; }

void MacroRecorder::ClearNested() { nested = false; }

void MacroRecorder::Add(const QString& line) {
  // A copy, so that a sink may stop or restart recording while it runs.
  const Sink sink = CurrentSink();
  sink(line);
}

void MacroRecorder::SetNested(bool value) { nested = value; }

}  // namespace tavrin
