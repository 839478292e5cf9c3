#pragma once
// Decodes compressed sound (MP3, MPEG audio, ADPCM, AC-3... any format tag
// FFmpeg reads from AVI files) into 16-bit PCM at the stream's rate and
// channel count, with libavcodec and libswresample. Pins "XForm In" and
// "XForm Out". Each decoded frame goes out as one sample, with the time of
// the packet it came from (later frames of one packet follow on from it).
#include "stages/CodecDecoder.h"
#include "media/TransformFilter.h"

struct SwrContext;

namespace tavrin::media {

class AudioDecoderFilter final : public TransformFilter {
 public:
  AudioDecoderFilter();
  ~AudioDecoderFilter() override;

  HRESULT CheckInputType(const MediaType& type) override;
  HRESULT CheckTransform(const MediaType& in, const MediaType& out) override;
  HRESULT GetMediaType(int position, MediaType* type) override;
  HRESULT DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;
  // Converts the frame the decoder gave last into `out`.
  HRESULT Transform(MediaSample& in, MediaSample& out) override;
  HRESULT Receive(MediaSample& sample) override;
  HRESULT PinEndOfStream(InputPin& pin) override;
  void PinEndFlush(InputPin& pin) override;

 private:
  HRESULT DeliverFrames(MediaSample* in);
  MediaType OutputType() const;

  CodecDecoder decoder_;
  const AVFrame* frame_ = nullptr;
  SwrContext* swr_ = nullptr;
  int swrFormat_ = -1, swrRate_ = 0, swrChannels_ = 0;  // what swr_ converts from
  std::int64_t nextTime_ = 0;  // 100 ns, where the next frame starts
  std::int64_t samples_ = 0;   // per channel since the start, for the media times
};

}  // namespace tavrin::media
