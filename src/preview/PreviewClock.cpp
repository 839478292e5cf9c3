#include "preview/PreviewClock.h"

#include <algorithm>
#include <chrono>

namespace tavrin::preview {

std::int64_t PreviewClock::System() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100;
}

PreviewClock::PreviewClock() : anchorSystem_(System()) {}

std::int64_t PreviewClock::NowLocked() const {
  const std::int64_t t = std::max(anchor_ + (System() - anchorSystem_), last_);
  last_ = t;
  return t;
}

std::int64_t PreviewClock::Now() const {
  std::lock_guard lock(lock_);
  return NowLocked();
}

void PreviewClock::SyncSound(std::int64_t due) {
  std::lock_guard lock(lock_);
  const std::int64_t now = NowLocked();
  // A quarter of the difference at a time: the device reports in chunks,
  // and pictures should not jump by a chunk each time.
  anchor_ = now + (due - now) / 4;
  anchorSystem_ = System();
}

}  // namespace tavrin::preview
