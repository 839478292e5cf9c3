#pragma once
// libavcodec's DV video encoder for one system: the caller draws into the
// picture (720 x 576 4:2:0 for 625/50, 720 x 480 4:1:1 for 525/60) and gets
// one whole DV frame back. Slice threads only, so each picture gives its
// frame at once.
#include "dv/DvSystem.h"

#include <cstdint>
#include <span>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace tavrin::media {

class DvVideoEncoder {
 public:
  DvVideoEncoder();
  ~DvVideoEncoder();
  DvVideoEncoder(const DvVideoEncoder&) = delete;
  DvVideoEncoder& operator=(const DvVideoEncoder&) = delete;

  // 0, or a negative libavcodec error code (AVERROR(ENOSYS) when libavcodec
  // has no DV encoder). `threads` 0 lets libavcodec choose.
  int Open(DvSystem system, int threads = 1);
  bool IsOpen() const { return context_ != nullptr; }
  void Close();
  DvSystem System() const { return system_; }

  // The picture to draw into, writable: its buffers are never held by the
  // encoder once Encode returns.
  AVFrame* Picture() { return picture_; }
  // Encodes the picture into `out`, which must hold exactly one frame of the
  // system. 0, or a negative libavcodec error code (AVERROR(EINVAL) for a
  // wrong-sized buffer or frame).
  int Encode(std::span<std::uint8_t> out);

 private:
  DvSystem system_ = DvSystem::System625_50;
  AVCodecContext* context_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::int64_t pts_ = 0;
};

}  // namespace tavrin::media
