#pragma once
// A pool of equal buffers that an output pin fills and the stages down the
// stream read. The pool is sized when the connection is made
// (SetProperties), allocated on Commit when the pipeline leaves the stopped
// state, and reused for every sample: streaming allocates nothing. GetBuffer
// waits for a free buffer; Decommit wakes such a wait with a failure.
#include "media/HResult.h"
#include "media/MediaSample.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin::media {

struct AllocatorProperties {
  std::int32_t buffers = 0;
  std::int32_t bufferSize = 0;
  std::int32_t align = 1;
  std::int32_t prefix = 0;
};

// Gives back pages a pool took from the system.
struct UnmapPages {
  std::size_t size = 0;
  void operator()(std::uint8_t* pages) const;
};

class SampleAllocator {
 public:
  SampleAllocator() = default;
  virtual ~SampleAllocator();
  SampleAllocator(const SampleAllocator&) = delete;
  SampleAllocator& operator=(const SampleAllocator&) = delete;

  // Asks for buffers; `actual` receives what the pool grants (callers check
  // it against what they asked). VFW_E_WRONG_STATE while committed.
  virtual HRESULT SetProperties(const AllocatorProperties& request, AllocatorProperties* actual);
  AllocatorProperties GetProperties() const;

  HRESULT Commit();
  void Decommit();

  // A free sample with its properties cleared. VFW_E_NOT_COMMITTED when the
  // pool is not (or no longer) committed, VFW_E_SIZENOTSET before
  // SetProperties.
  HRESULT GetBuffer(SampleRef* sample);

 private:
  friend class MediaSample;
  void Recycle(MediaSample* sample);

  mutable std::mutex mutex_;
  std::condition_variable freed_;
  AllocatorProperties props_;
  bool committed_ = false;
  // Zero pages from the system, each mapped when first used: buffers a run
  // never fills cost nothing, and no pool is cleared when it is made.
  std::unique_ptr<std::uint8_t, UnmapPages> memory_;
  std::vector<std::unique_ptr<MediaSample>> samples_;
  std::vector<MediaSample*> free_;
  int outstanding_ = 0;
};

}  // namespace tavrin::media
