/*
 * Reads the steady clock and converts its time since epoch into 100-ns ticks.
 */
#include "media/ReferenceClock.h"

#include <chrono>

namespace tavrin::media {

std::int64_t SystemClock::Now() const {
  using Units = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
  return std::chrono::duration_cast<Units>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace tavrin::media
