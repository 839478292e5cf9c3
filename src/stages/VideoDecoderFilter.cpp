/*
 * Wraps a libavcodec decoder as a transform filter. The input type picks the codec, and the
 * display setting and planar flag fix the one output type. Receive sends each packet to the
 * decoder and files its time in a sorted list. DeliverPictures drains every picture the decoder
 * has ready, gives each the earliest pending time, and has Transform copy or scale it into an
 * output buffer. StartStreaming must open the decoder before packets arrive. End of stream drains
 * held-back pictures, and a flush discards them along with their times.
 */
#include "stages/VideoDecoderFilter.h"

#include "ffmpeg/FfmpegLibs.h"
#include "stages/PictureFormat.h"
#include "stages/RiffCodecs.h"

#include <algorithm>
#include <cstring>

namespace tavrin::media {
namespace {

// Output is the input size divided by this, and full resolution or any other value gives 1.
// Example: a 720 x 576 PAL picture at quarter resolution comes out 180 x 144.
int Divisor(int display) {
  switch (display) {
    case DVRESOLUTION_HALF: return 2;
    case DVRESOLUTION_QUARTER: return 4;
    case DVRESOLUTION_DC: return 8;
    default: return 1;
  }
}

// Gives AV_CODEC_ID_NONE for anything but video with a bitmap header of positive width and
// non-zero height. A negative height only marks a top-down picture.
int CodecOf(const MediaType& type) {
  if (type.majorType != MEDIATYPE_Video) return AV_CODEC_ID_NONE;
  const std::optional<VideoInfoHeader> v = type.VideoInfo();
  if (!v || v->bmi.width <= 0 || v->bmi.height == 0) return AV_CODEC_ID_NONE;
  // DV is decoded as DV whatever FourCC the file's header named.
  if (type.subtype == MEDIASUBTYPE_dvsd) return AV_CODEC_ID_DVVIDEO;
  // Compression 0 is the uncompressed bitmap format, which needs no decoder.
  if (v->bmi.compression == 0) return AV_CODEC_ID_NONE;
  return VideoCodecForFourCC(v->bmi.compression);
}

}  // namespace

VideoDecoderFilter::VideoDecoderFilter() = default;

VideoDecoderFilter::~VideoDecoderFilter() { if (scaler_) Ff().sws_freeContext(scaler_); }

HRESULT VideoDecoderFilter::SetDisplay(int resolution) {
  // The range test relies on the four DVRESOLUTION constants being consecutive. The output type
  // depends on the setting, so it cannot change once negotiated.
  if (resolution < DVRESOLUTION_FULL || resolution > DVRESOLUTION_DC) return E_INVALIDARG;
  if (Output()->IsConnected()) return VFW_E_ALREADY_CONNECTED;
  display_ = resolution;
  return S_OK;
}

HRESULT VideoDecoderFilter::SetPlanarOutput(bool on) {
  if (Output()->IsConnected()) return VFW_E_ALREADY_CONNECTED;
  planar_ = on;
  return S_OK;
}

HRESULT VideoDecoderFilter::CheckInputType(const MediaType& type) {
  // A type is accepted only when its codec is known and this libavcodec has a decoder for it.
  return CodecOf(type) != AV_CODEC_ID_NONE && Ff().avcodec_find_decoder(AVCodecID(CodecOf(type))) ? S_OK
                                                                                                 : VFW_E_TYPE_NOT_ACCEPTED;
}

// Builds the single output type: the input's size over the display divisor, using the absolute
// height. Planar output is offered only for DV at full size, since scaling always goes to RGB24,
// and 480 rows mean NTSC.
MediaType VideoDecoderFilter::OutputType() const {
  const VideoInfoHeader in = *Input()->ConnectionType().VideoInfo();
  const int d = Divisor(display_);
  const int height = in.bmi.height < 0 ? -in.bmi.height : in.bmi.height;
  if (planar_ && d == 1 && Input()->ConnectionType().subtype == MEDIASUBTYPE_dvsd) {
    // The layout the DV codec decodes to: 4:1:1 for NTSC, 4:2:0 for PAL.
    const Guid subtype = height == 480 ? MEDIASUBTYPE_Y41B : MEDIASUBTYPE_I420;
    return PlanarVideoType(subtype, in.bmi.width, height, in.avgTimePerFrame);
  }
  return RgbVideoType(MEDIASUBTYPE_RGB24, in.bmi.width / d, height / d, in.avgTimePerFrame);
}

HRESULT VideoDecoderFilter::CheckTransform(const MediaType& in, const MediaType& out) {
  if (CheckInputType(in) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  // Accepts only exactly the type OutputType gives for the current input and settings.
  return out == OutputType() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT VideoDecoderFilter::GetMediaType(int position, MediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = OutputType();
  return S_OK;
}

HRESULT VideoDecoderFilter::DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) {
  // Each buffer holds one whole picture of the output type.
  return RequestBuffers(allocator, request, std::int32_t(OutputType().sampleSize));
}

HRESULT VideoDecoderFilter::StartStreaming() {
  const MediaType& in = Input()->ConnectionType();
  const VideoInfoHeader v = *in.VideoInfo();
  // Bytes of the format past the bitmap header are the codec's own data
  // (a DV stream's DVINFO is no codec data).
  std::span<const std::uint8_t> extra;
  if (in.subtype != MEDIASUBTYPE_dvsd && in.format.size() > VideoInfoHeader::kSize)
    extra = std::span(in.format).subspan(VideoInfoHeader::kSize);
  const int height = v.bmi.height < 0 ? -v.bmi.height : v.bmi.height;
  if (!decoder_.OpenVideo(CodecOf(in), v.bmi.width, height, extra, threads_)) return E_FAIL;
  frameDuration_ = v.avgTimePerFrame;
  // Clears the previous run's picture and times so none carry over into this one; the reserve
  // spares early reallocations.
  picture_ = nullptr;
  pendingTimes_.clear();
  pendingTimes_.reserve(64);
  return S_OK;
}

HRESULT VideoDecoderFilter::StopStreaming() {
  decoder_.Close();
  picture_ = nullptr;
  return S_OK;
}

// Reads picture_, which DeliverPictures sets just before the call; the input sample is not used.
// The output buffer must hold f.bytes, the full picture.
HRESULT VideoDecoderFilter::Transform(MediaSample&, MediaSample& out) {
  const PictureFormat f = *PictureFormatOf(Output()->ConnectionType());
  if (out.GetSize() < f.bytes) return E_FAIL;
  std::uint8_t* planes[4];
  int strides[4];
  PicturePlanes(f, out.GetPointer(), planes, strides);
  if (picture_->format == f.pixelFormat && picture_->width == f.width && picture_->height == f.height) {
    // The codec's own layout: no conversion, rows copied as they are.
    CopyPicture(f, picture_->data, picture_->linesize, planes, strides);
  } else {
    // Reuses the scaler while source and target sizes and formats stay the same; it converts the
    // pixel format and scales down in one step.
    scaler_ = Ff().sws_getCachedContext(scaler_, picture_->width, picture_->height, AVPixelFormat(picture_->format),
                                        f.width, f.height, AVPixelFormat(f.pixelFormat), SWS_BICUBIC, nullptr,
                                        nullptr, nullptr);
    if (!scaler_) return E_FAIL;
    // libswscale stores rows in whole 8- or 16-byte words: a row whose
    // length is no multiple of 16 (180 pixels at a quarter of 720, the
    // chroma of 4:1:1) gets a few bytes past its end, into the row above or
    // past the picture. Such pictures are scaled into roomier rows and copied.
    bool direct = true;
    // Example: RGB24 at quarter DV width has 180 x 3 = 540 bytes per row, and 540 % 16 = 12, so
    // the roomy path is taken. The loop ends at the first plane with 0 row bytes.
    for (int p = 0; const int rowBytes = PlaneRowBytes(f, p); ++p) direct = direct && rowBytes % 16 == 0;
    std::uint8_t* scaled[4] = {planes[0], planes[1], planes[2], planes[3]};
    int scaledStrides[4] = {strides[0], strides[1], strides[2], strides[3]};
    if (!direct) {
      std::size_t offsets[4] = {};
      std::size_t total = 0;
      for (int p = 0; const int rowBytes = PlaneRowBytes(f, p); ++p) {
        // Rows are rounded up to 64 bytes (540 becomes 576), and one spare row per plane takes
        // what the last row writes past its end.
        scaledStrides[p] = (rowBytes + 63) & ~63;
        offsets[p] = total;
        total += std::size_t(scaledStrides[p]) * std::size_t(f.height + 1);
      }
      roomy_.resize(total);
      for (int p = 0; PlaneRowBytes(f, p); ++p) scaled[p] = roomy_.data() + offsets[p];
    }
    // Any count of output rows other than the picture's height is treated as failure.
    if (Ff().sws_scale(scaler_, picture_->data, picture_->linesize, 0, picture_->height, scaled, scaledStrides) !=
        f.height)
      return E_FAIL;
    if (!direct) CopyPicture(f, scaled, scaledStrides, planes, strides);
  }
  out.SetActualDataLength(f.bytes);
  // Every decoded picture is complete, so each is marked a sync point.
  out.SetSyncPoint(true);
  return S_OK;
}

HRESULT VideoDecoderFilter::Receive(MediaSample& sample) {
  // Stream-control samples bypass the decoder and go straight on.
  if (sample.IsStreamControl()) return Output()->Deliver(sample);
  std::int64_t start = AV_NOPTS_VALUE;
  // A sample without a time leaves start as AV_NOPTS_VALUE, and no time is queued for it.
  sample.GetTime(&start, nullptr);
  // A packet the codec cannot read costs its picture, not the stream.
  if (sample.GetActualDataLength() > 0 && !decoder_.Send(sample.Data(), start)) return S_OK;
  // upper_bound keeps the list ascending and places an equal time after those already there. Empty
  // samples queue no time, yet still let ready pictures out.
  if (start != AV_NOPTS_VALUE && sample.GetActualDataLength() > 0)
    pendingTimes_.insert(std::upper_bound(pendingTimes_.begin(), pendingTimes_.end(), start), start);
  return DeliverPictures(&sample);
}

HRESULT VideoDecoderFilter::DeliverPictures(MediaSample* in) {
  // Each pass takes one ready picture; the loop ends once the decoder returns null.
  while ((picture_ = decoder_.Receive()) != nullptr) {
    SampleRef out;
    HRESULT hr = Output()->GetDeliveryBuffer(&out);
    if (Failed(hr)) return hr;
    // At end of stream there is no input sample, so the buffer keeps its own properties.
    if (in) out->CopyPropertiesFrom(*in);
    // AVI packets carry decoding times; pictures come out in display
    // order, so each takes the earliest time not yet given out.
    if (!pendingTimes_.empty()) {
      // Example: packets stamped 0, 40 and 80 in decoding order yield pictures in display order
      // that get 0, 40 and 80 in turn, each lasting the header's frame time.
      const std::int64_t start = pendingTimes_.front(), stop = start + frameDuration_;
      pendingTimes_.erase(pendingTimes_.begin());
      out->SetTime(&start, &stop);
    } else {
      out->SetTime(nullptr, nullptr);
    }
    hr = Transform(in ? *in : *out, *out);
    if (Failed(hr)) return hr;
    hr = Output()->Deliver(*out);
    // Any result other than S_OK, success codes included, stops delivery and is passed back.
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

HRESULT VideoDecoderFilter::PinEndOfStream(InputPin& pin) {
  {
    // Holding the receive lock keeps Receive from feeding the decoder while it is drained. Without
    // an open decoder or a connected output there is nothing to drain.
    std::lock_guard receive(receiveLock_);
    if (decoder_.IsOpen() && Output()->IsConnected()) {
      decoder_.SendEnd();
      DeliverPictures(nullptr);
    }
  }
  return TransformFilter::PinEndOfStream(pin);
}

void VideoDecoderFilter::PinEndFlush(InputPin& pin) {
  {
    std::lock_guard receive(receiveLock_);
    // Flushing drops held-back pictures. Their queued times go too, or later pictures would take
    // stale times.
    decoder_.Flush();
    pendingTimes_.clear();
  }
  TransformFilter::PinEndFlush(pin);
}

}  // namespace tavrin::media
