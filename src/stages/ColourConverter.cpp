/*
 * Converts each input picture to 32- or 24-bit RGB of the same size with libswscale, as a
 * TransformFilter. Every type is read through PictureFormatOf, which gives width, height, pixel
 * format and byte count. GetMediaType offers RGB32 and then RGB24 at the input's frame time, and
 * buffers are sized to one output picture. Transform fetches the scaler on each call and converts
 * in a single pass.
 */
#include "stages/ColourConverter.h"

#include "ffmpeg/FfmpegLibs.h"
#include "stages/PictureFormat.h"

#include <algorithm>

namespace tavrin::media {

ColourConverter::ColourConverter() : TransformFilter(QStringLiteral("Input"), QStringLiteral("XForm Out")) {}

ColourConverter::~ColourConverter() { if (scaler_) Ff().sws_freeContext(scaler_); }

HRESULT ColourConverter::CheckInputType(const MediaType& type) {
  return PictureFormatOf(type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT ColourConverter::CheckTransform(const MediaType& in, const MediaType& out) {
  const std::optional<PictureFormat> from = PictureFormatOf(in), to = PictureFormatOf(out);
  if (!from || !to || (out.subtype != MEDIASUBTYPE_RGB24 && out.subtype != MEDIASUBTYPE_RGB32)) return VFW_E_TYPE_NOT_ACCEPTED;
  return from->width == to->width && from->height == to->height ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT ColourConverter::GetMediaType(int position, MediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 1) return VFW_S_NO_MORE_ITEMS;
  const MediaType& in = Input()->ConnectionType();
  // Dereferencing assumes the input is connected with a type that CheckInputType accepted.
  const PictureFormat f = *PictureFormatOf(in);
  *type = RgbVideoType(position == 0 ? MEDIASUBTYPE_RGB32 : MEDIASUBTYPE_RGB24, f.width, f.height,
                       in.VideoInfo()->avgTimePerFrame);
  return S_OK;
}

HRESULT ColourConverter::DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) {
  return RequestBuffers(allocator, request, PictureFormatOf(Output()->ConnectionType())->bytes);
}

HRESULT ColourConverter::Transform(MediaSample& in, MediaSample& out) {
  const PictureFormat from = *PictureFormatOf(Input()->ConnectionType());
  const PictureFormat to = *PictureFormatOf(Output()->ConnectionType());
  if (in.GetActualDataLength() < from.bytes) return S_FALSE;  // a short picture is dropped
  if (out.GetSize() < to.bytes) return E_FAIL;
  // The cached context is returned unchanged while the parameters match, so fetching it per
  // picture is cheap; SWS_POINT is enough because the sizes are equal.
  scaler_ = Ff().sws_getCachedContext(scaler_, from.width, from.height, AVPixelFormat(from.pixelFormat), to.width, to.height,
                                 AVPixelFormat(to.pixelFormat), SWS_POINT, nullptr, nullptr, nullptr);
  if (!scaler_) return E_FAIL;
  std::uint8_t* src[4];
  std::uint8_t* dst[4];
  int srcStrides[4], dstStrides[4];
  // PicturePlanes splits each flat buffer into per-plane pointers and strides for its format.
  PicturePlanes(from, in.GetPointer(), src, srcStrides);
  PicturePlanes(to, out.GetPointer(), dst, dstStrides);
  // sws_scale returns the number of output rows written; any count other than the full height
  // counts as a failure.
  if (Ff().sws_scale(scaler_, src, srcStrides, 0, from.height, dst, dstStrides) != to.height) return E_FAIL;
  out.SetActualDataLength(to.bytes);
  return S_OK;
}

}  // namespace tavrin::media
