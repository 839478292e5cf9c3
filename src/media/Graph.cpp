/*
 * Holds the filters of a pipeline and drives them as one. State changes walk an upstream-first
 * ordering of the filters: reversed to pause and run, forward to stop. The graph keeps the clock
 * time at which stream time 0 plays and rebases it on resume and on a seek. Events from stages are
 * queued under one mutex, and a condition variable wakes the threads that wait for events or for
 * completion. Completion is the first complete or abort code, or the moment every connected
 * renderer has reported the end of its stream. Position control is forwarded to the first filter
 * in that order that implements MediaSeeking.
 */
#include "media/Graph.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace tavrin::media {
namespace {

// Renderers get this much time to be ready before stream time 0 plays.
constexpr std::int64_t kStartLead = 100000;  // 10 ms

}  // namespace

Graph::Graph(std::span<const ConverterKind> converters) : converters_(converters) {}

Graph::~Graph() { Clear(); }

HRESULT Graph::AddFilter(std::shared_ptr<Filter> filter, const QString& name) {
  if (!filter) return E_POINTER;
  if (state_ != FilterState::Stopped) return VFW_E_WRONG_STATE;
  if (filter->graph_) return E_INVALIDARG;
  QString unique = name;
  // Each taken name tries the next suffix: "Tee", then "Tee 0001", then "Tee 0002", and so on;
  // S_FALSE tells the caller the name changed.
  for (int n = 1; FindFilterByName(unique); ++n) unique = name + QString::asprintf(" %04d", n);
  filter->graph_ = this;
  filter->name_ = unique;
  filters_.push_back(std::move(filter));
  return unique == name ? S_OK : S_FALSE;
}

HRESULT Graph::RemoveFilter(Filter* filter) {
  const auto it = std::find_if(filters_.begin(), filters_.end(), [&](const std::shared_ptr<Filter>& e) { return e.get() == filter; });
  if (it == filters_.end()) return VFW_E_NOT_FOUND;
  if (filter->State() != FilterState::Stopped) filter->Stop();
  for (int i = 0; i < filter->PinCount(); ++i) {
    Pin* pin = filter->GetPin(i);
    // The filter's peers that are not stopped are stopped too before each pin is disconnected.
    if (Pin* peer = pin->ConnectedTo(); peer && peer->Owner()->State() != FilterState::Stopped) peer->Owner()->Stop();
    pin->Disconnect();
  }
  // This copy keeps the filter alive after it leaves the list, so its graph pointer and name can
  // still be cleared.
  const std::shared_ptr<Filter> keep = *it;  // outlives its removal from the list
  filters_.erase(it);
  keep->graph_ = nullptr;
  keep->name_.clear();
  {
    std::lock_guard lock(eventMutex_);
    // Dropping it from the finished set keeps the renderer count in RendererComplete accurate.
    completed_.erase(filter);
  }
  return S_OK;
}

void Graph::Clear() {
  Stop();
  while (!filters_.empty()) RemoveFilter(filters_.back().get());
  std::lock_guard lock(eventMutex_);
  events_.clear();
  completion_.reset();
  completed_.clear();
}

Filter* Graph::FindFilterByName(QStringView name) const {
  for (const std::shared_ptr<Filter>& e : filters_)
    if (e->Name() == name) return e.get();
  return nullptr;
}

std::vector<Filter*> Graph::Filters() const {
  std::vector<Filter*> all;
  for (const std::shared_ptr<Filter>& e : filters_) all.push_back(e.get());
  return all;
}

bool Graph::Contains(const Filter* filter) const {
  return filter && std::any_of(filters_.begin(), filters_.end(), [&](const std::shared_ptr<Filter>& e) { return e.get() == filter; });
}

HRESULT Graph::ConnectDirect(OutputPin* out, InputPin* in, const MediaType* type) {
  if (!out || !in) return E_POINTER;
  if (!Contains(out->Owner()) || !Contains(in->Owner())) return VFW_E_NOT_IN_GRAPH;
  if (state_ != FilterState::Stopped) return VFW_E_NOT_STOPPED;
  return out->Connect(in, type);
}

