/*
 * Encodes each input picture into one DV frame of system_ through DvVideoEncoder, as a
 * TransformFilter. SetFormatResolution picks the system before the output connects, and the output
 * type and buffer size both follow from system_. StartStreaming opens the encoder and
 * StopStreaming closes it. Transform fills the encoder's picture, by a direct copy when the layout
 * matches or else through a cached bicubic scaler, then encodes straight into the output sample.
 */
#include "stages/DvEncoderFilter.h"

#include "ffmpeg/FfmpegLibs.h"
#include "stages/PictureFormat.h"

#include <algorithm>

namespace tavrin::media {

DvEncoderFilter::DvEncoderFilter() = default;

DvEncoderFilter::~DvEncoderFilter() { if (scaler_) Ff().sws_freeContext(scaler_); }

HRESULT DvEncoderFilter::SetFormatResolution(int videoFormat, int dvFormat, int resolution, bool dvFormatBlock) {
  // Only dvsd at full resolution with no format block is accepted; NTSC or PAL is the only real
  // choice.
  if ((videoFormat != DVENCODERVIDEOFORMAT_NTSC && videoFormat != DVENCODERVIDEOFORMAT_PAL) ||
      dvFormat != DVENCODERFORMAT_DVSD || resolution != DVENCODERRESOLUTION_720x480 || dvFormatBlock)
    return E_INVALIDARG;
  // system_ fixes the output type, so changing it after connection would contradict the type
  // already agreed.
  if (Output()->IsConnected()) return VFW_E_ALREADY_CONNECTED;
  system_ = videoFormat == DVENCODERVIDEOFORMAT_NTSC ? DvSystem::System525_60 : DvSystem::System625_50;
  return S_OK;
}

HRESULT DvEncoderFilter::CheckInputType(const MediaType& type) {
  return PictureFormatOf(type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT DvEncoderFilter::CheckTransform(const MediaType& in, const MediaType& out) {
  // The output must be exactly the DV type of system_ with no DVINFO.
  return PictureFormatOf(in) && out == DvVideoType(system_, std::nullopt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT DvEncoderFilter::GetMediaType(int position, MediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = DvVideoType(system_, std::nullopt);
  return S_OK;
}

HRESULT DvEncoderFilter::DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) {
  // Each buffer holds one whole DV frame of the chosen system.
  return RequestBuffers(allocator, request, std::int32_t(DvSystemFacts(system_).frameSize));
}

// Open returns 0 on success; threads_ of 0 lets libavcodec choose the count.
HRESULT DvEncoderFilter::StartStreaming() { return encoder_.Open(system_, threads_) == 0 ? S_OK : E_FAIL; }

HRESULT DvEncoderFilter::StopStreaming() {
  encoder_.Close();
  return S_OK;
}

HRESULT DvEncoderFilter::Transform(MediaSample& in, MediaSample& out) {
  const PictureFormat f = *PictureFormatOf(Input()->ConnectionType());
  if (in.GetActualDataLength() < f.bytes) return S_FALSE;  // a short picture cannot be encoded
  AVFrame* picture = encoder_.Picture();
  // The encoder may still hold a reference to the previous picture, so the picture gets its own
  // buffer before being overwritten.
  if (Ff().av_frame_make_writable(picture) < 0) return E_FAIL;
  std::uint8_t* planes[4];
  int strides[4];
  PicturePlanes(f, in.GetPointer(), planes, strides);
  if (picture->format == f.pixelFormat && picture->width == f.width && picture->height == f.height) {
    // Pictures already in the codec's layout (decoded DV drawn on) go in as
    // they are: converting them would cost time and a little quality.
    CopyPicture(f, planes, strides, picture->data, picture->linesize);
  } else {
    // Reached when the pixel format or size differs, for example a 640x480 RGB picture scaled up
    // to the codec's full frame.
    scaler_ = Ff().sws_getCachedContext(scaler_, f.width, f.height, AVPixelFormat(f.pixelFormat), picture->width,
                                        picture->height, AVPixelFormat(picture->format), SWS_BICUBIC, nullptr,
                                        nullptr, nullptr);
    if (!scaler_) return E_FAIL;
    if (Ff().sws_scale(scaler_, planes, strides, 0, f.height, picture->data, picture->linesize) != picture->height)
      return E_FAIL;
  }
  const std::size_t frameSize = DvSystemFacts(system_).frameSize;
  // Checked before Encode writes a full frameSize bytes into the sample.
  if (out.GetSize() < std::int32_t(frameSize)) return E_FAIL;
  if (encoder_.Encode({out.GetPointer(), frameSize}) != 0) return E_FAIL;
  out.SetActualDataLength(std::int32_t(frameSize));
  // Every DV frame is coded on its own, so each one is a sync point.
  out.SetSyncPoint(true);
  return S_OK;
}

}  // namespace tavrin::media
