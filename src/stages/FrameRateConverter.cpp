#include "stages/FrameRateConverter.h"

#include "stages/PictureFormat.h"

#include <algorithm>
#include <cstring>

namespace tavrin::media {

namespace {

constexpr std::int64_t kUnitsPerSecond = 10'000'000;

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

}  // namespace

FrameRateConverter::FrameRateConverter() = default;

HRESULT FrameRateConverter::SetRates(std::int64_t inNum, std::int64_t inDen, std::int64_t outNum, std::int64_t outDen) {
  if (inNum <= 0 || inDen <= 0 || outNum <= 0 || outDen <= 0) return E_INVALIDARG;
  if (Output()->IsConnected()) return VFW_E_ALREADY_CONNECTED;
  inNum_ = inNum;
  inDen_ = inDen;
  outNum_ = outNum;
  outDen_ = outDen;
  return S_OK;
}

// The first output frame at or after the start of input frame k: n x
// outDen / outNum >= k x inDen / inNum.
std::int64_t FrameRateConverter::OutputFramesFor(std::int64_t inputFrames) const {
  return CeilDiv(inputFrames * inDen_ * outNum_, inNum_ * outDen_);
}

std::int64_t FrameRateConverter::OutputDuration() const {
  return (kUnitsPerSecond * outDen_ + outNum_ / 2) / outNum_;
}

HRESULT FrameRateConverter::CheckInputType(const MediaType& type) {
  return type.majorType == MEDIATYPE_Video && PictureFormatOf(type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

MediaType FrameRateConverter::OutputType() const {
  MediaType type = Input()->ConnectionType();
  std::optional<VideoInfoHeader> info = type.VideoInfo();
  if (info && type.format.size() >= VideoInfoHeader::kSize) {
    info->avgTimePerFrame = OutputDuration();
    info->Write(std::span<std::uint8_t, VideoInfoHeader::kSize>(type.format.data(), VideoInfoHeader::kSize));
  }
  return type;
}

HRESULT FrameRateConverter::CheckTransform(const MediaType& in, const MediaType& out) {
  const std::optional<PictureFormat> from = PictureFormatOf(in), to = PictureFormatOf(out);
  if (!from || !to || in.subtype != out.subtype) return VFW_E_TYPE_NOT_ACCEPTED;
  return from->width == to->width && from->height == to->height && from->bottomUp == to->bottomUp
             ? S_OK
             : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT FrameRateConverter::GetMediaType(int position, MediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = OutputType();
  return S_OK;
}

HRESULT FrameRateConverter::DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) {
  return RequestBuffers(allocator, request, PictureFormatOf(Output()->ConnectionType())->bytes);
}

HRESULT FrameRateConverter::StartStreaming() {
  counted_ = 0;
  started_ = false;
  return S_OK;
}

HRESULT FrameRateConverter::Transform(MediaSample& in, MediaSample& out) {
  const std::int32_t bytes = PictureFormatOf(Output()->ConnectionType())->bytes;
  if (in.GetActualDataLength() < bytes || out.GetSize() < bytes) return E_FAIL;
  std::memcpy(out.GetPointer(), in.GetPointer(), std::size_t(bytes));
  out.SetActualDataLength(bytes);
  return S_OK;
}

HRESULT FrameRateConverter::Receive(MediaSample& sample) {
  // Called under the base's receive lock.
  if (sample.IsStreamControl()) return Output()->Deliver(sample);
  // The frame number: the media time a splitter gives every sample, else
  // the count of pictures seen.
  std::int64_t k = counted_++, mediaStop = 0;
  if (sample.GetMediaTime(&k, &mediaStop) != S_OK || k < 0) k = counted_ - 1;
  // A picture that cannot be shown leaves its span to the next one.
  if (sample.GetActualDataLength() < PictureFormatOf(Input()->ConnectionType())->bytes) return S_OK;
  if (!started_) {
    next_ = OutputFramesFor(k);
    started_ = true;
  }
  // From the first output frame not yet given: the span of a frame that
  // never came (a picture the decoder could not read) is filled with this
  // one rather than left out of the stream.
  const std::int64_t end = OutputFramesFor(k + 1);
  const std::int64_t first = next_;
  for (std::int64_t n = first; n < end; ++n) {
    SampleRef out;
    HRESULT hr = Output()->GetDeliveryBuffer(&out);
    if (Failed(hr)) return hr;
    out->CopyPropertiesFrom(sample);
    const std::int64_t start = n * kUnitsPerSecond * outDen_ / outNum_;
    const std::int64_t stop = (n + 1) * kUnitsPerSecond * outDen_ / outNum_;
    const std::int64_t next = n + 1;
    out->SetTime(&start, &stop);
    out->SetMediaTime(&n, &next);
    out->SetSyncPoint(true);
    // Only the first copy carries the input's discontinuity.
    if (n != first) out->SetDiscontinuity(false);
    hr = Transform(sample, *out);
    if (Failed(hr)) return hr;
    next_ = next;
    hr = Output()->Deliver(*out);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

void FrameRateConverter::PinEndFlush(InputPin& pin) {
  {
    std::lock_guard receive(receiveLock_);
    counted_ = 0;
    started_ = false;
  }
  TransformFilter::PinEndFlush(pin);
}

}  // namespace tavrin::media
