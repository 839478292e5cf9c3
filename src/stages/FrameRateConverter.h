#pragma once
// Changes the frame rate of uncompressed pictures by time: each output
// picture, at n x the output frame duration, is the input picture whose
// span holds that moment. Pictures are repeated or dropped, never blended,
// so the stream keeps its duration (N input frames give as many output
// frames as fit into their time, the last one rounded up). Pins "XForm In"
// and "XForm Out"; the output type is the input's with the new frame
// duration. Output pictures get the times and media times (the frame
// number) of the output rate.
//
// An input picture's frame number is its media time (a splitter's sample
// index), else the count of pictures since the start or the last flush.
#include "media/TransformFilter.h"

namespace tavrin::media {

class FrameRateConverter final : public TransformFilter {
 public:
  FrameRateConverter();

  // Frames per second as fractions, numerator over denominator (25/1,
  // 30000/1001). E_INVALIDARG for a rate that is not positive,
  // VFW_E_ALREADY_CONNECTED while the output is connected.
  HRESULT SetRates(std::int64_t inNum, std::int64_t inDen, std::int64_t outNum, std::int64_t outDen);

  // How many output frames `inputFrames` input frames give.
  std::int64_t OutputFramesFor(std::int64_t inputFrames) const;

  HRESULT CheckInputType(const MediaType& type) override;
  HRESULT CheckTransform(const MediaType& in, const MediaType& out) override;
  HRESULT GetMediaType(int position, MediaType* type) override;
  HRESULT DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) override;
  HRESULT StartStreaming() override;
  HRESULT Transform(MediaSample& in, MediaSample& out) override;
  HRESULT Receive(MediaSample& sample) override;
  void PinEndFlush(InputPin& pin) override;

 private:
  MediaType OutputType() const;
  std::int64_t OutputDuration() const;  // 100-ns units, rounded

  // Input frame k spans [k, k + 1) x inDen / inNum seconds; output frame n
  // is at n x outDen / outNum seconds.
  std::int64_t inNum_ = 25, inDen_ = 1, outNum_ = 25, outDen_ = 1;
  std::int64_t counted_ = 0;  // pictures since the start or the last flush
  std::int64_t next_ = 0;     // the next output frame to give
  bool started_ = false;
};

}  // namespace tavrin::media
