/*
 * Maps the eight uncompressed subtypes to libavutil pixel formats through the kKnown table.
 * PictureFormatOf finds a type's subtype there and works out size, row order and picture bytes
 * from the bitmap header. The other functions find the entry again by pixel format to lay out a
 * buffer's planes, and PlanarVideoType builds a type whose image size comes from PictureFormatOf.
 */
#include "stages/PictureFormat.h"

#include <cstring>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace tavrin::media {
namespace {

struct Known {
  Guid subtype;
  AVPixelFormat format;
  // The average over the picture; it sizes packed rows only, while planar sizes come from the
  // shifts.
  int bitsPerPixel;
  bool rgb;
  // Planar YUV: the chroma planes are the width >> x and the height >> y.
  bool planar = false;
  int chromaShiftX = 0;
  int chromaShiftY = 0;
};
// Windows bitmaps store RGB as B, G, R in memory, 16-bit ones little-endian.
constexpr Known kKnown[] = {
    {MEDIASUBTYPE_RGB24, AV_PIX_FMT_BGR24, 24, true},   {MEDIASUBTYPE_RGB32, AV_PIX_FMT_BGR0, 32, true},
    {MEDIASUBTYPE_RGB565, AV_PIX_FMT_RGB565LE, 16, true}, {MEDIASUBTYPE_RGB555, AV_PIX_FMT_RGB555LE, 16, true},
    {MEDIASUBTYPE_YUY2, AV_PIX_FMT_YUYV422, 16, false}, {MEDIASUBTYPE_UYVY, AV_PIX_FMT_UYVY422, 16, false},
    {MEDIASUBTYPE_I420, AV_PIX_FMT_YUV420P, 12, false, true, 1, 1},
    {MEDIASUBTYPE_Y41B, AV_PIX_FMT_YUV411P, 12, false, true, 2, 0},
};

const Known* KnownOf(int pixelFormat) {
  for (const Known& k : kKnown)
    if (k.format == pixelFormat) return &k;
  return nullptr;
}

// Packed rows are padded to 4 bytes: RGB24 of width 641 has 1923 bytes per row, stored in 1924.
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
    // Only RGB can be bottom-up; a YUV picture is top-down whatever the sign of its height.
    f.bottomUp = k.rgb && v->bmi.height > 0;
    // I420 needs an even width and height, Y41B a width that is a multiple of 4; other sizes give
    // none.
    if (k.planar) {
      // Chroma planes of whole samples only.
      if (f.width % (1 << k.chromaShiftX) || f.height % (1 << k.chromaShiftY)) return std::nullopt;
      // I420 at 720 x 576: 414720 luma bytes plus two 360 x 288 chroma planes, 622080 in all.
      f.bytes = f.width * f.height + 2 * (f.width >> k.chromaShiftX) * (f.height >> k.chromaShiftY);
    } else {
      f.bytes = Stride(f.width, k.bitsPerPixel) * f.height;
    }
    return f;
  }
  return std::nullopt;
}

void PicturePlanes(const PictureFormat& f, std::uint8_t* data, std::uint8_t* planes[4], int strides[4]) {
  planes[1] = planes[2] = planes[3] = nullptr;
  strides[1] = strides[2] = strides[3] = 0;
  if (const Known* k = KnownOf(f.pixelFormat); k && k->planar) {
    const int chromaWidth = f.width >> k->chromaShiftX, chromaHeight = f.height >> k->chromaShiftY;
    planes[0] = data;
    strides[0] = f.width;
    planes[1] = data + f.width * f.height;
    planes[2] = planes[1] + chromaWidth * chromaHeight;
    strides[1] = strides[2] = chromaWidth;
    return;
  }
  const int stride = f.bytes / f.height;
  // A bottom-up picture starts at its last row and steps back, so row 0 seen through the planes is
  // the top one.
  planes[0] = f.bottomUp ? data + std::ptrdiff_t(stride) * (f.height - 1) : data;
  strides[0] = f.bottomUp ? -stride : stride;
}

int PlaneRowBytes(const PictureFormat& f, int plane) {
  const Known* k = KnownOf(f.pixelFormat);
  if (!k || plane < 0 || plane >= (k->planar ? 3 : 1)) return 0;
  if (!k->planar) return f.width * k->bitsPerPixel / 8;
  return plane == 0 ? f.width : f.width >> k->chromaShiftX;
}

void CopyPicture(const PictureFormat& f, const std::uint8_t* const from[4], const int fromStrides[4],
                 std::uint8_t* const to[4], const int toStrides[4]) {
  const Known* k = KnownOf(f.pixelFormat);
  // The loop ends at the first plane without row bytes: after one plane for packed formats, three
  // for planar. An unknown format copies nothing, so k is only read for planar chroma.
  for (int p = 0; const int rowBytes = PlaneRowBytes(f, p); ++p) {
    const int rows = p > 0 ? f.height >> k->chromaShiftY : f.height;
    for (int y = 0; y < rows; ++y)
      std::memcpy(to[p] + std::ptrdiff_t(y) * toStrides[p], from[p] + std::ptrdiff_t(y) * fromStrides[p],
                  std::size_t(rowBytes));
  }
}

std::optional<Guid> SubtypeOfPixelFormat(int pixelFormat) {
  if (const Known* k = KnownOf(pixelFormat)) return k->subtype;
  return std::nullopt;
}

MediaType PlanarVideoType(const Guid& subtype, int width, int height, std::int64_t avgTimePerFrame) {
  // The type is built twice: first without sizeImage so PictureFormatOf can size it, then again
  // with it; sizes PictureFormatOf rejects keep the first type.
  VideoInfoHeader h;
  h.avgTimePerFrame = avgTimePerFrame;
  h.bmi.width = width;
  h.bmi.height = height;
  h.bmi.bitCount = 12;
  h.bmi.compression = subtype.data1;  // the FourCC of a FourCC subtype
  MediaType type = VideoInfoType(subtype, h);
  if (const std::optional<PictureFormat> f = PictureFormatOf(type)) {
    h.bmi.sizeImage = std::uint32_t(f->bytes);
    type = VideoInfoType(subtype, h);
  }
  return type;
}

}  // namespace tavrin::media
