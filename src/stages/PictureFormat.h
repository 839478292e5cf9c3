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
// (RGB24, RGB32, RGB565, RGB555, YUY2, UYVY, I420).
std::optional<PictureFormat> PictureFormatOf(const MediaType& type);
// The planes of a picture of this format held in `data`.
void PicturePlanes(const PictureFormat& format, std::uint8_t* data, std::uint8_t* planes[4], int strides[4]);

}  // namespace tavrin::media
