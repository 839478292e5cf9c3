#pragma once
// Decodes compressed video into bottom-up 24-bit RGB pictures (the form the
// program's picture filters work on) with the libavcodec decoder the
// stream's FourCC names: DV (subtype dvsd, whatever FourCC the file names),
// MJPEG, MPEG-4 and any other codec FFmpeg reads from AVI files. Pins
// "XForm In" and "XForm Out".
//
// The display resolution scales the picture down: full (the default), half,
// quarter, or one pixel per 8 x 8 block. Pictures a codec holds back come
// out in display order with the packets' times in ascending order, the
// last ones at the end of the stream. libavcodec's slice threads may use other cores.
#include "media/TransformFilter.h"
#include "stages/CodecDecoder.h"

struct SwsContext;

namespace tavrin::media {

inline constexpr int DVRESOLUTION_FULL = 1000;
inline constexpr int DVRESOLUTION_HALF = 1001;
inline constexpr int DVRESOLUTION_QUARTER = 1002;
inline constexpr int DVRESOLUTION_DC = 1003;

class VideoDecoderFilter final : public TransformFilter {
 public:
  VideoDecoderFilter();
  ~VideoDecoderFilter() override;

  // One of the DVRESOLUTION values; only while the output is unconnected
  // (VFW_E_ALREADY_CONNECTED otherwise), E_INVALIDARG for others.
  HRESULT SetDisplay(int resolution);
  int Display() const { return display_; }
  // DV pictures at full size come out in the planar YUV the DV codec makes
  // (Y41B for NTSC, I420 for PAL) instead of RGB: for chains that draw on
  // the pictures and encode them as DV again, which then convert no colours.
  // Only while the output is unconnected.
  HRESULT SetPlanarOutput(bool on);
  // Threads for the codec; 0 lets libavcodec choose (the default).
  void SetThreads(int threads) { threads_ = threads; }

  HRESULT CheckInputType(const MediaType& type) override;
  HRESULT CheckTransform(const MediaType& in, const MediaType& out) override;
  HRESULT GetMediaType(int position, MediaType* type) override;
  HRESULT DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;
  // Converts the picture the decoder gave last into `out`.
  HRESULT Transform(MediaSample& in, MediaSample& out) override;
  HRESULT Receive(MediaSample& sample) override;
  HRESULT PinEndOfStream(InputPin& pin) override;
  void PinEndFlush(InputPin& pin) override;

 private:
  HRESULT DeliverPictures(MediaSample* in);
  MediaType OutputType() const;

  int display_ = DVRESOLUTION_FULL;
  bool planar_ = false;
  int threads_ = 0;
  CodecDecoder decoder_;
  const AVFrame* picture_ = nullptr;
  SwsContext* scaler_ = nullptr;
  std::int64_t frameDuration_ = 0;
  std::vector<std::uint8_t> roomy_;  // pictures whose rows libswscale would overrun
  std::vector<std::int64_t> pendingTimes_;  // times of packets whose pictures are still to come, ascending
};

}  // namespace tavrin::media
