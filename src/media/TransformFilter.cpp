/*
 * Gives one-input, one-output filters their streaming lifecycle and connection rules. Pause from
 * stopped calls StartStreaming under receiveLock_, and Stop calls StopStreaming under the same
 * lock. ReceiveSample therefore never runs Receive while streaming is starting or stopping, or
 * after it has stopped. The output pin can be typed and sized only after the input is connected.
 * Receive fills a fresh output buffer through Transform, and the skip flags turn dropped samples
 * into a quality event and a discontinuity on the next delivered sample.
 */
#include "media/TransformFilter.h"

namespace tavrin::media {

// Raises the request to at least one buffer, alignment 1 and size bytes, and fails if the pool
// grants less than that.
HRESULT RequestBuffers(SampleAllocator& allocator, AllocatorProperties* request, std::int32_t size) {
  request->buffers = std::max(request->buffers, 1);
  request->align = std::max(request->align, 1);
  request->bufferSize = std::max(request->bufferSize, size);
  AllocatorProperties actual;
  const HRESULT hr = allocator.SetProperties(*request, &actual);
  if (Failed(hr)) return hr;
  return actual.bufferSize < request->bufferSize || actual.buffers < request->buffers ? E_FAIL : S_OK;
}

TransformFilter::TransformFilter(const QString& inputName, const QString& outputName) {
  AddInputPin(inputName);
  AddOutputPin(outputName);
}

HRESULT TransformFilter::StartStreaming() { return S_OK; }
HRESULT TransformFilter::StopStreaming() { return S_OK; }
HRESULT TransformFilter::CompleteConnect(PinDirection, Pin&) { return S_OK; }
void TransformFilter::BreakConnect(PinDirection) {}

HRESULT TransformFilter::Pause() {
  std::lock_guard lock(FilterLock());
  const bool starting = State() == FilterState::Stopped;
  HRESULT hr = Filter::Pause();
  // Only a pause out of stopped starts streaming; pausing while running changes nothing more here.
  if (Failed(hr) || !starting) return hr;
  if (!Input()->IsConnected()) {
    // Nothing will come: tell the stages down the stream at once.
    if (Output()->IsConnected()) Output()->DeliverEndOfStream();
    return S_OK;
  }
  if (!Output()->IsConnected()) return S_OK;
  // Held so that no sample is received while streaming starts.
  std::lock_guard receive(receiveLock_);
  // Reset so that each streaming start can raise one quality event.
  sampleSkipped_ = qualityChanged_ = false;
  hr = StartStreaming();
  if (Failed(hr)) {
    // A failed StartStreaming takes the filter back to stopped, and streaming_ stays false.
    Filter::Stop();
    return hr;
  }
  streaming_ = true;
  return hr;
}

HRESULT TransformFilter::Stop() {
  std::lock_guard lock(FilterLock());
  const HRESULT hr = Filter::Stop();
  std::lock_guard receive(receiveLock_);
  // StopStreaming is called only when a StartStreaming succeeded, and at most once for it.
  if (streaming_) {
    streaming_ = false;
    StopStreaming();
  }
  return hr;
}

HRESULT TransformFilter::CheckPinType(Pin& pin, const MediaType& type) {
  if (pin.Direction() == PinDirection::Input) return CheckInputType(type);
  if (!Input()->IsConnected()) return VFW_E_NOT_CONNECTED;
  return CheckTransform(Input()->ConnectionType(), type);
}

HRESULT TransformFilter::GetPinType(Pin& pin, int position, MediaType* type) {
  if (pin.Direction() == PinDirection::Input) return VFW_S_NO_MORE_ITEMS;
  if (!Input()->IsConnected()) return VFW_E_NOT_CONNECTED;
  return GetMediaType(position, type);
}

HRESULT TransformFilter::DecidePinBuffers(OutputPin&, SampleAllocator& allocator, const AllocatorProperties& downstream) {
  if (!Input()->IsConnected()) return E_UNEXPECTED;
  AllocatorProperties request = downstream;
  return DecideBufferSize(allocator, &request);
}

HRESULT TransformFilter::CompletePinConnect(Pin& pin, Pin& peer) { return CompleteConnect(pin.Direction(), peer); }

void TransformFilter::BreakPinConnect(Pin& pin) { BreakConnect(pin.Direction()); }

HRESULT TransformFilter::ReceiveSample(InputPin&, MediaSample& sample) {
  std::lock_guard receive(receiveLock_);
  // Samples that arrive while not streaming are refused, whatever state the filter is in.
  if (!streaming_) return VFW_E_WRONG_STATE;
  return Receive(sample);
}

void TransformFilter::SampleSkipped() {
  sampleSkipped_ = true;
  // The event fires on the first skip only, until the next Pause out of stopped.
  if (!qualityChanged_) {
    qualityChanged_ = true;
    NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
  }
}

bool TransformFilter::TakeSkipped() {
  const bool skipped = sampleSkipped_;
  sampleSkipped_ = false;
  return skipped;
}

HRESULT TransformFilter::Receive(MediaSample& sample) {
  if (sample.IsStreamControl()) return Output()->Deliver(sample);
  SampleRef out;
  HRESULT hr = Output()->GetDeliveryBuffer(&out);
  if (Failed(hr)) return hr;
  // Properties are copied before Transform, which may change them on the output sample.
  out->CopyPropertiesFrom(sample);
  hr = Transform(sample, *out);
  // A skip returns S_OK, so upstream keeps sending.
  if (hr == S_FALSE) {
    SampleSkipped();
    return S_OK;
  }
  if (hr != S_OK) return Failed(hr) ? hr : S_OK;
  if (TakeSkipped()) out->SetDiscontinuity(true);
  return Output()->Deliver(*out);
}

}  // namespace tavrin::media
