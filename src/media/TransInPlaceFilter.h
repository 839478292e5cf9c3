#pragma once
// Base of an in-place filter: one input ("Input") and one output ("Output")
// pin carrying the same type; each sample is handed to Transform and then
// delivered as it is.
//
// When the input is connected first, the output hands the input's pool on
// downstream, so a frame passes a chain of in-place stages in the buffer it
// was read into. A sample from another pool than the output's (or a
// read-only one, when the filter writes into samples) is first copied into a
// buffer of the output pool, which must be at least as large. Results,
// stream-control samples, StartStreaming, Stop and StopStreaming behave as in
// TransformFilter.
#include "media/TransformFilter.h"

namespace tavrin::media {

class TransInPlaceFilter : public TransformFilter {
 public:
  // `modifiesData`: the filter declares that it writes into the samples
  // that pass.
  explicit TransInPlaceFilter(bool modifiesData);

  bool ModifiesData() const { return modifiesData_; }

  // Required: whether the stream may carry `type` (both pins).
  HRESULT CheckInputType(const MediaType& type) override = 0;
  // Required: works on the sample in place.
  virtual HRESULT Transform(MediaSample& sample) = 0;

  HRESULT Receive(MediaSample& sample) override;

  // The output carries the input's type.
  HRESULT CheckTransform(const MediaType& in, const MediaType& out) override;
  HRESULT GetMediaType(int position, MediaType* type) override;
  // As many bytes as the input's pool hands out (or the type's sample size).
  HRESULT DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) override;
  HRESULT CheckPinType(Pin& pin, const MediaType& type) override;
  HRESULT DecidePinBuffers(OutputPin& pin, SampleAllocator& allocator, const AllocatorProperties& downstream) override;
  std::shared_ptr<SampleAllocator> PinPassedAllocator(OutputPin& pin) override;

 protected:
  // Whether Transform writes into samples, which decides if a read-only one
  // is copied first. The declared flag, unless a filter writes without
  // declaring it.
  virtual bool WritesIntoSamples() const { return modifiesData_; }

 private:
  HRESULT Transform(MediaSample&, MediaSample&) final { return E_UNEXPECTED; }
  bool modifiesData_;
};

}  // namespace tavrin::media
