#include "filters/TSceneDetectContenu.h"

#include "filters/FilterIdentity.h"
#include "filters/TDV_MediaStamper.h"

#include <algorithm>
#include <cstdlib>

namespace tavrin::filters {

using namespace media;

namespace {

// A sampled byte counts as changed above this difference: below it is
// noise of the DV compression.
constexpr int kByteChangeThreshold = 16;
// Share of the samples that must change for a cut, and how much more than
// each of the three pictures before (a pan or a fade changes many samples
// in every picture, a cut only in one).
constexpr double kCutShare = 0.3;
constexpr std::int32_t kCutOverHistory = 2;

}  // namespace

TSceneDetectContenu::TSceneDetectContenu() : TransInPlaceFilter(false) {}

Guid TSceneDetectContenu::ClassId() const { return kSceneDetectContenuIdentity.classId; }

HRESULT TSceneDetectContenu::CheckInputType(const MediaType& type) {
  return type.majorType == MEDIATYPE_Video && type.subtype == MEDIASUBTYPE_RGB24 ? S_OK : E_FAIL;
}

std::int32_t TSceneDetectContenu::LastFrame() const {
  // The frame number is the low 32 bits of the stamper's media time.
  const std::int64_t frame = Stamper ? Stamper->MediaStart() : std::max<std::int64_t>(picturesInRun_ - 1, 0);
  return std::int32_t(std::uint32_t(std::uint64_t(frame)));
}

HRESULT TSceneDetectContenu::Transform(MediaSample& sample) {
  const std::size_t length = std::size_t(std::uint32_t(sample.GetActualDataLength()));
  const std::size_t size = std::min(length / kSampleStep, kMaxSamples);
  const std::uint8_t* const pixels = sample.GetPointer();

  std::int32_t changed = 0;
  for (std::size_t i = 0; i * kSampleStep < length && i < kMaxSamples; ++i) {
    const std::uint8_t b = pixels[i * kSampleStep];
    if (std::abs(int(b) - int(prevSamples_[i])) > kByteChangeThreshold) ++changed;
    prevSamples_[i] = b;
  }

  const bool cut = double(changed) > double(size) * kCutShare && changed > kCutOverHistory * history_[0] &&
                   changed > kCutOverHistory * history_[1] && changed > kCutOverHistory * history_[2];
  ++picturesInRun_;
  if (cut && OnCut) OnCut(LastFrame());
  history_ = {changed, history_[0], history_[1]};
  return S_OK;
}

HRESULT TSceneDetectContenu::Stop() {
  if (OnCut) OnCut(LastFrame());
  if (OnContentEnd) OnContentEnd();
  picturesInRun_ = 0;
  return TransInPlaceFilter::Stop();
}

}  // namespace tavrin::filters
