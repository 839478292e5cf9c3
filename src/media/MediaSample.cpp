/*
 * Holds a sample's buffer and properties. The buffer pointer and size can be swapped for borrowed
 * bytes, while ownData_ and ownSize_ keep the allocator's buffer so that Reset can restore it.
 * Each time value has a presence flag, and the getters report the missing values through their
 * result codes. AddRef and Release count references, and the last Release hands the sample to its
 * owner's Recycle. SampleAllocator, as a friend, is the only outside class that can call the
 * private Reset.
 */
#include "media/MediaSample.h"

#include "media/SampleAllocator.h"

namespace tavrin::media {

// refs_ starts at 0, so the first SampleRef taken makes it 1.
MediaSample::MediaSample(SampleAllocator* owner, std::uint8_t* data, std::int32_t size)
    : owner_(owner), data_(data), size_(size), ownData_(data), ownSize_(size) {}

void MediaSample::Borrow(std::span<const std::uint8_t> bytes) {
  // Never written through: the sample is read-only, and stages that write
  // copy read-only samples first.
  data_ = const_cast<std::uint8_t*>(bytes.data());
  // Size and actual length both become the span's length, so Data() covers every borrowed byte and
  // SetActualDataLength can only shorten it.
  size_ = std::int32_t(bytes.size());
  actual_ = size_;
  readOnly_ = true;
}

HRESULT MediaSample::SetActualDataLength(std::int32_t length) {
  // Both 0 and the full size are accepted.
  if (length < 0 || length > size_) return E_INVALIDARG;
  actual_ = length;
  return S_OK;
}

HRESULT MediaSample::GetTime(std::int64_t* start, std::int64_t* stop) const {
  if (!hasStart_) return VFW_E_SAMPLE_TIME_NOT_SET;
  if (start) *start = start_;
  // A start of 500 without a stop yields a stop of 501 and VFW_S_NO_STOP_TIME.
  if (stop) *stop = hasStop_ ? stop_ : start_ + 1;
  return hasStop_ ? S_OK : VFW_S_NO_STOP_TIME;
}

void MediaSample::SetTime(const std::int64_t* start, const std::int64_t* stop) {
  hasStart_ = start != nullptr;
  // A stop given without a start is dropped.
  hasStop_ = hasStart_ && stop != nullptr;
  start_ = hasStart_ ? *start : 0;
  stop_ = hasStop_ ? *stop : 0;
}

HRESULT MediaSample::GetMediaTime(std::int64_t* start, std::int64_t* stop) const {
  if (!hasMediaTime_) return VFW_E_SAMPLE_TIME_NOT_SET;
  if (start) *start = mediaStart_;
  if (stop) *stop = mediaStop_;
  return S_OK;
}

void MediaSample::SetMediaTime(const std::int64_t* start, const std::int64_t* stop) {
  // Media times are kept only as a pair; a null start or a null stop clears both.
  hasMediaTime_ = start != nullptr && stop != nullptr;
  mediaStart_ = hasMediaTime_ ? *start : 0;
  mediaStop_ = hasMediaTime_ ? *stop : 0;
}

void MediaSample::SetMediaType(const MediaType* type) {
  if (type)
    typeChange_ = *type;
  else
    typeChange_.reset();
}

void MediaSample::CopyPropertiesFrom(const MediaSample& o) {
  start_ = o.start_;
  stop_ = o.stop_;
  hasStart_ = o.hasStart_;
  hasStop_ = o.hasStop_;
  mediaStart_ = o.mediaStart_;
  mediaStop_ = o.mediaStop_;
  hasMediaTime_ = o.hasMediaTime_;
  syncPoint_ = o.syncPoint_;
  discontinuity_ = o.discontinuity_;
  preroll_ = o.preroll_;
  streamControl_ = o.streamControl_;
  // The data pointer, sizes, actual length and read-only flag are not copied.
  typeChange_ = o.typeChange_;
}

void MediaSample::Reset() {
  // Restores the allocator's own buffer, which undoes any Borrow.
  data_ = ownData_;
  size_ = ownSize_;
  actual_ = 0;
  hasStart_ = hasStop_ = hasMediaTime_ = false;
  syncPoint_ = discontinuity_ = preroll_ = streamControl_ = readOnly_ = false;
  typeChange_.reset();
}

void MediaSample::Release() {
  // fetch_sub returns the old count, so 1 means this was the last reference; acq_rel makes the
  // other holders' writes visible before Recycle runs.
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) owner_->Recycle(this);
}

}  // namespace tavrin::media
