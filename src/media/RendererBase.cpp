/*
 * Implements renderer pacing and completion reporting around one mutex and condition variable.
 * State changes and flushes call Wake, so a sample blocked in ReceiveSample checks the pin and
 * filter state again. prerolled_ marks that the held sample of this pause was rendered. ended_ and
 * reported_ let the graph hear RendererComplete at most once between resets, either at end of
 * stream or on the next Run.
 */
#include "media/RendererBase.h"

#include "media/Graph.h"

#include <algorithm>
#include <chrono>

namespace tavrin::media {

RendererBase::RendererBase(const QString& inputName, bool holdWhenPaused) : holdWhenPaused_(holdWhenPaused) {
  AddInputPin(inputName);
}

HRESULT RendererBase::EndOfStream() { return S_OK; }

void RendererBase::Wake() {
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

HRESULT RendererBase::Pause() {
  std::lock_guard lock(FilterLock());
  const bool starting = State() == FilterState::Stopped;
  const HRESULT hr = Filter::Pause();
  if (Succeeded(hr)) {
    std::lock_guard guard(mutex_);
    prerolled_ = false;
    // Only a pause out of stopped starts a new stream; pausing from running keeps the
    // end-of-stream state.
    if (starting) ended_ = reported_ = false;
  }
  Wake();
  return hr;
}

HRESULT RendererBase::Run(std::int64_t start) {
  std::lock_guard lock(FilterLock());
  const HRESULT hr = Filter::Run(start);
  bool report = false;
  {
    std::lock_guard guard(mutex_);
    // An end reached while paused and held is reported here, on the first Run after it.
    report = ended_ && !reported_;
    reported_ = reported_ || report;
  }
  Wake();
  if (report && GetGraph()) GetGraph()->RendererComplete(this);
  return hr;
}

HRESULT RendererBase::Stop() {
  std::lock_guard lock(FilterLock());
  const HRESULT hr = Filter::Stop();
  Wake();
  return hr;
}

HRESULT RendererBase::CheckPinType(Pin&, const MediaType& type) { return CheckMediaType(type); }

HRESULT RendererBase::ReceiveSample(InputPin& pin, MediaSample& sample) {
  bool rendered = false;
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (pin.IsFlushing()) return S_FALSE;
      const FilterState state = State();
      if (state == FilterState::Stopped) return VFW_E_WRONG_STATE;
      if (state == FilterState::Paused && holdWhenPaused_) {
        if (!prerolled_) {
          prerolled_ = true;
          // The lock is released while rendering so that Wake and state changes can proceed; the
          // loop then blocks on the next pass.
          lock.unlock();
          const HRESULT hr = RenderSample(sample);
          if (Failed(hr)) return hr;
          rendered = true;
          lock.lock();
          continue;
        }
        changed_.wait(lock);
        continue;
      }
      if (state == FilterState::Running) {
        const ReferenceClock* clock = GetGraph() ? GetGraph()->SyncSource() : nullptr;
        std::int64_t start = 0;
        if (clock && Succeeded(sample.GetTime(&start, nullptr))) {
          // Example: StartTime 1,000,000 plus sample start 500,000, minus lead 0 and Now
          // 1,300,000, leaves a wait of 200,000 units; divided by 10 this is 20,000 microseconds,
          // which is also the cap.
          const std::int64_t wait = StartTime() + start - PacingLead() - clock->Now();
          if (wait > 0) {
            // Waits in slices so that a changed clock or start time is seen.
            changed_.wait_for(lock, std::chrono::microseconds(std::min<std::int64_t>(wait / 10, 20000)));
            continue;
          }
        }
      }
      break;
    }
  }
  // A sample already rendered as the preroll is not rendered a second time.
  return rendered ? S_OK : RenderSample(sample);
}

HRESULT RendererBase::PinEndOfStream(InputPin&) {
  EndOfStream();
  bool report = false;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    // A holding renderer ended while paused leaves the report to Run.
    report = State() == FilterState::Running || !holdWhenPaused_;
    reported_ = reported_ || report;
  }
  if (report && GetGraph()) GetGraph()->RendererComplete(this);
  return S_OK;
}

void RendererBase::PinBeginFlush(InputPin&) { Wake(); }

void RendererBase::PinEndFlush(InputPin&) {
  std::lock_guard lock(mutex_);
  prerolled_ = false;
  // A flush starts the stream over, so a later end is reported again.
  ended_ = reported_ = false;
}

}  // namespace tavrin::media
