#pragma once
// An event that wakes exactly one wait per signal: a signal given while
// nobody waits stays set until the next wait takes it.
#include <condition_variable>
#include <mutex>

namespace tavrin::commands {

class AutoResetEvent {
 public:
  void Signal() {
    {
      const std::lock_guard lock(mutex_);
      set_ = true;
    }
    changed_.notify_one();
  }
  // True when signalled within `milliseconds` (a negative wait is endless).
  bool Wait(int milliseconds) {
    std::unique_lock lock(mutex_);
    const auto isSet = [this] { return set_; };
    if (milliseconds < 0) {
      changed_.wait(lock, isSet);
    } else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), isSet)) {
      return false;
    }
    set_ = false;
    return true;
  }
  void Reset() {
    const std::lock_guard lock(mutex_);
    set_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

}  // namespace tavrin::commands
