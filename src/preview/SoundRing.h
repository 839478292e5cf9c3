#pragma once
// The bytes of sound between the streaming thread, which writes them, and
// the sound device, which pulls them: a bounded queue whose writer waits
// while it is full. Closed (no device), it takes everything at once and
// keeps nothing.
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace tavrin::preview {

class SoundRing {
 public:
  explicit SoundRing(qsizetype capacity);

  // Waits for room while `keepWaiting` says so; false when the bytes were
  // dropped (a clear, a close, or `keepWaiting` gave up).
  // `due`: the clock time at which the first of these bytes is to be heard.
  bool Write(const char* data, qsizetype size, std::int64_t due, const std::function<bool()>& keepWaiting);
  qsizetype Read(char* data, qsizetype max);
  qsizetype Available() const;
  // Drops what is queued and releases a waiting writer.
  void Clear();
  void SetOpen(bool open);
  // Called on the writer's thread when bytes came into an empty queue.
  void SetOnWritten(std::function<void()> proc);
  bool IsOpen() const;
  // Bytes read by the device since the last clear.
  qint64 Consumed() const { return consumed_.load(); }
  void SetBytesPerSecond(qint64 rate) { bytesPerSecond_ = rate; }
  // The clock time at which the byte `index` (counted since the last clear)
  // is due; none before the first write.
  std::optional<std::int64_t> DueAt(qint64 index) const;
  // The queued bytes are due `delta` later (the pipeline ran again after a
  // pause, on a new start time).
  void ShiftDue(std::int64_t delta);

 private:
  mutable std::mutex lock_;
  std::condition_variable room_;
  std::vector<char> buffer_;
  qsizetype head_ = 0;  // where the next read starts
  qsizetype size_ = 0;
  bool open_ = false;
  std::uint64_t clears_ = 0;
  std::function<void()> onWritten_;
  struct Mark {
    qint64 index;
    std::int64_t due;
  };
  std::deque<Mark> marks_;  // where each write started and when it is due
  qint64 written_ = 0;      // bytes since the last clear
  std::atomic<qint64> bytesPerSecond_{0};
  std::atomic<qint64> consumed_{0};
};

}  // namespace tavrin::preview
