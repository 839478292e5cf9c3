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

  // The sound heard now was due at `due`: the clock is pulled toward it.
  void SyncSound(std::int64_t due);

 private:
  std::int64_t NowLocked() const;
  static std::int64_t System();
  mutable std::mutex lock_;
  std::int64_t anchor_ = 0;      // clock time at anchorSystem_
  std::int64_t anchorSystem_ = 0;
  mutable std::int64_t last_ = 0;
};

}  // namespace tavrin::preview
