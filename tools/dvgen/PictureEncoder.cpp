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
  if (const int err = encoder_.Open(system)) {
    if (err == AVERROR(ENOSYS)) throw std::runtime_error("libavcodec has no DV video encoder");
    Fail("cannot open the DV video encoder", err);
  }
}

PictureEncoder::~PictureEncoder() = default;

void PictureEncoder::Draw(std::int64_t frame, int scene) {
  AVFrame* picture = encoder_.Picture();
  const Yuv colour = kSceneColours[std::size_t(scene) % kSceneColours.size()];
  const int w = picture->width, h = picture->height;
  // Chroma planes: half width and height in 4:2:0, quarter width in 4:1:1.
  const int cw = system_ == DvSystem::System525_60 ? w / 4 : w / 2;
  const int ch = system_ == DvSystem::System525_60 ? h : h / 2;
  FillRect(picture, 0, 0, 0, w, h, colour.y);
  FillRect(picture, 1, 0, 0, cw, ch, colour.u);
  FillRect(picture, 2, 0, 0, cw, ch, colour.v);

  // A light bar sweeping left to right, below the frame number row.
  const int barX = int(frame * kBarStep % (w - kBarWidth));
  FillRect(picture, 0, barX, 2 * kBlockSize, kBarWidth, h - 2 * kBlockSize, 235);

  // The frame number, most significant bit on the left: white for 1, black for 0.
  for (int bit = 0; bit < kFrameNumberBits; ++bit) {
    const bool set = (frame >> (kFrameNumberBits - 1 - bit)) & 1;
    FillRect(picture, 0, 16 + bit * kBlockSize, kBlockSize / 2, kBlockSize, kBlockSize, set ? 235 : 16);
  }
}

void PictureEncoder::Encode(std::int64_t frame, int scene, std::span<std::uint8_t> out) {
  // The encoder holds no reference to the picture after a frame comes out,
  // so this keeps the same buffer; it copies only if that ever changes.
  int err = av_frame_make_writable(encoder_.Picture());
  if (err < 0) Fail("cannot draw the picture", err);
  Draw(frame, scene);
  err = encoder_.Encode(out);
  if (err == AVERROR(EINVAL)) throw std::runtime_error("DV video encoder gave a frame of the wrong size");
  if (err < 0) Fail("DV video encoder gave no frame", err);
}

}  // namespace tavrin::dvgen