std::vector<Filter*> Graph::UpstreamFirst() const {
  std::vector<Filter*> order;
  std::set<Filter*> seen;
  // Depth first over the upstream peers: a filter is placed after all
  // filters that feed it.
  std::function<void(Filter*)> visit = [&](Filter* f) {
    // The seen check makes each filter appear once, even when one source feeds several branches,
    // and stops the walk on a cycle.
    if (!seen.insert(f).second) return;
    for (int i = 0; i < f->PinCount(); ++i) {
      Pin* pin = f->GetPin(i);
      if (pin->Direction() == PinDirection::Input && pin->ConnectedTo()) visit(pin->ConnectedTo()->Owner());
    }
    order.push_back(f);
  };
  for (const std::shared_ptr<Filter>& e : filters_) visit(e.get());
  return order;
}

HRESULT Graph::Pause() {
  if (state_ == FilterState::Paused) return S_OK;
  if (state_ == FilterState::Stopped) ResetCompletion();
  // The stream time reached so far is recorded, so Run can resume from it instead of from 0.
  if (state_ == FilterState::Running && clock_) pausedAt_ = clock_->Now() - start_;
  std::vector<Filter*> order = UpstreamFirst();
  std::reverse(order.begin(), order.end());
  for (Filter* f : order) {
    const HRESULT hr = f->Pause();
    if (Failed(hr)) {
      // Those already paused go back with the rest.
      StopFilters();
      return hr;
    }
  }
  state_ = FilterState::Paused;
  return S_OK;
}

HRESULT Graph::Run() {
  if (state_ == FilterState::Running) return S_OK;
  if (state_ == FilterState::Stopped) {
    const HRESULT hr = Pause();
    if (Failed(hr)) return hr;
    pausedAt_ = 0;
  }
  // For example, with the clock at 5,000,000 and 2,000,000 already played, start becomes
  // 3,100,000, so stream time 2,000,000 plays at 5,100,000, one lead after now. Without a clock,
  // start is 0.
  start_ = clock_ ? clock_->Now() + kStartLead - pausedAt_ : 0;
  std::vector<Filter*> order = UpstreamFirst();
  std::reverse(order.begin(), order.end());
  state_ = FilterState::Running;
  for (Filter* f : order) {
    const HRESULT hr = f->Run(start_);
    if (Failed(hr)) {
      Stop();
      return hr;
    }
  }
  return S_OK;
}

HRESULT Graph::Stop() {
  if (state_ == FilterState::Stopped) return S_OK;
  return StopFilters();
}

HRESULT Graph::StopFilters() {
  HRESULT result = S_OK;
  // Filters are stopped upstream first. Every filter is stopped even after a failure, and the
  // first failure is the one returned.
  for (Filter* f : UpstreamFirst()) {
    const HRESULT hr = f->Stop();
    if (Failed(hr) && Succeeded(result)) result = hr;
  }
  state_ = FilterState::Stopped;
  pausedAt_ = 0;
  return result;
}

HRESULT Graph::SetSyncSource(std::shared_ptr<ReferenceClock> clock) {
  if (state_ != FilterState::Stopped) return VFW_E_NOT_STOPPED;
  clock_ = std::move(clock);
  return S_OK;
}

void Graph::SetEventCallback(std::function<void(const GraphEvent&)> callback) {
  std::lock_guard lock(eventMutex_);
  callback_ = std::move(callback);
}

void Graph::NotifyEvent(long code, long param1, long param2) {
  std::function<void(const GraphEvent&)> callback;
  const GraphEvent event{code, param1, param2};
  {
    std::lock_guard lock(eventMutex_);
    events_.push_back(event);
    // Only the first completion or abort code is kept; later ones are still queued as events.
    if ((code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT) && !completion_) completion_ = code;
    callback = callback_;
  }
  eventSignal_.notify_all();
  // The callback runs after the mutex is released, so it can call GetEvent or other graph methods
  // that take the same non-recursive mutex.
  if (callback) callback(event);
}

bool Graph::GetEvent(GraphEvent* event, int timeoutMs) {
  std::unique_lock lock(eventMutex_);
  // A negative timeout becomes 0, which returns at once when the queue is empty.
  if (!eventSignal_.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)), [&] { return !events_.empty(); }))
    return false;
  *event = events_.front();
  events_.pop_front();
  return true;
}

