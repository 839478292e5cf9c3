/*
 * Turns pictures into DV-sized I420 frames on the output rate's own timeline. Receive works out
 * each picture's span, from its times or else from the previous picture's end, and has
 * SendFramesBefore deliver the held frame for every output frame starting before that span. Fit
 * then scales the new picture with libswscale and copies it onto the black frame in held_.
 * holding_ keeps anything from being sent until a picture has been fitted, and end of stream sends
 * the frames up to lastStop_.
 */
#include "stages/PictureFitter.h"

#include "ffmpeg/FfmpegLibs.h"
#include "stages/PictureFormat.h"

#include <algorithm>
#include <cstring>

namespace tavrin::media {
namespace {

constexpr int kFrameWidth = 720;
constexpr std::int64_t kUnitsPerSecond = 10'000'000;

int FrameHeight(DvSystem system) { return system == DvSystem::System525_60 ? 480 : 576; }

// Nearest even whole number, never below 2: 301.3 gives 302, 0.4 gives 2.
int EvenAtLeastTwo(double value) { return std::max(2, int(value / 2.0 + 0.5) * 2); }

}  // namespace

PictureFitter::PictureFitter() = default;

PictureFitter::~PictureFitter() {
  if (scaler_) Ff().sws_freeContext(scaler_);
}

HRESULT PictureFitter::SetFrame(DvSystem system, bool wide) {
  if (Output()->IsConnected()) return VFW_E_ALREADY_CONNECTED;
  system_ = system;
  wide_ = wide;
  return S_OK;
}

PictureFitter::Placement PictureFitter::Place(int pictureWidth, int pictureHeight, int width, int height, bool wide) {
  const double frameAspect = wide ? 16.0 / 9.0 : 4.0 / 3.0;
  const double pictureAspect = double(pictureWidth) / double(std::max(1, pictureHeight));
  Placement p;
  // Example: 640 x 360 into a 720 x 576 frame of 4:3 display. The picture is wider (1.78 >= 1.33),
  // so it takes the full width and 576 x 1.33 / 1.78 = 432 rows, and y is (576 - 432) / 4 x 2 =
  // 72.
  if (pictureAspect >= frameAspect) {
    p.width = width;
    p.height = std::min(height, EvenAtLeastTwo(height * frameAspect / pictureAspect));
  } else {
    p.height = height;
    p.width = std::min(width, EvenAtLeastTwo(width * pictureAspect / frameAspect));
  }
  // Even offsets keep the chroma planes' borders on whole samples.
  p.x = (width - p.width) / 4 * 2;
  p.y = (height - p.height) / 4 * 2;
  return p;
}

MediaType PictureFitter::OutputType() const {
  const DvFrameRate rate = DvSystemFacts(system_).frameRate;
  return PlanarVideoType(MEDIASUBTYPE_I420, kFrameWidth, FrameHeight(system_),
                         (kUnitsPerSecond * rate.denominator + rate.numerator / 2) / rate.numerator);
}

// Each start is computed from n, not summed from rounded durations, so rounding error never builds
// up.
std::int64_t PictureFitter::FrameStart(std::int64_t n) const {
  const DvFrameRate rate = DvSystemFacts(system_).frameRate;
  return (n * kUnitsPerSecond * rate.denominator + rate.numerator / 2) / rate.numerator;
}

HRESULT PictureFitter::CheckInputType(const MediaType& type) {
  return PictureFormatOf(type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT PictureFitter::CheckTransform(const MediaType& in, const MediaType& out) {
  return PictureFormatOf(in) && out == OutputType() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT PictureFitter::GetMediaType(int position, MediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = OutputType();
  return S_OK;
}

HRESULT PictureFitter::DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) {
  return RequestBuffers(allocator, request, std::int32_t(OutputType().sampleSize));
}

HRESULT PictureFitter::StartStreaming() {
  const int height = FrameHeight(system_);
  const std::size_t luma = std::size_t(kFrameWidth) * std::size_t(height);
  // Black in the limited range libswscale writes: the borders stay so.
  held_.assign(luma, 16);
  held_.resize(luma * 3 / 2, 128);
  holding_ = false;
  nextFrame_ = 0;
  nextStart_ = 0;
  lastStop_ = 0;
  const std::optional<VideoInfoHeader> v = Input()->ConnectionType().VideoInfo();
  // Pictures without a stop time get this span: the input type's frame duration, else one output
  // frame.
  inputDuration_ = v && v->avgTimePerFrame > 0 ? v->avgTimePerFrame : FrameStart(1);
  return S_OK;
}

HRESULT PictureFitter::StopStreaming() {
  holding_ = false;
  return S_OK;
}

HRESULT PictureFitter::Transform(MediaSample&, MediaSample&) { return E_UNEXPECTED; }

HRESULT PictureFitter::Fit(MediaSample& in) {
  const PictureFormat f = *PictureFormatOf(Input()->ConnectionType());
  if (in.GetActualDataLength() < f.bytes) return S_FALSE;  // a short picture keeps the last one on screen
  const int height = FrameHeight(system_);
  const Placement p = Place(f.width, f.height, kFrameWidth, height, wide_);
  // libswscale hands back the same context while sizes and formats stay, so this per-picture call
  // rebuilds it only when they change.
  scaler_ = Ff().sws_getCachedContext(scaler_, f.width, f.height, AVPixelFormat(f.pixelFormat), p.width, p.height,
                                      AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!scaler_) return E_FAIL;
  std::uint8_t* src[4];
  int srcStrides[4];
  PicturePlanes(f, in.GetPointer(), src, srcStrides);
  // The picture is scaled into a buffer of its own size with room to
  // spare (libswscale may write a little past a row), then copied into the
  // frame, so that the borders stay black.
  const int stride = (p.width + 63) & ~63;
  // The stride rounds up to 64 bytes (720 gives 768). Luma takes stride x height and each chroma
  // plane a quarter of that, 1.5 times in all; the buffer holds twice that plus 64 bytes.
  fitted_.resize(std::size_t(stride) * std::size_t(p.height) * 2 + 64);
  std::uint8_t* planes[4] = {fitted_.data(), fitted_.data() + std::size_t(stride) * p.height,
                             fitted_.data() + std::size_t(stride) * p.height * 3 / 2, nullptr};
  int strides[4] = {stride, stride / 2, stride / 2, 0};
  if (Ff().sws_scale(scaler_, src, srcStrides, 0, f.height, planes, strides) != p.height) return E_FAIL;
  std::uint8_t* frame = held_.data();
  std::uint8_t* chroma[2] = {frame + kFrameWidth * height, frame + kFrameWidth * height * 5 / 4};
  for (int y = 0; y < p.height; ++y)
    std::memcpy(frame + std::size_t(p.y + y) * kFrameWidth + p.x, planes[0] + std::size_t(y) * stride,
                std::size_t(p.width));
  for (int c = 0; c < 2; ++c)
    for (int y = 0; y < p.height / 2; ++y)
      std::memcpy(chroma[c] + std::size_t(p.y / 2 + y) * (kFrameWidth / 2) + p.x / 2,
                  planes[1 + c] + std::size_t(y) * (stride / 2), std::size_t(p.width / 2));
  return S_OK;
}

HRESULT PictureFitter::SendFramesBefore(std::int64_t until) {
  while (holding_ && FrameStart(nextFrame_) < until) {
    SampleRef out;
    HRESULT hr = Output()->GetDeliveryBuffer(&out);
    if (Failed(hr)) return hr;
    if (out->GetSize() < std::int32_t(held_.size())) return E_FAIL;
    std::memcpy(out->GetPointer(), held_.data(), held_.size());
    out->SetActualDataLength(std::int32_t(held_.size()));
    std::int64_t start = FrameStart(nextFrame_), stop = FrameStart(nextFrame_ + 1);
    out->SetTime(&start, &stop);
    std::int64_t mediaStart = nextFrame_, mediaStop = nextFrame_ + 1;
    out->SetMediaTime(&mediaStart, &mediaStop);
    out->SetSyncPoint(true);
    out->SetDiscontinuity(nextFrame_ == 0);
    hr = Output()->Deliver(*out);
    // A delivery that is not S_OK stops the loop before nextFrame_ advances, so that frame is
    // tried again on the next call.
    if (hr != S_OK) return hr;
    ++nextFrame_;
  }
  return S_OK;
}

// Example at 25 frames per second (400000 units each), with pictures at 0, 1000000 and 2000000.
// The first is only fitted. The second first sends frames 0, 1 and 2 showing the first, then is
// fitted. The third sends frames 3 and 4 showing the second.
HRESULT PictureFitter::Receive(MediaSample& sample) {
  if (sample.IsStreamControl()) return Output()->Deliver(sample);
  std::int64_t start = 0, stop = 0;
  const HRESULT timed = sample.GetTime(&start, &stop);
  if (Failed(timed)) start = nextStart_;
  // A result other than S_OK, or a stop not after the start, gives the picture inputDuration_ from
  // its start.
  if (timed != S_OK || stop <= start) stop = start + inputDuration_;
  // The frames before this picture's start still show the last one; the
  // first picture also stands for the frames before it.
  if (holding_) {
    const HRESULT hr = SendFramesBefore(start);
    if (hr != S_OK) return hr;
  }
  const HRESULT fitted = Fit(sample);
  if (Failed(fitted)) return fitted;
  // S_FALSE from a short picture leaves held_ and holding_ as they were, so the previous picture
  // fills this span while the times still move on.
  if (fitted == S_OK) holding_ = true;
  nextStart_ = stop;
  lastStop_ = std::max(lastStop_, stop);
  return SendFramesBefore(start);
}

HRESULT PictureFitter::PinEndOfStream(InputPin& pin) {
  {
    std::lock_guard receive(receiveLock_);
    // Holding the receive lock keeps Receive out. Frames up to the last picture's end are sent: a
    // last picture ending at 2100000 at 25 frames per second still yields frame 5 at 2000000.
    if (Output()->IsConnected()) SendFramesBefore(lastStop_);
  }
  return TransformFilter::PinEndOfStream(pin);
}

void PictureFitter::PinEndFlush(InputPin& pin) {
  {
    std::lock_guard receive(receiveLock_);
    // Only holding_ is cleared: frame numbers and times carry on after the flush, and the next
    // picture's span decides which frames follow.
    holding_ = false;
  }
  TransformFilter::PinEndFlush(pin);
}

}  // namespace tavrin::media
