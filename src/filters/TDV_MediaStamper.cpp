/*
 * A pass-through pipeline stage that accepts any media type. It records the media start and stop
 * of each sample that carries them, and leaves the sample's data alone.
 */
#include "filters/TDV_MediaStamper.h"

#include "filters/FilterIdentity.h"

namespace tavrin::filters {

using namespace media;


TDV_MediaStamper::TDV_MediaStamper() : TransInPlaceFilter(false) {}

media::Guid TDV_MediaStamper::ClassId() const { return kMediaStamperIdentity.classId; }

HRESULT TDV_MediaStamper::CheckInputType(const media::MediaType&) { return S_OK; }

HRESULT TDV_MediaStamper::Transform(media::MediaSample& sample) {
  std::int64_t start = 0, stop = 0;
  // A sample without media times keeps the previous values.
  if (Succeeded(sample.GetMediaTime(&start, &stop))) {
    mediaStart_ = start;
    mediaStop_ = stop;
  }
  return S_OK;
}

}  // namespace tavrin::filters
