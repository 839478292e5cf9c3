#include "PictureEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

namespace tavrin::dvgen {
namespace {

struct Yuv {
  std::uint8_t y, u, v;
};
// Scene colours, far enough apart that any scene detector sees the change.
constexpr std::array<Yuv, 6> kSceneColours = {{
    {81, 90, 240},    // red
    {145, 54, 34},    // green
    {41, 240, 110},   // blue
    {210, 16, 146},   // yellow
    {170, 166, 16},   // cyan
    {106, 202, 222},  // magenta
}};
constexpr int kBarWidth = 24;
constexpr int kBarStep = 8;  // pixels per frame
constexpr int kBlockSize = 32;
constexpr int kFrameNumberBits = 20;

void FillRect(AVFrame* f, int plane, int x0, int y0, int w, int h, std::uint8_t value) {
  for (int y = y0; y < y0 + h; ++y)
    std::memset(f->data[plane] + std::ptrdiff_t(y) * f->linesize[plane] + x0, value, std::size_t(w));
}

[[noreturn]] void Fail(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  throw std::runtime_error(std::string(what) + ": " + text);
}

}  // namespace

PictureEncoder::PictureEncoder(DvSystem system) : system_(system) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
  if (!codec) throw std::runtime_error("libavcodec has no DV video encoder");
  const bool is525 = system == DvSystem::System525_60;
  const DvFrameRate rate = DvSystemFacts(system).frameRate;
  context_ = avcodec_alloc_context3(codec);
  picture_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!context_ || !picture_ || !packet_) {
    Release();
    throw std::runtime_error("out of memory for the DV encoder");
  }
  context_->width = 720;
  context_->height = is525 ? 480 : 576;
  context_->pix_fmt = is525 ? AV_PIX_FMT_YUV411P : AV_PIX_FMT_YUV420P;
  context_->time_base = AVRational{rate.denominator, rate.numerator};
  context_->framerate = AVRational{rate.numerator, rate.denominator};
  int err = avcodec_open2(context_, codec, nullptr);
  if (err >= 0) {
    picture_->format = context_->pix_fmt;
    picture_->width = context_->width;
    picture_->height = context_->height;
    err = av_frame_get_buffer(picture_, 0);
  }
  if (err < 0) {
    Release();
    Fail("cannot open the DV video encoder", err);
  }
}

PictureEncoder::~PictureEncoder() { Release(); }

void PictureEncoder::Release() {
  av_packet_free(&packet_);
  av_frame_free(&picture_);
  avcodec_free_context(&context_);
}

void PictureEncoder::Draw(std::int64_t frame, int scene) {
  const Yuv colour = kSceneColours[std::size_t(scene) % kSceneColours.size()];
  const int w = picture_->width, h = picture_->height;
  // Chroma planes: half width and height in 4:2:0, quarter width in 4:1:1.
  const int cw = system_ == DvSystem::System525_60 ? w / 4 : w / 2;
  const int ch = system_ == DvSystem::System525_60 ? h : h / 2;
  FillRect(picture_, 0, 0, 0, w, h, colour.y);
  FillRect(picture_, 1, 0, 0, cw, ch, colour.u);
  FillRect(picture_, 2, 0, 0, cw, ch, colour.v);

  // A light bar sweeping left to right, below the frame number row.
  const int barX = int(frame * kBarStep % (w - kBarWidth));
  FillRect(picture_, 0, barX, 2 * kBlockSize, kBarWidth, h - 2 * kBlockSize, 235);

  // The frame number, most significant bit on the left: white for 1, black for 0.
  for (int bit = 0; bit < kFrameNumberBits; ++bit) {
    const bool set = (frame >> (kFrameNumberBits - 1 - bit)) & 1;
    FillRect(picture_, 0, 16 + bit * kBlockSize, kBlockSize / 2, kBlockSize, kBlockSize, set ? 235 : 16);
  }
}

void PictureEncoder::Encode(std::int64_t frame, int scene, std::span<std::uint8_t> out) {
  // The encoder holds no reference to the picture after a packet comes out,
  // so this keeps the same buffer; it copies only if that ever changes.
  int err = av_frame_make_writable(picture_);
  if (err < 0) Fail("cannot draw the picture", err);
  Draw(frame, scene);
  picture_->pts = frame;
  err = avcodec_send_frame(context_, picture_);
  if (err < 0) Fail("DV video encoder refused a picture", err);
  err = avcodec_receive_packet(context_, packet_);
  if (err < 0) Fail("DV video encoder gave no frame", err);
  const bool fits = std::size_t(packet_->size) == out.size();
  if (fits) std::memcpy(out.data(), packet_->data, out.size());
  av_packet_unref(packet_);
  if (!fits) throw std::runtime_error("DV video encoder gave a frame of the wrong size");
}

}  // namespace tavrin::dvgen
