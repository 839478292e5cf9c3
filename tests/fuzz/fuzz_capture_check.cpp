// The capture check on arbitrary bytes: the input is cut into pieces, each
// laid at the start of a DV frame of empty-pack bytes (the first byte picks
// the system), and the frames go through the pack reader and the checker in
// turn. The findings must come out ordered by frame, inside the stream, with
// counts that fit it.
#include "FuzzCheck.h"

#include "dv/DvFrame.h"
#include "dv/DvSystem.h"
#include "qc/CaptureCheck.h"
#include "qc/FrameFacts.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

using namespace tavrin;

std::array<std::uint8_t, 144000> gFrame;  // reused: no allocation per frame

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const DvSystem system = (data[0] & 1) ? DvSystem::System625_50 : DvSystem::System525_60;
  const std::size_t frameSize = DvSystemFacts(system).frameSize;
  // Pieces of at least the three header blocks' size, so that a seed of a
  // few frames' packs makes a few frames.
  const std::size_t piece = std::max<std::size_t>(data[0] >> 1, 1) * 16;
  qc::CaptureChecker checker;
  qc::DvFrameFacts facts;
  std::int64_t frames = 0;
  for (std::size_t at = 1; at < size; at += piece) {
    const std::size_t n = std::min({piece, size - at, frameSize});
    std::fill(gFrame.begin(), gFrame.begin() + std::ptrdiff_t(frameSize), kPackEmpty);
    std::copy_n(data + at, n, gFrame.begin());
    Check(qc::ReadFrameFacts(std::span(gFrame).first(frameSize), facts));
    if (facts.dateSeconds) Check(qc::DateSeconds(qc::DateFromSeconds(*facts.dateSeconds)) == facts.dateSeconds);
    checker.Add(facts);
    ++frames;
  }
  checker.Finish();
  Check(checker.Frames() == frames);
  std::int64_t last = 0;
  for (const qc::CaptureEvent& e : checker.Events()) {
    Check(e.frame >= last && e.frame < frames);
    Check(e.count >= 0 && e.frame + e.count <= frames + 30);
    last = e.frame;
  }
  return 0;
}
