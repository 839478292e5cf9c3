#pragma once
// The deinterlacing stage of the re-encoding conversions: sits between the
// DV decoder and the DV encoder and takes the comb out of every decoded
// 24-bit picture, in the sample's own buffer.
//
// It tells its peers that it does not write into samples, which they may
// read as such; the base class is told the truth, so a read-only sample
// (one a tee also hands to another branch) is copied before it is changed.
#include "avi/AviStructs.h"
#include "filters/DeinterlacePicture.h"
#include "media/TransInPlaceFilter.h"

#include <vector>

namespace tavrin::filters {

class Tdv_deinter : public media::TransInPlaceFilter {
 public:
  Tdv_deinter();

  media::Guid ClassId() const override;
  bool HasInterface(const media::Guid& iid) const override;

  // Video in 24-bit RGB only, else VFW_E_TYPE_NOT_ACCEPTED.
  media::HRESULT CheckInputType(const media::MediaType& type) override;
  // Sizes the work pictures from the input's format block; S_FALSE, with
  // the previous sizes kept, when the input has none. A size no picture
  // has fails with E_INVALIDARG, one that cannot be held with E_OUTOFMEMORY.
  media::HRESULT StartStreaming() override;
  // E_FAIL when the sample is too short for the picture.
  media::HRESULT Transform(media::MediaSample& sample) override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The input's bitmap header, bit count set to 24.
  const avi::BitmapInfoHeader& BitmapHeader() const { return bitmap_; }

 protected:
  bool WritesIntoSamples() const override { return true; }

 private:
  int width_ = 0;
  int height_ = 0;
  avi::BitmapInfoHeader bitmap_;
  std::vector<std::uint8_t> input_;
  std::vector<std::uint8_t> combMask_;
  std::vector<std::uint8_t> keptMask_;
};

}  // namespace tavrin::filters
