/*
 * Wraps the FFmpeg DV video encoder so that each call turns one picture into one fixed-size DV
 * frame. Open frees anything held, then sets up a 720-wide context for the chosen system: 480
 * lines in 4:1:1 for 525/60, otherwise 576 lines in 4:2:0. It also allocates the one picture and
 * the one packet that every later Encode reuses. Encode sends that picture with a pts that rises
 * by one per call and copies out the single packet it gets back. Close, which the destructor also
 * calls, frees all three.
 */
#include "media/DvVideoEncoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace tavrin::media {

DvVideoEncoder::DvVideoEncoder() = default;

DvVideoEncoder::~DvVideoEncoder() { Close(); }

void DvVideoEncoder::Close() {
  av_packet_free(&packet_);
  av_frame_free(&picture_);
  avcodec_free_context(&context_);
}

int DvVideoEncoder::Open(DvSystem system, int threads) {
  Close();
  system_ = system;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
  if (!codec) return AVERROR(ENOSYS);
  const bool is525 = system == DvSystem::System525_60;
  const DvFrameRate rate = DvSystemFacts(system).frameRate;
  context_ = avcodec_alloc_context3(codec);
  picture_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!context_ || !picture_ || !packet_) {
    Close();
    return AVERROR(ENOMEM);
  }
  context_->width = 720;
  context_->height = is525 ? 480 : 576;
  context_->pix_fmt = is525 ? AV_PIX_FMT_YUV411P : AV_PIX_FMT_YUV420P;
  // The time base is the inverse of the frame rate, so each step of pts is one frame; a rate of
  // 25/1 gives a time base of 1/25.
  context_->time_base = AVRational{rate.denominator, rate.numerator};
  context_->framerate = AVRational{rate.numerator, rate.denominator};
  context_->thread_count = threads;
  context_->thread_type = FF_THREAD_SLICE;
  int err = avcodec_open2(context_, codec, nullptr);
  if (err >= 0) {
    picture_->format = context_->pix_fmt;
    picture_->width = context_->width;
    picture_->height = context_->height;
    err = av_frame_get_buffer(picture_, 0);
  }
  // A failure at any step after allocation leaves the encoder closed, so Encode then refuses with
  // EINVAL.
  if (err < 0) Close();
  pts_ = 0;
  return err < 0 ? err : 0;
}

int DvVideoEncoder::Encode(std::span<std::uint8_t> out) {
  if (!context_) return AVERROR(EINVAL);
  // The size is checked before anything is sent, so a wrong buffer does not use up a pts.
  if (out.size() != DvSystemFacts(system_).frameSize) return AVERROR(EINVAL);
  picture_->pts = pts_++;
  int err = avcodec_send_frame(context_, picture_);
  if (err < 0) return err;
  err = avcodec_receive_packet(context_, packet_);
  if (err < 0) return err;
  // The packet is released whether it fits or not; on a mismatch nothing is copied but the pts has
  // still advanced.
  const bool fits = std::size_t(packet_->size) == out.size();
  if (fits) std::memcpy(out.data(), packet_->data, out.size());
  av_packet_unref(packet_);
  return fits ? 0 : AVERROR(EINVAL);
}

}  // namespace tavrin::media
