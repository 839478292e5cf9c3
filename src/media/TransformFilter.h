#pragma once
// Base of a copy filter: one input ("XForm In") and one output ("XForm Out")
// pin; each sample is transformed from an input buffer into a new buffer of
// the output pool.
//
// For each sample the base takes an output buffer, gives it the input's
// start and stop times, media times, sync-point, discontinuity and preroll
// flags, and calls Transform(input, output). S_OK delivers the output
// downstream; S_FALSE drops it, marks the next delivered sample as a
// discontinuity and, once per run, reports EC_QUALITY_CHANGE, while the
// receive still succeeds; a failure goes back upstream, which ends the
// stream. Stream-control samples pass by Transform.
//
// StartStreaming runs when the pipeline leaves the stopped state, only with
// both pins connected (a failure keeps the pipeline stopped); Stop makes the
// pins inactive, then calls StopStreaming. The receive lock keeps both from
// overlapping a Transform.
#include "media/Filter.h"

#include <mutex>

namespace tavrin::media {

// What most stages ask of the allocator of their output: at least one buffer
// of at least `size` bytes. E_FAIL when the allocator gives less.
HRESULT RequestBuffers(SampleAllocator& allocator, AllocatorProperties* request, std::int32_t size);

class TransformFilter : public Filter {
 public:
  explicit TransformFilter(const QString& inputName = QStringLiteral("XForm In"),
                           const QString& outputName = QStringLiteral("XForm Out"));

  // Required: whether the input may carry `type` (S_OK or a refusal code).
  virtual HRESULT CheckInputType(const MediaType& type) = 0;
  // Required: whether `out` can be made from `in` (S_OK or a refusal code).
  virtual HRESULT CheckTransform(const MediaType& in, const MediaType& out) = 0;
  // Required: the output types, S_OK at each position, VFW_S_NO_MORE_ITEMS
  // past the last, E_INVALIDARG below 0. Called with the input connected.
  virtual HRESULT GetMediaType(int position, MediaType* type) = 0;
  // Required: sets the pool's properties; `request` holds what the
  // receiving pin asked for. E_FAIL when the pool grants less than needed.
  virtual HRESULT DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) = 0;
  // Required: fills `out` from `in`.
  virtual HRESULT Transform(MediaSample& in, MediaSample& out) = 0;

  // Optional; the defaults do nothing and succeed.
  virtual HRESULT StartStreaming();
  virtual HRESULT StopStreaming();
  virtual HRESULT CompleteConnect(PinDirection direction, Pin& peer);
  virtual void BreakConnect(PinDirection direction);
  // The whole receive as described above; a filter may wrap it.
  virtual HRESULT Receive(MediaSample& sample);

  HRESULT Pause() override;
  HRESULT Stop() override;

  InputPin* InputPin_() const { return Input(); }
  OutputPin* OutputPin_() const { return Output(); }

  HRESULT CheckPinType(Pin& pin, const MediaType& type) override;
  HRESULT GetPinType(Pin& pin, int position, MediaType* type) override;
  HRESULT DecidePinBuffers(OutputPin& pin, SampleAllocator& allocator, const AllocatorProperties& downstream) override;
  HRESULT CompletePinConnect(Pin& pin, Pin& peer) override;
  void BreakPinConnect(Pin& pin) override;
  HRESULT ReceiveSample(InputPin& pin, MediaSample& sample) override;

 protected:
  // Drop bookkeeping shared with the in-place base: S_FALSE from Transform.
  void SampleSkipped();
  bool TakeSkipped();
  std::mutex receiveLock_;

 private:
  bool streaming_ = false;
  bool sampleSkipped_ = false;
  bool qualityChanged_ = false;
};

}  // namespace tavrin::media
