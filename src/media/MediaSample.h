#pragma once
// One buffer travelling down the pipeline with its properties: data, actual
// length, start and stop times (100 ns, relative to the start of the current
// run or seek), media times (frame or sample numbers from the file's start),
// sync point, discontinuity and preroll flags, and a changed media type.
// Samples belong to a SampleAllocator and go back to it when the last
// SampleRef lets go.
#include "media/HResult.h"
#include "media/MediaType.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

namespace tavrin::media {

class SampleAllocator;

class MediaSample {
 public:
  MediaSample(SampleAllocator* owner, std::uint8_t* data, std::int32_t size);
  MediaSample(const MediaSample&) = delete;
  MediaSample& operator=(const MediaSample&) = delete;

  std::uint8_t* GetPointer() const { return data_; }
  std::int32_t GetSize() const { return size_; }
  std::int32_t GetActualDataLength() const { return actual_; }
  // E_INVALIDARG when the length is negative or larger than the buffer.
  HRESULT SetActualDataLength(std::int32_t length);
  std::span<std::uint8_t> Data() const { return {data_, std::size_t(actual_)}; }

  // S_OK with both times, VFW_S_NO_STOP_TIME with the start only (the stop
  // is then start + 1), VFW_E_SAMPLE_TIME_NOT_SET without times.
  HRESULT GetTime(std::int64_t* start, std::int64_t* stop) const;
  // A null start clears both times; a null stop sets the start only.
  void SetTime(const std::int64_t* start, const std::int64_t* stop);
  HRESULT GetMediaTime(std::int64_t* start, std::int64_t* stop) const;
  void SetMediaTime(const std::int64_t* start, const std::int64_t* stop);

  bool IsSyncPoint() const { return syncPoint_; }
  void SetSyncPoint(bool on) { syncPoint_ = on; }
  bool IsDiscontinuity() const { return discontinuity_; }
  void SetDiscontinuity(bool on) { discontinuity_ = on; }
  bool IsPreroll() const { return preroll_; }
  void SetPreroll(bool on) { preroll_ = on; }
  // A sample that carries no media data but a notice for the stages down the
  // stream; transforms pass it on untouched.
  bool IsStreamControl() const { return streamControl_; }
  void SetStreamControl(bool on) { streamControl_ = on; }
  // Set by a stage that hands one buffer to several consumers: a stage that
  // writes into samples copies a read-only one first.
  bool IsReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on) { readOnly_ = on; }
  // The new type of the stream from this sample on, if it changes here.
  const std::optional<MediaType>& GetMediaType() const { return typeChange_; }
  void SetMediaType(const MediaType* type);

  // Points the sample at bytes it does not own (a file mapped in memory),
  // read-only, until it goes back to its pool; stages that write into
  // samples copy it first.
  void Borrow(std::span<const std::uint8_t> bytes);

  // Copies every property but the data (times, media times, flags, type).
  void CopyPropertiesFrom(const MediaSample& other);

  SampleAllocator* Allocator() const { return owner_; }
  void AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release();

 private:
  friend class SampleAllocator;
  void Reset();

  SampleAllocator* owner_;
  std::uint8_t* data_;
  std::int32_t size_;
  std::uint8_t* ownData_;
  std::int32_t ownSize_;
  std::int32_t actual_ = 0;
  std::atomic<int> refs_{0};
  std::int64_t start_ = 0, stop_ = 0, mediaStart_ = 0, mediaStop_ = 0;
  bool hasStart_ = false, hasStop_ = false, hasMediaTime_ = false;
  bool syncPoint_ = false, discontinuity_ = false, preroll_ = false;
  bool streamControl_ = false, readOnly_ = false;
  std::optional<MediaType> typeChange_;
};

// Holds one reference to a sample.
class SampleRef {
 public:
  SampleRef() = default;
  explicit SampleRef(MediaSample* sample) : sample_(sample) {
    if (sample_) sample_->AddRef();
  }
  SampleRef(const SampleRef& other) : SampleRef(other.sample_) {}
  SampleRef(SampleRef&& other) noexcept : sample_(other.sample_) { other.sample_ = nullptr; }
  SampleRef& operator=(SampleRef other) noexcept {
    std::swap(sample_, other.sample_);
    return *this;
  }
  ~SampleRef() { reset(); }
  void reset() {
    if (sample_) sample_->Release();
    sample_ = nullptr;
  }
  MediaSample* get() const { return sample_; }
  MediaSample* operator->() const { return sample_; }
  MediaSample& operator*() const { return *sample_; }
  explicit operator bool() const { return sample_ != nullptr; }

 private:
  MediaSample* sample_ = nullptr;
};

}  // namespace tavrin::media
