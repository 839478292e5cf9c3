#pragma once
// The clock a running pipeline paces its renderers by; without one a
// pipeline runs as fast as it can. Times are in 100-ns units.
#include <cstdint>

namespace tavrin::media {

class ReferenceClock {
 public:
  virtual ~ReferenceClock() = default;
  virtual std::int64_t Now() const = 0;
};

// The system's monotonic clock.
class SystemClock final : public ReferenceClock {
 public:
  std::int64_t Now() const override;
};

}  // namespace tavrin::media
