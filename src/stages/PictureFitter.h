#pragma once
// Fits any picture into the full frame of a DV system, ready for the DV
// encoder: the picture is scaled with its proportions kept (square pixels
// in, the frame's 4:3 or 16:9 display out) and centred on black, and the
// pictures are taken by time, one per frame of the system's rate: a frame
// shows the last picture that had begun by its start, so a slower source
// has pictures repeated and a faster one has some left out, and the stream
// lasts as long as the source's. Pins "XForm In" and "XForm Out". Input: the
// uncompressed pictures PictureFormat knows; output: I420 of 720 x 576 or
// 720 x 480 with the system's frame duration, times from 0.
#include "dv/DvSystem.h"
#include "media/TransformFilter.h"

#include <vector>

struct SwsContext;

namespace tavrin::media {

class PictureFitter final : public TransformFilter {
 public:
  PictureFitter();
  ~PictureFitter() override;

  // The system and the display aspect of its frames; only while the output
  // is not connected (VFW_E_ALREADY_CONNECTED otherwise).
  HRESULT SetFrame(DvSystem system, bool wide);
  DvSystem System() const { return system_; }
  bool Wide() const { return wide_; }

  // The part of a `width` x `height` frame (of `wide` or 4:3 display) that a
  // square-pixel picture of `pictureWidth` x `pictureHeight` fills: even
  // offsets and sizes, centred, at least 2 x 2.
  struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
  };
  static Placement Place(int pictureWidth, int pictureHeight, int width, int height, bool wide);

  HRESULT CheckInputType(const MediaType& type) override;
  HRESULT CheckTransform(const MediaType& in, const MediaType& out) override;
  HRESULT GetMediaType(int position, MediaType* type) override;
  HRESULT DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;
  HRESULT Transform(MediaSample& in, MediaSample& out) override;
  HRESULT Receive(MediaSample& sample) override;
  HRESULT PinEndOfStream(InputPin& pin) override;
  void PinEndFlush(InputPin& pin) override;

 private:
  MediaType OutputType() const;
  // Start of frame `n` in 100 ns units, exact for either rate.
  std::int64_t FrameStart(std::int64_t n) const;
  // Sends the held picture as every frame that starts before `until`.
  HRESULT SendFramesBefore(std::int64_t until);
  HRESULT Fit(MediaSample& in);

  DvSystem system_ = DvSystem::System625_50;
  bool wide_ = false;
  SwsContext* scaler_ = nullptr;
  std::vector<std::uint8_t> held_;    // the last picture, fitted into the frame
  std::vector<std::uint8_t> fitted_;  // the last picture, scaled
  bool holding_ = false;
  std::int64_t nextFrame_ = 0;
  std::int64_t nextStart_ = 0;  // of the next picture when it carries no time
  std::int64_t lastStop_ = 0;   // end of the last picture received
  std::int64_t inputDuration_ = 0;
};

}  // namespace tavrin::media
