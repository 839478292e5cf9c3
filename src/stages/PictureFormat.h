#pragma once
// Uncompressed pictures as video media types describe them (VIDEOINFOHEADER
// subtype, size, row order), turned into what libswscale needs: the pixel
// format and the planes and strides of a buffer. RGB pictures with a
// positive height are stored bottom-up; the planes then start at the last
// row with a negative stride.
#include "media/MediaType.h"

#include <optional>

namespace tavrin::media {

struct PictureFormat {
  int pixelFormat = -1;  // AVPixelFormat
  int width = 0;
  int height = 0;
  bool bottomUp = false;
  std::int32_t bytes = 0;  // of one picture
};

// None for a type that is no uncompressed picture this program handles
// (RGB24, RGB32, RGB565, RGB555, YUY2, UYVY, I420, Y41B).
std::optional<PictureFormat> PictureFormatOf(const MediaType& type);
// The planes of a picture of this format held in `data`.
void PicturePlanes(const PictureFormat& format, std::uint8_t* data, std::uint8_t* planes[4], int strides[4]);
// Bytes of one row of plane `plane` (0 for a plane the format has not).
int PlaneRowBytes(const PictureFormat& format, int plane);
// Copies a picture plane by plane, row by row (the strides may differ).
void CopyPicture(const PictureFormat& format, const std::uint8_t* const from[4], const int fromStrides[4],
                 std::uint8_t* const to[4], const int toStrides[4]);
// The subtype whose pictures are laid out like libavutil's pixel format,
// none for the others.
std::optional<Guid> SubtypeOfPixelFormat(int pixelFormat);
// A planar YUV picture type (I420, Y41B) of that size and frame duration.
MediaType PlanarVideoType(const Guid& subtype, int width, int height, std::int64_t avgTimePerFrame);

}  // namespace tavrin::media
