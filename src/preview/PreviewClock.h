#pragma once
// The clock the preview's renderers are paced by: the system's monotonic
// clock, pulled toward the sound device's own pace while sound plays, so
// that pictures follow what is heard. It never goes backwards.
#include "media/ReferenceClock.h"

#include <mutex>

namespace tavrin::preview {

class PreviewClock final : public media::ReferenceClock {
 public:
  PreviewClock();
  std::int64_t Now() const override;

  // Sound starts or resumes here: `played` (100 ns) is what the device had
  // played so far.
  void MarkSound(std::int64_t played);
  // The device has played `played` (100 ns, counted like MarkSound's).
  void SyncSound(std::int64_t played);
  void StopSound();

 private:
  std::int64_t NowLocked() const;
  static std::int64_t System();
  mutable std::mutex lock_;
  std::int64_t anchor_ = 0;      // clock time at anchorSystem_
  std::int64_t anchorSystem_ = 0;
  mutable std::int64_t last_ = 0;
  bool sound_ = false;
  std::int64_t soundClock_ = 0;  // clock time when the device had played soundPlayed_
  std::int64_t soundPlayed_ = 0;
};

}  // namespace tavrin::preview
