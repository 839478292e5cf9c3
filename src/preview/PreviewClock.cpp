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

void PreviewClock::MarkSound(std::int64_t played) {
  std::lock_guard lock(lock_);
  sound_ = true;
  soundClock_ = NowLocked();
  soundPlayed_ = played;
}

void PreviewClock::SyncSound(std::int64_t played) {
  std::lock_guard lock(lock_);
  if (!sound_) return;
  const std::int64_t now = NowLocked();
  const std::int64_t heard = soundClock_ + (played - soundPlayed_);
  // A quarter of the difference at a time: the device reports in chunks,
  // and pictures should not jump by a chunk each time.
  anchor_ = now + (heard - now) / 4;
  anchorSystem_ = System();
}

void PreviewClock::StopSound() {
  std::lock_guard lock(lock_);
  sound_ = false;
}

}  // namespace tavrin::preview
