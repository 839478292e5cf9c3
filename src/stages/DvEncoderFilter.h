#pragma once
// Encodes pictures into DV video ("dvsd", full resolution) of the chosen
// system with libavcodec; pictures of another size are scaled to the full
// frame. Pins "XForm In" and "XForm Out". Input: RGB (24, 32, 16 bits),
// YUY2, UYVY, I420 or Y41B pictures; output: DV video with a VIDEOINFOHEADER and no
// DVINFO. Times and flags are carried from each picture to its frame.
#include "stages/DvVideoEncoder.h"
#include "media/TransformFilter.h"

struct SwsContext;

namespace tavrin::media {

inline constexpr int DVENCODERVIDEOFORMAT_NTSC = 2000;
inline constexpr int DVENCODERVIDEOFORMAT_PAL = 2001;
inline constexpr int DVENCODERFORMAT_DVSD = 2007;
inline constexpr int DVENCODERRESOLUTION_720x480 = 2012;  // the full frame of either system

class DvEncoderFilter final : public TransformFilter {
 public:
  DvEncoderFilter();
  ~DvEncoderFilter() override;

  // Video format NTSC or PAL, DV format dvsd, full resolution and no DV
  // format block: E_INVALIDARG for anything else; VFW_E_ALREADY_CONNECTED
  // while the output is connected.
  HRESULT SetFormatResolution(int videoFormat, int dvFormat, int resolution, bool dvFormatBlock);
  DvSystem System() const { return system_; }
  // Threads for the codec; 0 lets libavcodec choose (the default).
  void SetThreads(int threads) { threads_ = threads; }

  HRESULT CheckInputType(const MediaType& type) override;
  HRESULT CheckTransform(const MediaType& in, const MediaType& out) override;
  HRESULT GetMediaType(int position, MediaType* type) override;
  HRESULT DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;
  HRESULT Transform(MediaSample& in, MediaSample& out) override;

 private:
  DvSystem system_ = DvSystem::System625_50;
  int threads_ = 0;
  DvVideoEncoder encoder_;
  SwsContext* scaler_ = nullptr;
};

}  // namespace tavrin::media
