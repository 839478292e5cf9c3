/*
 * Builds in-place transforms on TransformFilter, where the output's type and pool come from the
 * connected input. CheckPinType and GetMediaType tie the output to the input's connection type.
 * PinPassedAllocator and DecideBufferSize let the output reuse the input's pool when the input is
 * connected first. Receive copies a sample into an output buffer only when it comes from another
 * pool or is read-only and must be written, then runs Transform and delivers it.
 */
#include "media/TransInPlaceFilter.h"

#include <algorithm>
#include <cstring>

namespace tavrin::media {

TransInPlaceFilter::TransInPlaceFilter(bool modifiesData)
    : TransformFilter(QStringLiteral("Input"), QStringLiteral("Output")), modifiesData_(modifiesData) {}

HRESULT TransInPlaceFilter::CheckPinType(Pin& pin, const MediaType& type) {
  if (pin.Direction() == PinDirection::Input) return CheckInputType(type);
  // The output must pass the same type check as the input and, once the input is connected, match
  // it in major type, subtype and format type.
  const HRESULT hr = CheckInputType(type);
  if (hr != S_OK || !Input()->IsConnected()) return hr;
  return CheckTransform(Input()->ConnectionType(), type);
}

HRESULT TransInPlaceFilter::CheckTransform(const MediaType& in, const MediaType& out) {
  return in.majorType == out.majorType && in.subtype == out.subtype && in.formatType == out.formatType
             ? S_OK
             : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TransInPlaceFilter::GetMediaType(int position, MediaType* type) {
  if (position < 0) return E_INVALIDARG;
  // Only position 0 is proposed: the input's connection type.
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = Input()->ConnectionType();
  return S_OK;
}

HRESULT TransInPlaceFilter::DecidePinBuffers(OutputPin& pin, SampleAllocator& allocator,
                                             const AllocatorProperties& downstream) {
  AllocatorProperties request = downstream;
  // Without a connected input the generic Filter sizing is used instead of the input-driven
  // sizing.
  return Input()->IsConnected() ? DecideBufferSize(allocator, &request)
                                : Filter::DecidePinBuffers(pin, allocator, downstream);
}

std::shared_ptr<SampleAllocator> TransInPlaceFilter::PinPassedAllocator(OutputPin&) {
  // The pool the upstream output chose for the input, handed on downstream.
  return Input()->IsConnected() ? Input()->SharedAllocator() : nullptr;
}

HRESULT TransInPlaceFilter::DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) {
  std::int32_t size = std::int32_t(Input()->ConnectionType().sampleSize);
  if (SampleAllocator* upstream = Input()->Allocator()) {
    const AllocatorProperties current = upstream->GetProperties();
    size = std::max(size, current.bufferSize);
    // True when the pool being sized is the input's own, passed on downstream.
    if (upstream == &allocator) {
      // The upstream stage fills this pool too: what it asked stays granted,
      // and a read-only sample needs a second buffer to be copied into.
      request->buffers = std::max({request->buffers, current.buffers, WritesIntoSamples() ? 2 : 1});
      request->align = std::max(request->align, current.align);
      request->prefix = std::max(request->prefix, current.prefix);
    }
  }
  request->buffers = std::max(request->buffers, 1);
  request->bufferSize = std::max(request->bufferSize, size);
  request->align = std::max(request->align, 1);
  // The size comes from the type's sample size or the upstream pool, and with neither there is
  // nothing to allocate.
  if (request->bufferSize <= 0) return VFW_E_SIZENOTSET;
  AllocatorProperties actual;
  const HRESULT hr = allocator.SetProperties(*request, &actual);
  if (Failed(hr)) return hr;
  // A pool that grants fewer or smaller buffers than requested fails the connection.
  return actual.bufferSize < request->bufferSize || actual.buffers < request->buffers ? E_FAIL : S_OK;
}

HRESULT TransInPlaceFilter::Receive(MediaSample& sample) {
  if (sample.IsStreamControl()) return Output()->Deliver(sample);
  SampleRef work(&sample);
  // A copy is needed when the sample is not from the output's pool, or when it would be written
  // but is read-only.
  if (sample.Allocator() != Output()->Allocator() || (WritesIntoSamples() && sample.IsReadOnly())) {
    SampleRef copy;
    const HRESULT got = Output()->GetDeliveryBuffer(&copy);
    if (Failed(got)) return got;
    // The destination must take the whole source: "DestSize (%d) < SourceSize (%d)".
    if (copy->GetSize() < sample.GetActualDataLength()) return E_FAIL;
    std::memcpy(copy->GetPointer(), sample.GetPointer(), std::size_t(sample.GetActualDataLength()));
    copy->SetActualDataLength(sample.GetActualDataLength());
    copy->CopyPropertiesFrom(sample);
    work = copy;
  }
  const HRESULT hr = Transform(*work);
  // S_FALSE from Transform drops the sample and raises the quality event once per streaming start.
  if (hr == S_FALSE) {
    SampleSkipped();
    return S_OK;
  }
  // Other successes drop the sample quietly; failures end the stream.
  if (hr != S_OK) return Failed(hr) ? hr : S_OK;
  // The first sample delivered after a drop is flagged as a discontinuity.
  if (TakeSkipped()) work->SetDiscontinuity(true);
  return Output()->Deliver(*work);
}

}  // namespace tavrin::media
