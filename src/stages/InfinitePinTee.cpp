#include "stages/InfinitePinTee.h"

namespace tavrin::media {

InfinitePinTee::InfinitePinTee() {
  AddInputPin(QStringLiteral("Input"));
  AddOutputPin(QStringLiteral("Output1"));
}

HRESULT InfinitePinTee::CheckPinType(Pin& pin, const MediaType& type) {
  if (pin.Direction() == PinDirection::Input) return S_OK;
  return Input()->IsConnected() && type == Input()->ConnectionType() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT InfinitePinTee::GetPinType(Pin& pin, int position, MediaType* type) {
  if (pin.Direction() == PinDirection::Input || position > 0 || !Input()->IsConnected()) return VFW_S_NO_MORE_ITEMS;
  *type = Input()->ConnectionType();
  return S_OK;
}

HRESULT InfinitePinTee::DecidePinBuffers(OutputPin&, SampleAllocator& allocator, const AllocatorProperties&) {
  // The input's samples are handed on as they are, so no output fills a
  // pool of its own; each is still sized as the input's (one buffer), for a
  // stage down the stream that sizes its buffers by the pool it is given
  // (the WAV writer).
  const SampleAllocator* in = Input()->Allocator();
  if (!in || in->GetProperties().bufferSize <= 0) return S_OK;
  AllocatorProperties want = in->GetProperties();
  want.buffers = 1;
  AllocatorProperties got;
  return allocator.SetProperties(want, &got);
}

HRESULT InfinitePinTee::CompletePinConnect(Pin& pin, Pin&) {
  if (pin.Direction() == PinDirection::Output && &pin == GetPin(PinCount() - 1))
    AddOutputPin(QString::asprintf("Output%d", PinCount()));
  return S_OK;
}

HRESULT InfinitePinTee::ReceiveSample(InputPin&, MediaSample& sample) {
  int connected = 0;
  for (int i = 0; i < PinCount(); ++i) connected += GetPin(i)->Direction() == PinDirection::Output && GetPin(i)->IsConnected();
  if (connected > 1) sample.SetReadOnly(true);
  HRESULT result = S_FALSE;
  for (int i = 0; i < PinCount(); ++i) {
    Pin* pin = GetPin(i);
    if (pin->Direction() != PinDirection::Output || !pin->IsConnected()) continue;
    const HRESULT hr = static_cast<OutputPin*>(pin)->Deliver(sample);
    if (Failed(hr)) return hr;
    if (hr == S_OK) result = S_OK;
  }
  return result;
}

}  // namespace tavrin::media
