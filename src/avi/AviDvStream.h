#pragma once
// Whether a stream of an AVI file carries DV, decided the same way by the
// file record and by the splitter: from its frames (IsDvFrame), whatever codec
// its header names, so that a file is DV everywhere or nowhere.
#include "avi/AviReader.h"
#include "dv/DvSystem.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavrin {

// Samples looked at before a stream counts as having no DV frame: a capture
// may start with a few dropped (empty) or damaged frames.
inline constexpr std::int64_t kDvFramesLooked = 25;

struct AviDvStream {
  bool isDv = false;
  std::optional<DvSystem> system;        // of the first DV frame found
  std::vector<std::uint8_t> firstFrame;  // that frame; empty when none was found
};

// An "iavs" stream is DV by its type. A "vids" stream is DV when one of its
// first kDvFramesLooked samples is a DV frame; when none of them that can be
// read even has a DV frame's size (an empty stream, dropped frames only), its
// header decides:
// DV when it names "dvsd" in any letter case. Other streams are never DV.
// Only samples of a DV frame's size are read. Throws IoError when the file
// cannot be read.
AviDvStream FindDvStream(AviReader& reader, int stream);

}  // namespace tavrin
