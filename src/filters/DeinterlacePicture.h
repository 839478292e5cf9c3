#pragma once
// Removing the comb that interlaced DV shows on moving edges, on 24-bit
// pictures (blue, green, red bytes a pixel). Shared by the deinterlacing
// filter and the overlay, each with its own masks.
#include <cstddef>
#include <cstdint>

namespace tavrin::filters {

// Rows of a picture addressed from the top as displayed. A bottom-up buffer
// (VIDEOINFOHEADER pictures of positive height) is viewed with `top` on its
// last row and a negative `stride`.
template <typename Byte>
struct PictureRows {
  Byte* top = nullptr;
  std::ptrdiff_t stride = 0;  // bytes from one row to the row below it
  int width = 0;
  int height = 0;

  Byte* Row(int r) const { return top + std::ptrdiff_t(r) * stride; }
};

using Picture24 = PictureRows<std::uint8_t>;
using ConstPicture24 = PictureRows<const std::uint8_t>;
// 8-bit masks, one byte a pixel.
using PictureMask = PictureRows<std::uint8_t>;

// Bytes of one row of a 24-bit device-independent bitmap: padded to 4.
constexpr std::ptrdiff_t Dib24RowBytes(int width) { return (std::ptrdiff_t(width) * 3 + 3) & ~std::ptrdiff_t(3); }

// `destination` becomes `source` with the combed pixels of its odd rows
// replaced by the average of the rows above and below; a pixel counts as
// combed when it lies outside both vertical neighbours in the same direction
// and a pixel beside it on the row does too. Even rows and the last row keep
// their pixels. `destination` and both masks have the source's size and may
// not overlap the source; the masks are work memory.
void DeinterlacePicture(const ConstPicture24& source, const Picture24& destination, const PictureMask& combMask,
                        const PictureMask& keptMask);

}  // namespace tavrin::filters