HRESULT Graph::WaitForCompletion(int timeoutMs, long* code) {
  std::unique_lock lock(eventMutex_);
  const auto done = [&] { return completion_.has_value(); };
  if (timeoutMs < 0)
    eventSignal_.wait(lock, done);
  else if (!eventSignal_.wait_for(lock, std::chrono::milliseconds(timeoutMs), done))
    return E_ABORT;
  // This reads the completion code without taking any event off the queue.
  if (code) *code = *completion_;
  return S_OK;
}

void Graph::RendererComplete(Filter* renderer) {
  bool complete = false;
  {
    std::lock_guard lock(eventMutex_);
    // A set is used, so a renderer that reports twice counts once.
    completed_.insert(renderer);
    const auto connected = [](const std::shared_ptr<Filter>& e) {
      return e->IsRenderer() && e->Input() && e->Input()->IsConnected();
    };
    const auto renderers = std::count_if(filters_.begin(), filters_.end(), connected);
    // For example, with two connected renderers, the first report gives 1 of 2; the second
    // completes the run.
    complete = !completion_ && std::ptrdiff_t(completed_.size()) >= renderers;
  }
  // The event is raised after the lock is released because NotifyEvent takes the same mutex.
  if (complete) NotifyEvent(EC_COMPLETE, S_OK, 0);
}

void Graph::ResetCompletion() {
  std::lock_guard lock(eventMutex_);
  completion_.reset();
  completed_.clear();
  // A new run also starts with no recorded failure.
  failure_ = {};
}

StageFailure Graph::Failure() const {
  std::lock_guard lock(eventMutex_);
  return failure_;
}

void Graph::RecordFailure(const StageFailure& failure) {
  std::lock_guard lock(eventMutex_);
  if (!failure_) failure_ = failure;
}

MediaSeeking* Graph::SourceSeeking() const {
  for (Filter* f : UpstreamFirst())
    if (auto* seeking = dynamic_cast<MediaSeeking*>(f)) return seeking;
  return nullptr;
}

HRESULT Graph::IsFormatSupported(TimeFormat format) {
  MediaSeeking* s = SourceSeeking();
  return s ? s->IsFormatSupported(format) : E_NOTIMPL;
}

HRESULT Graph::SetTimeFormat(TimeFormat format) {
  MediaSeeking* s = SourceSeeking();
  return s ? s->SetTimeFormat(format) : E_NOTIMPL;
}

TimeFormat Graph::GetTimeFormat() {
  MediaSeeking* s = SourceSeeking();
  return s ? s->GetTimeFormat() : TimeFormat::None;
}

HRESULT Graph::GetDuration(std::int64_t* duration) {
  MediaSeeking* s = SourceSeeking();
  return s ? s->GetDuration(duration) : E_NOTIMPL;
}

HRESULT Graph::GetCurrentPosition(std::int64_t* position) {
  MediaSeeking* s = SourceSeeking();
  return s ? s->GetCurrentPosition(position) : E_NOTIMPL;
}

HRESULT Graph::GetStopPosition(std::int64_t* position) {
  MediaSeeking* s = SourceSeeking();
  return s ? s->GetStopPosition(position) : E_NOTIMPL;
}

HRESULT Graph::GetPositions(std::int64_t* current, std::int64_t* stop) {
  MediaSeeking* s = SourceSeeking();
  return s ? s->GetPositions(current, stop) : E_NOTIMPL;
}

HRESULT Graph::SetPositions(std::int64_t* current, std::uint32_t currentFlags, std::int64_t* stop,
                            std::uint32_t stopFlags) {
  MediaSeeking* s = SourceSeeking();
  if (!s) return E_NOTIMPL;
  // A seek moves the position only when a current position is given and its positioning bits ask
  // for a move; a change to the stop position alone leaves the run as it is.
  const bool moves = current && (currentFlags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_NoPositioning;
  if (moves) {
    ResetCompletion();
    // After a seek the stream starts again at time 0: a running graph plays
    // it from now on, a paused one from when it runs.
    if (state_ == FilterState::Running) {
      start_ = clock_ ? clock_->Now() + kStartLead : 0;
      // Every filter is run again with the new start, so that stream time 0 after the seek plays
      // one lead from now.
      for (Filter* f : UpstreamFirst()) f->Run(start_);
    } else {
      pausedAt_ = 0;
    }
  }
  return s->SetPositions(current, currentFlags, stop, stopFlags);
}

}  // namespace tavrin::media
