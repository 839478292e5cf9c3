// The track-header search of the QuickTime box walker on arbitrary bytes:
// the first four bytes choose the track id, the rest is the moov payload.
// Whatever it finds must lie inside the payload.
#include "exports/MovBoxes.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint32_t id = std::uint32_t(data[0]) << 24 | std::uint32_t(data[1]) << 16 | std::uint32_t(data[2]) << 8 | data[3];
  const std::span<const std::uint8_t> moov(data + 4, size - 4);
  if (const auto at = tavrin::exports::TrackEnabledByte(moov, id)) {
    if (*at >= moov.size()) __builtin_trap();
  }
  return 0;
}
