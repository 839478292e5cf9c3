/*
 * Base behaviour of a pipeline stage: it owns its pins in a vector, moves between stopped, paused
 * and running, keeps the first failure it reports, and supplies the default hooks its pins call.
 * Leaving the stopped state clears the kept failure and activates every output pin. Stop
 * deactivates every output pin in any state. Failures go both to the filter's own record and to
 * its graph, and events are passed to the graph only while the filter is in one.
 */
#include "media/Filter.h"

#include "media/Graph.h"

#include <algorithm>

namespace tavrin::media {

Filter::Filter() = default;

Filter::~Filter() {
  for (const auto& pin : pins_) {
    // A connection is undone only when the peer still points back at this pin, so a half-broken
    // link is left alone.
    if (Pin* peer = pin->ConnectedTo()) {
      // A filter destroyed while connected: the peer must not keep a
      // dangling end.
      if (peer->ConnectedTo() == pin.get()) pin->Disconnect();
    }
  }
}

Pin* Filter::GetPin(int index) const {
  return index >= 0 && index < PinCount() ? pins_[std::size_t(index)].get() : nullptr;
}

Pin* Filter::FindPin(QStringView name) const {
  for (const auto& pin : pins_)
    if (pin->Name() == name) return pin.get();
  return nullptr;
}

// The countdown `n--` runs only on pins of the wanted direction; with pins [input, output, input],
// Input(1) returns the third pin.
InputPin* Filter::Input(int n) const {
  for (const auto& pin : pins_)
    if (pin->Direction() == PinDirection::Input && n-- == 0) return static_cast<InputPin*>(pin.get());
  return nullptr;
}

OutputPin* Filter::Output(int n) const {
  for (const auto& pin : pins_)
    if (pin->Direction() == PinDirection::Output && n-- == 0) return static_cast<OutputPin*>(pin.get());
  return nullptr;
}

HRESULT Filter::Pause() {
  std::lock_guard lock(filterLock_);
  // Only the move out of Stopped activates outputs; from Paused or Running this just records
  // Paused.
  if (state_ == FilterState::Stopped) {
    {
      std::lock_guard failureLock(failureLock_);
      failure_ = {};
    }
    for (const auto& pin : pins_) {
      if (pin->Direction() != PinDirection::Output) continue;
      const HRESULT hr = static_cast<OutputPin*>(pin.get())->Active();
      // On a failure every output is made inactive, including those not yet activated, and the
      // state stays Stopped.
      if (Failed(hr)) {
        for (const auto& p : pins_)
          if (p->Direction() == PinDirection::Output) static_cast<OutputPin*>(p.get())->Inactive();
        return hr;
      }
    }
  }
  state_ = FilterState::Paused;
  return S_OK;
}

HRESULT Filter::Run(std::int64_t start) {
  std::lock_guard lock(filterLock_);
  if (state_ == FilterState::Stopped) {
    // The lock is recursive, so Pause can take it again on this thread.
    const HRESULT hr = Pause();
    if (Failed(hr)) return hr;
  }
  start_ = start;
  state_ = FilterState::Running;
  return S_OK;
}

HRESULT Filter::Stop() {
  std::lock_guard lock(filterLock_);
  for (const auto& pin : pins_)
    if (pin->Direction() == PinDirection::Output) static_cast<OutputPin*>(pin.get())->Inactive();
  state_ = FilterState::Stopped;
  return S_OK;
}

MediaSeeking* Filter::Seeking() const { return graph_ ? graph_->Seeking() : nullptr; }

StageFailure Filter::Failure() const {
  std::lock_guard lock(failureLock_);
  return failure_;
}

void Filter::ReportFailure(StageFailure failure) {
  {
    std::lock_guard lock(failureLock_);
    // Only the first failure is kept here, but every report still goes to the graph, which also
    // keeps only its first.
    if (!failure_) failure_ = failure;
  }
  if (graph_) graph_->RecordFailure(failure);
}

void Filter::AbortWithFailure(HRESULT hr, StageFailure failure) {
  ReportFailure(std::move(failure));
  NotifyEvent(EC_ERRORABORT, hr, 0);
}

HRESULT Filter::CheckPinType(Pin&, const MediaType&) { return VFW_E_TYPE_NOT_ACCEPTED; }

HRESULT Filter::GetPinType(Pin&, int, MediaType*) { return VFW_S_NO_MORE_ITEMS; }

// For example, a receiver asking for 0 buffers of 0 bytes with align 0, on a connection whose
// sample size is 4096, yields a request for 1 buffer of 4096 bytes with align 1. When both sizes
// are 0 the call fails with VFW_E_SIZENOTSET before the pool is asked.
HRESULT Filter::DecidePinBuffers(OutputPin& pin, SampleAllocator& allocator, const AllocatorProperties& downstream) {
  AllocatorProperties request = downstream;
  request.buffers = std::max(request.buffers, 1);
  request.bufferSize = std::max<std::int32_t>(request.bufferSize, std::int32_t(pin.ConnectionType().sampleSize));
  request.align = std::max(request.align, 1);
  if (request.bufferSize <= 0) return VFW_E_SIZENOTSET;
  AllocatorProperties actual;
  const HRESULT hr = allocator.SetProperties(request, &actual);
  if (Failed(hr)) return hr;
  return actual.buffers < request.buffers || actual.bufferSize < request.bufferSize ? E_FAIL : S_OK;
}

AllocatorProperties Filter::PinAllocatorRequirements(InputPin&) { return {}; }

std::shared_ptr<SampleAllocator> Filter::PinAllocator(InputPin&) { return nullptr; }

std::shared_ptr<SampleAllocator> Filter::PinPassedAllocator(OutputPin&) { return nullptr; }

HRESULT Filter::CompletePinConnect(Pin&, Pin&) { return S_OK; }

void Filter::BreakPinConnect(Pin&) {}

HRESULT Filter::ReceiveSample(InputPin&, MediaSample&) { return E_UNEXPECTED; }

HRESULT Filter::PinEndOfStream(InputPin&) {
  // End of stream goes only to connected outputs, while the flush hooks below pass to every
  // output.
  for (const auto& pin : pins_)
    if (pin->Direction() == PinDirection::Output && pin->IsConnected())
      static_cast<OutputPin*>(pin.get())->DeliverEndOfStream();
  return S_OK;
}

void Filter::PinBeginFlush(InputPin&) {
  for (const auto& pin : pins_)
    if (pin->Direction() == PinDirection::Output) static_cast<OutputPin*>(pin.get())->DeliverBeginFlush();
}

void Filter::PinEndFlush(InputPin&) {
  for (const auto& pin : pins_)
    if (pin->Direction() == PinDirection::Output) static_cast<OutputPin*>(pin.get())->DeliverEndFlush();
}

ByteStream* Filter::PinByteStream(InputPin&) { return nullptr; }

InputPin* Filter::AddInputPin(const QString& name, int index) {
  auto pin = std::make_unique<InputPin>(this, name);
  InputPin* raw = pin.get();
  // A negative or too-large index appends; with 2 pins, index 5 puts the new pin at the end.
  pins_.insert(index < 0 || index > PinCount() ? pins_.end() : pins_.begin() + index, std::move(pin));
  return raw;
}

OutputPin* Filter::AddOutputPin(const QString& name, int index) {
  auto pin = std::make_unique<OutputPin>(this, name);
  OutputPin* raw = pin.get();
  pins_.insert(index < 0 || index > PinCount() ? pins_.end() : pins_.begin() + index, std::move(pin));
  return raw;
}

void Filter::RemovePin(Pin* pin) {
  const auto it = std::find_if(pins_.begin(), pins_.end(), [&](const auto& p) { return p.get() == pin; });
  if (it == pins_.end()) return;
  // The pin is taken out of the list first and stays alive until the end of this method, so it is
  // no longer found among the pins while Disconnect runs.
  std::unique_ptr<Pin> doomed = std::move(*it);
  pins_.erase(it);
  doomed->Disconnect();
}

void Filter::NotifyEvent(long code, long param1, long param2) {
  if (graph_) graph_->NotifyEvent(code, param1, param2);
}

}  // namespace tavrin::media
