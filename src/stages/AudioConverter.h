#pragma once
// Converts PCM sound between formats (sample rate, channel count, 8/16/32-bit
// integer or 32-bit float samples) with libswresample. Pins "Input" and
// "Output". Unless an output format is set, the output proposes the input's
// own format first, then 16-bit stereo at 48, 44.1 and 32 kHz.
//
// SetFormat forces the output format; on a connected output the connection
// is made again with it (the stage down the stream must take it).
// Resampling holds back a few samples, which come out at the end of the
// stream. Sound already in the output's format is copied as it is, without
// loading libswresample (a remux passes every frame's sound through here).
#include "media/TransformFilter.h"

#include <optional>

struct SwrContext;

namespace tavrin::media {

class AudioConverter final : public TransformFilter {
 public:
  AudioConverter();
  ~AudioConverter() override;

  // Only while stopped. VFW_E_TYPE_NOT_ACCEPTED for a type this stage cannot
  // produce; a connected output that refuses it is left unconnected.
  HRESULT SetFormat(const MediaType& type);
  const std::optional<MediaType>& Format() const { return forced_; }

  HRESULT CheckInputType(const MediaType& type) override;
  HRESULT CheckTransform(const MediaType& in, const MediaType& out) override;
  HRESULT GetMediaType(int position, MediaType* type) override;
  HRESULT DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;
  HRESULT Transform(MediaSample& in, MediaSample& out) override;
  HRESULT PinEndOfStream(InputPin& pin) override;

 private:
  std::optional<MediaType> forced_;
  SwrContext* swr_ = nullptr;  // null when the formats are the same
  int inBlock_ = 0, outBlock_ = 0;
  std::int64_t outSamples_ = 0;
};

}  // namespace tavrin::media
