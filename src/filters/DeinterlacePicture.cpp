#include "filters/DeinterlacePicture.h"

#include <cstring>

namespace tavrin::filters {

namespace {

// Weights of red, green and blue in the comb score, and the score from which
// a pixel counts as combed: bright enough a stripe to see, not noise.
constexpr int kRedWeight = 3;
constexpr int kGreenWeight = 6;
constexpr int kBlueWeight = 1;
constexpr int kCombThreshold = 3001;

int CombScore(const std::uint8_t* above, const std::uint8_t* pixel, const std::uint8_t* below) {
  const auto term = [&](int channel) {
    return (int(above[channel]) - int(pixel[channel])) * (int(below[channel]) - int(pixel[channel]));
  };
  return kBlueWeight * term(0) + kGreenWeight * term(1) + kRedWeight * term(2);
}

}  // namespace

void DeinterlacePicture(const ConstPicture24& source, const Picture24& destination, const PictureMask& combMask,
                        const PictureMask& keptMask) {
  const int w = source.width;
  const int h = source.height;
  if (w <= 0 || h <= 0) return;
  const std::size_t rowBytes = std::size_t(w) * 3;
  for (int r = 0; r < h; ++r) std::memcpy(destination.Row(r), source.Row(r), rowBytes);

  // The last row has no row below it, so only odd rows before it are looked at.
  for (int r = 1; r < h - 1; r += 2) {
    const std::uint8_t* above = source.Row(r - 1);
    const std::uint8_t* row = source.Row(r);
    const std::uint8_t* below = source.Row(r + 1);
    std::uint8_t* comb = combMask.Row(r);
    for (int x = 0; x < w; ++x) comb[x] = CombScore(above + 3 * x, row + 3 * x, below + 3 * x) >= kCombThreshold;

    // A lone combed pixel is more likely detail than comb: it needs a combed
    // pixel beside it on the row.
    std::uint8_t* kept = keptMask.Row(r);
    for (int x = 0; x < w; ++x) {
      const bool left = x > 0 && comb[x - 1];
      const bool right = x + 1 < w && comb[x + 1];
      kept[x] = comb[x] && (left || right);
    }

    std::uint8_t* out = destination.Row(r);
    for (int x = 0; x < w; ++x) {
      if (!kept[x]) continue;
      for (int c = 0; c < 3; ++c) out[3 * x + c] = std::uint8_t((above[3 * x + c] + below[3 * x + c]) / 2);
    }
  }
}

}  // namespace tavrin::filters
