#pragma once
// Copies one stream to several consumers: pin "Input" first, then the
// outputs "Output1", "Output2"... A new free output is added after each
// output connection. The outputs carry the input's type; each sample is
// delivered to every connected output in pin order (read-only when there
// are several, so a stage that writes into it takes a copy).
#include "media/Filter.h"

namespace tavrin::media {

class InfinitePinTee final : public Filter {
 public:
  InfinitePinTee();

  HRESULT CheckPinType(Pin& pin, const MediaType& type) override;
  HRESULT GetPinType(Pin& pin, int position, MediaType* type) override;
  HRESULT DecidePinBuffers(OutputPin& pin, SampleAllocator& allocator, const AllocatorProperties& downstream) override;
  HRESULT CompletePinConnect(Pin& pin, Pin& peer) override;
  HRESULT ReceiveSample(InputPin& pin, MediaSample& sample) override;
};

}  // namespace tavrin::media
