/*
 * Manages one anonymous mmap block split into equal slots, with one MediaSample per slot and free_
 * as the stack of slots not handed out. mutex_ guards all of this state. freed_ wakes GetBuffer
 * when a sample is recycled or the pool is decommitted. Recycle can be reached only from
 * MediaSample as a friend; it returns a sample and wakes one waiter.
 */
#include "media/SampleAllocator.h"

#include <cassert>
#include <sys/mman.h>

namespace tavrin::media {

SampleAllocator::~SampleAllocator() {
  // Every sample must be back: a stage holding one past the pipeline's stop
  // would read freed memory.
  assert(outstanding_ == 0);
}

HRESULT SampleAllocator::SetProperties(const AllocatorProperties& request, AllocatorProperties* actual) {
  std::lock_guard lock(mutex_);
  if (committed_) return VFW_E_WRONG_STATE;
  if (request.buffers < 0 || request.bufferSize < 0 || request.align <= 0) return E_INVALIDARG;
  props_ = request;
  // A request for zero buffers is granted one, and actual reports that.
  if (props_.buffers == 0) props_.buffers = 1;
  if (actual) *actual = props_;
  return S_OK;
}

AllocatorProperties SampleAllocator::GetProperties() const {
  std::lock_guard lock(mutex_);
  return props_;
}

HRESULT SampleAllocator::Commit() {
  std::lock_guard lock(mutex_);
  if (committed_) return S_OK;
  if (props_.bufferSize <= 0) return VFW_E_SIZENOTSET;
  // Each slot reserves prefix bytes in front of the buffer pointer the sample exposes.
  const std::size_t stride = std::size_t(props_.bufferSize + props_.prefix);
  // Buffers are kept once made: a pipeline stopped and run again reuses them.
  const std::size_t size = stride * std::size_t(props_.buffers);
  // Memory is rebuilt only when the buffer count or the total size has changed since the last
  // Commit.
  if (samples_.size() != std::size_t(props_.buffers) || memory_.get_deleter().size != size) {
    assert(outstanding_ == 0);
    samples_.clear();
    free_.clear();
    memory_.reset();
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return E_OUTOFMEMORY;
    memory_ = std::unique_ptr<std::uint8_t, UnmapPages>(static_cast<std::uint8_t*>(pages), UnmapPages{size});
    for (std::int32_t i = 0; i < props_.buffers; ++i) {
      samples_.push_back(std::make_unique<MediaSample>(this, memory_.get() + stride * std::size_t(i) + std::size_t(props_.prefix),
                                                       props_.bufferSize));
      free_.push_back(samples_.back().get());
    }
  }
  committed_ = true;
  return S_OK;
}

void UnmapPages::operator()(std::uint8_t* pages) const { ::munmap(pages, size); }

void SampleAllocator::Decommit() {
  std::lock_guard lock(mutex_);
  // Decommit frees nothing: the slots stay allocated for the next Commit.
  committed_ = false;
  freed_.notify_all();
}

HRESULT SampleAllocator::GetBuffer(SampleRef* sample) {
  std::unique_lock lock(mutex_);
  if (props_.bufferSize <= 0) return VFW_E_SIZENOTSET;
  // Blocks until a slot is free or the pool is decommitted; a decommit ends the wait with
  // VFW_E_NOT_COMMITTED.
  freed_.wait(lock, [&] { return !committed_ || !free_.empty(); });
  if (!committed_) return VFW_E_NOT_COMMITTED;
  MediaSample* s = free_.back();
  free_.pop_back();
  // Counts samples handed out; Recycle decrements it, and the destructor expects it to be back at
  // zero.
  ++outstanding_;
  s->Reset();
  lock.unlock();
  *sample = SampleRef(s);
  return S_OK;
}

void SampleAllocator::Recycle(MediaSample* sample) {
  std::lock_guard lock(mutex_);
  free_.push_back(sample);
  --outstanding_;
  freed_.notify_one();
}

}  // namespace tavrin::media
