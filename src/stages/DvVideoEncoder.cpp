#include "stages/DvVideoEncoder.h"

#include "ffmpeg/FfmpegLibs.h"

#include <cstring>

namespace tavrin::media {

DvVideoEncoder::DvVideoEncoder() = default;

DvVideoEncoder::~DvVideoEncoder() { Close(); }

void DvVideoEncoder::Close() {
  // Nothing to free: an object never opened does not load the libraries.
  if (!packet_ && !picture_ && !context_) return;
  Ff().av_packet_free(&packet_);
  Ff().av_frame_free(&picture_);
  Ff().avcodec_free_context(&context_);
}

int DvVideoEncoder::Open(DvSystem system, int threads) {
  Close();
  system_ = system;
  const AVCodec* codec = Ff().avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
  if (!codec) return AVERROR(ENOSYS);
  const bool is525 = system == DvSystem::System525_60;
  const DvFrameRate rate = DvSystemFacts(system).frameRate;
  context_ = Ff().avcodec_alloc_context3(codec);
  picture_ = Ff().av_frame_alloc();
  packet_ = Ff().av_packet_alloc();
  if (!context_ || !picture_ || !packet_) {
    Close();
    return AVERROR(ENOMEM);
  }
  context_->width = 720;
  context_->height = is525 ? 480 : 576;
  context_->pix_fmt = is525 ? AV_PIX_FMT_YUV411P : AV_PIX_FMT_YUV420P;
  context_->time_base = AVRational{rate.denominator, rate.numerator};
  context_->framerate = AVRational{rate.numerator, rate.denominator};
  context_->thread_count = threads;
  context_->thread_type = FF_THREAD_SLICE;
  int err = Ff().avcodec_open2(context_, codec, nullptr);
  if (err >= 0) {
    picture_->format = context_->pix_fmt;
    picture_->width = context_->width;
    picture_->height = context_->height;
    err = Ff().av_frame_get_buffer(picture_, 0);
  }
  if (err < 0) Close();
  pts_ = 0;
  return err < 0 ? err : 0;
}

int DvVideoEncoder::Encode(std::span<std::uint8_t> out) {
  if (!context_) return AVERROR(EINVAL);
  if (out.size() != DvSystemFacts(system_).frameSize) return AVERROR(EINVAL);
  picture_->pts = pts_++;
  int err = Ff().avcodec_send_frame(context_, picture_);
  if (err < 0) return err;
  err = Ff().avcodec_receive_packet(context_, packet_);
  if (err < 0) return err;
  const bool fits = std::size_t(packet_->size) == out.size();
  if (fits) std::memcpy(out.data(), packet_->data, out.size());
  Ff().av_packet_unref(packet_);
  return fits ? 0 : AVERROR(EINVAL);
}

}  // namespace tavrin::media
