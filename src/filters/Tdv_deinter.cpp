/*
 * Deinterlaces each 24-bit RGB picture inside its own sample. StartStreaming sizes a copy of one
 * picture and two per-pixel masks from the input's bitmap header. Transform copies the sample into
 * that buffer, then DeinterlacePicture reads the copy and writes the result back into the sample.
 * Both are seen as rows from the top, whatever order the bitmap stores them in.
 */
#include "filters/Tdv_deinter.h"

#include "filters/FilterIdentity.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace tavrin::filters {

using namespace media;

namespace {

// Far above any picture a DV conversion decodes; keeps a damaged format
// block from asking for gigabytes.
constexpr int kMaxSide = 16384;

}  // namespace

Tdv_deinter::Tdv_deinter() : TransInPlaceFilter(false) {}

Guid Tdv_deinter::ClassId() const { return kDeinterIdentity.classId; }

bool Tdv_deinter::HasInterface(const Guid& iid) const { return iid == kOwnFilterInterface; }

HRESULT Tdv_deinter::CheckInputType(const MediaType& type) {
  return type.majorType == MEDIATYPE_Video && type.subtype == MEDIASUBTYPE_RGB24 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT Tdv_deinter::StartStreaming() {
  const HRESULT base = TransInPlaceFilter::StartStreaming();
  if (Failed(base)) return base;
  const std::optional<VideoInfoHeader> info = Input()->ConnectionType().VideoInfo();
  // With no format block the earlier sizes stay, so pictures keep being handled at the previous
  // run's size.
  if (!info) return S_FALSE;
  const int width = info->bmi.width;
  if (width < 0 || width > kMaxSide || info->bmi.height < -kMaxSide || info->bmi.height > kMaxSide)
    return E_INVALIDARG;
  const int height = std::abs(info->bmi.height);
  try {
    input_.resize(std::size_t(Dib24RowBytes(width)) * std::size_t(height));
    combMask_.resize(std::size_t(width) * std::size_t(height));
    keptMask_.resize(combMask_.size());
  } catch (const std::bad_alloc&) {
    // The buffers no longer match any size: pass pictures by until the next start.
    width_ = height_ = 0;
    return E_OUTOFMEMORY;
  }
  width_ = width;
  height_ = height;
  bitmap_ = info->bmi;
  bitmap_.bitCount = 24;
  return S_OK;
}

HRESULT Tdv_deinter::Transform(MediaSample& sample) {
  // Zero sizes mean the last start failed: the sample passes unchanged.
  if (width_ == 0 || height_ == 0) return S_OK;
  const std::ptrdiff_t rowBytes = Dib24RowBytes(width_);
  const std::size_t pictureBytes = std::size_t(rowBytes) * std::size_t(height_);
  if (std::size_t(sample.GetActualDataLength()) < pictureBytes) return E_FAIL;

  // A negative height in the bitmap header means rows stored top-down.
  const bool bottomUp = bitmap_.height > 0;
  std::uint8_t* const samplePixels = sample.GetPointer();
  // Builds row views over either the copy or the sample. For a bottom-up bitmap the view starts at
  // the last stored row with a negative stride, so row 0 is always the picture's top; with 576
  // rows it starts at 575 * rowBytes.
  const auto rowsOf = [&](auto* base) {
    using Byte = std::remove_pointer_t<decltype(base)>;
    return bottomUp ? PictureRows<Byte>{base + (height_ - 1) * rowBytes, -rowBytes, width_, height_}
                    : PictureRows<Byte>{base, rowBytes, width_, height_};
  };
  // DeinterlacePicture reads the unchanged copy while it rewrites the sample's rows, so the rows
  // it writes first do not feed the rows it writes later.
  std::memcpy(input_.data(), samplePixels, pictureBytes);
  const PictureMask comb{combMask_.data(), width_, width_, height_};
  const PictureMask kept{keptMask_.data(), width_, width_, height_};
  DeinterlacePicture(rowsOf(static_cast<const std::uint8_t*>(input_.data())), rowsOf(samplePixels), comb, kept);
  return S_OK;
}

}  // namespace tavrin::filters
