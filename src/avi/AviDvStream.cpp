/*
 * Decides whether one AVI stream carries DV by reading up to kDvFramesLooked samples and testing
 * each readable one of a DV frame's size with DvFrameSystem. The first frame that passes is
 * returned along with its system. Only when no readable sample has a DV frame's size does the
 * stream's type or its header codec decide.
 */
#include "avi/AviDvStream.h"

#include "avi/AviStructs.h"
#include "dv/DvFrame.h"

#include <algorithm>

namespace tavrin {
namespace {

bool NamesDvsd(FourCC code) {
  return (code | 0x20202020u) == avi::kDvsd;  // lowers letters only: "dvsd" has no digit
}

}  // namespace

AviDvStream FindDvStream(AviReader& reader, int stream) {
  AviDvStream found;
  if (stream < 0 || std::size_t(stream) >= reader.Streams().size()) return found;
  const AviStreamInfo& info = reader.Streams()[std::size_t(stream)];
  const bool interleaved = info.Type() == avi::kIavs;
  if (!interleaved && info.Type() != avi::kVids) return found;

  const auto samples = reader.Samples(stream);
  const std::size_t looked = std::size_t(std::min<std::int64_t>(std::int64_t(samples.size()), kDvFramesLooked));
  bool dvSized = false;
  for (std::size_t i = 0; i < looked; ++i) {
    if (!DvSystemForFrameSize(samples[i].size)) continue;
    found.firstFrame.resize(samples[i].size);
    // A sample the file does not hold (cut short) tells nothing.
    if (reader.ReadSample(stream, std::int64_t(i), found.firstFrame).error) continue;
    dvSized = true;
    // A sample of the right size that is not DV still sets dvSized, which stops the header from
    // deciding.
    if ((found.system = DvFrameSystem(found.firstFrame))) {
      found.isDv = true;
      return found;
    }
  }
  found.firstFrame.clear();
  found.isDv = interleaved || (!dvSized && (NamesDvsd(info.header.handler) ||
                                            (info.bitmapInfo && NamesDvsd(info.bitmapInfo->compression))));
  return found;
}

}  // namespace tavrin
