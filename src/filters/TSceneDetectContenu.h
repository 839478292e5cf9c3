#pragma once
// Finds cuts from the pictures themselves, for videos whose recording date
// cannot tell scenes apart. Watches decoded 24-bit pictures without changing
// them, compares a fixed sparse sample of their bytes with the previous
// picture's, and reports a cut when far more samples changed than in each of
// the three pictures before. Frame numbers come from the media stamper
// placed before the decoder in the same pipeline.
//
// The sampled bytes and the history are kept from one run to the next: the
// first pictures of a run are compared with the end of the previous one.
#include "media/TransInPlaceFilter.h"

#include <array>
#include <cstdint>
#include <functional>

namespace tavrin::filters {

class TDV_MediaStamper;

class TSceneDetectContenu : public media::TransInPlaceFilter {
 public:
  // Every 397th byte is sampled, at most this many; 397 is not a multiple of
  // 3, so the samples fall on each colour in turn and scatter over the rows.
  static constexpr std::size_t kSampleStep = 397;
  static constexpr std::size_t kMaxSamples = 10000;

  using CutProc = std::function<void(std::int32_t frame)>;
  using EndProc = std::function<void()>;

  TSceneDetectContenu();

  media::Guid ClassId() const override;

  // Video in 24-bit RGB only, else E_FAIL.
  media::HRESULT CheckInputType(const media::MediaType& type) override;
  media::HRESULT Transform(media::MediaSample& sample) override;
  // Reports the stamper's last frame through OnCut, then OnContentEnd, then
  // stops.
  media::HRESULT Stop() override;

  // Set by the owner between runs. Without a stamper, frames are numbered
  // by the pictures of the run, from 0.
  const TDV_MediaStamper* Stamper = nullptr;
  CutProc OnCut;
  EndProc OnContentEnd;

  // The changed-sample counts of the last three pictures, newest first.
  const std::array<std::int32_t, 3>& ChangeHistory() const { return history_; }

 private:
  // The frame of the picture seen last.
  std::int32_t LastFrame() const;

  std::array<std::uint8_t, kMaxSamples> prevSamples_{};
  std::array<std::int32_t, 3> history_{};
  std::int64_t picturesInRun_ = 0;
};

}  // namespace tavrin::filters
