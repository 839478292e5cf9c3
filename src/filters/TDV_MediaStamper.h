#pragma once
// Remembers the media times of the last sample that passed, so that a stage
// further down the same pipeline can tell which frame it is looking at: for
// samples from the AVI splitter the media start is the frame number. The
// times stay from the previous run until the next run's first sample.
#include "media/TransInPlaceFilter.h"

#include <cstdint>

namespace tavrin::filters {

class TDV_MediaStamper final : public media::TransInPlaceFilter {
 public:
  TDV_MediaStamper();

  // Written and read on the streaming thread.
  std::int64_t MediaStart() const { return mediaStart_; }
  std::int64_t MediaStop() const { return mediaStop_; }

  // Every type passes.
  media::HRESULT CheckInputType(const media::MediaType& type) override;
  // Takes the sample's media times when it has them; the sample is unchanged.
  media::HRESULT Transform(media::MediaSample& sample) override;

  media::Guid ClassId() const override;

 private:
  std::int64_t mediaStart_ = 0;
  std::int64_t mediaStop_ = 0;
};

}  // namespace tavrin::filters
