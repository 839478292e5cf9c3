#include "stages/PictureFormat.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace tavrin::media {
namespace {

struct Known {
  Guid subtype;
  AVPixelFormat format;
  int bitsPerPixel;
  bool rgb;
};
// Windows bitmaps store RGB as B, G, R in memory, 16-bit ones little-endian.
constexpr Known kKnown[] = {
    {MEDIASUBTYPE_RGB24, AV_PIX_FMT_BGR24, 24, true},   {MEDIASUBTYPE_RGB32, AV_PIX_FMT_BGR0, 32, true},
    {MEDIASUBTYPE_RGB565, AV_PIX_FMT_RGB565LE, 16, true}, {MEDIASUBTYPE_RGB555, AV_PIX_FMT_RGB555LE, 16, true},
    {MEDIASUBTYPE_YUY2, AV_PIX_FMT_YUYV422, 16, false}, {MEDIASUBTYPE_UYVY, AV_PIX_FMT_UYVY422, 16, false},
    {MEDIASUBTYPE_I420, AV_PIX_FMT_YUV420P, 12, false},
};

int Stride(int width, int bitsPerPixel) { return (width * bitsPerPixel / 8 + 3) & ~3; }

}  // namespace

std::optional<PictureFormat> PictureFormatOf(const MediaType& type) {
  if (type.majorType != MEDIATYPE_Video) return std::nullopt;
  const std::optional<VideoInfoHeader> v = type.VideoInfo();
  if (!v || v->bmi.width <= 0 || v->bmi.height == 0 || v->bmi.width > 16384 || v->bmi.height > 16384 ||
      v->bmi.height < -16384)
    return std::nullopt;
  for (const Known& k : kKnown) {
    if (k.subtype != type.subtype) continue;
    PictureFormat f;
    f.pixelFormat = k.format;
    f.width = v->bmi.width;
    f.height = v->bmi.height < 0 ? -v->bmi.height : v->bmi.height;
    f.bottomUp = k.rgb && v->bmi.height > 0;
    f.bytes = k.format == AV_PIX_FMT_YUV420P ? f.width * f.height * 3 / 2 : Stride(f.width, k.bitsPerPixel) * f.height;
    if (k.format == AV_PIX_FMT_YUV420P && (f.width % 2 || f.height % 2)) return std::nullopt;
    return f;
  }
  return std::nullopt;
}

void PicturePlanes(const PictureFormat& f, std::uint8_t* data, std::uint8_t* planes[4], int strides[4]) {
  planes[1] = planes[2] = planes[3] = nullptr;
  strides[1] = strides[2] = strides[3] = 0;
  if (f.pixelFormat == AV_PIX_FMT_YUV420P) {
    planes[0] = data;
    strides[0] = f.width;
    planes[1] = data + f.width * f.height;
    planes[2] = planes[1] + f.width * f.height / 4;
    strides[1] = strides[2] = f.width / 2;
    return;
  }
  const int stride = f.bytes / f.height;
  planes[0] = f.bottomUp ? data + std::ptrdiff_t(stride) * (f.height - 1) : data;
  strides[0] = f.bottomUp ? -stride : stride;
}

}  // namespace tavrin::media
