/*
 * Bounded byte ring between one writing thread and the sound device's reads, guarded by lock_,
 * with room_ waking a writer that waits for space. Each write while open records a mark of its
 * starting byte index and due time, so that DueAt can turn a count of consumed bytes back into a
 * clock time. Clear and SetOpen(false) empty the ring, and a waiting Write gives up when it sees
 * clears_ or open_ change.
 */
#include "preview/SoundRing.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace tavrin::preview {

// A capacity below 1 becomes 1, so the modulo arithmetic never divides by zero.
SoundRing::SoundRing(qsizetype capacity) : buffer_(std::size_t(std::max<qsizetype>(capacity, 1))) {}

bool SoundRing::Write(const char* data, qsizetype size, std::int64_t due, const std::function<bool()>& keepWaiting) {
  std::unique_lock lock(lock_);
  const std::uint64_t clears = clears_;
  if (open_) {
    marks_.push_back({written_, due});
    written_ += size;
    // Marks the device has long passed are not needed.
    while (marks_.size() > 2 && marks_[1].index <= consumed_.load()) marks_.pop_front();
  }
  const qsizetype capacity = qsizetype(buffer_.size());
  while (size > 0) {
    // A Clear or a close since this write began drops the rest of the bytes.
    if (!open_ || clears_ != clears) return false;
    if (size_ == capacity) {
      // In slices, so that a writer whose pipeline stops is not left behind.
      room_.wait_for(lock, std::chrono::milliseconds(50));
      if (keepWaiting && !keepWaiting()) return false;
      continue;
    }
    if (size_ == 0 && onWritten_) {
      // Told after the bytes are in: the reader may take them at once.
      const std::function<void()> tell = onWritten_;
      const qsizetype tail = head_ % capacity;
      const qsizetype n = std::min({size, capacity, capacity - tail});
      std::memcpy(buffer_.data() + tail, data, std::size_t(n));
      size_ += n;
      data += n;
      size -= n;
      lock.unlock();
      tell();
      lock.lock();
      continue;
    }
    // Example: capacity 8, head 6, size 1 gives tail 7 and n at most 1; the next pass wraps to 0.
    const qsizetype tail = (head_ + size_) % capacity;
    const qsizetype n = std::min({size, capacity - size_, capacity - tail});
    std::memcpy(buffer_.data() + tail, data, std::size_t(n));
    size_ += n;
    data += n;
    size -= n;
  }
  return true;
}

qsizetype SoundRing::Read(char* data, qsizetype max) {
  qsizetype done = 0;
  {
    std::lock_guard lock(lock_);
    const qsizetype capacity = qsizetype(buffer_.size());
    while (done < max && size_ > 0) {
      // A read stops at the end of the buffer, and the next pass continues from index 0.
      const qsizetype n = std::min({max - done, size_, capacity - head_});
      std::memcpy(data + done, buffer_.data() + head_, std::size_t(n));
      head_ = (head_ + n) % capacity;
      size_ -= n;
      done += n;
    }
  }
  consumed_ += done;
  room_.notify_all();
  return done;
}

qsizetype SoundRing::Available() const {
  std::lock_guard lock(lock_);
  return size_;
}

void SoundRing::Clear() {
  {
    std::lock_guard lock(lock_);
    head_ = size_ = 0;
    marks_.clear();
    written_ = 0;
    ++clears_;
  }
  consumed_ = 0;
  room_.notify_all();
}

void SoundRing::SetOpen(bool open) {
  {
    std::lock_guard lock(lock_);
    open_ = open;
    // Closing drops the queued bytes but keeps the marks and written_.
    if (!open) head_ = size_ = 0;
  }
  room_.notify_all();
}

void SoundRing::SetOnWritten(std::function<void()> proc) {
  std::lock_guard lock(lock_);
  onWritten_ = std::move(proc);
}

std::optional<std::int64_t> SoundRing::DueAt(qint64 index) const {
  std::lock_guard lock(lock_);
  const qint64 rate = bytesPerSecond_.load();
  if (marks_.empty() || rate <= 0) return std::nullopt;
  const Mark* mark = &marks_.front();
  for (const Mark& m : marks_)
    if (m.index <= index) mark = &m;
  // Example: mark at index 0 due 1000000, rate 192000 bytes a second, index 96000 gives 1000000 +
  // 5000000 = 6000000, half a second later in 100 ns units.
  return mark->due + (index - mark->index) * 10000000 / rate;
}

void SoundRing::ShiftDue(std::int64_t delta) {
  std::lock_guard lock(lock_);
  // Only the due times move; the bytes and their indexes stay.
  for (Mark& m : marks_) m.due += delta;
}

bool SoundRing::IsOpen() const {
  std::lock_guard lock(lock_);
  return open_;
}

}  // namespace tavrin::preview
