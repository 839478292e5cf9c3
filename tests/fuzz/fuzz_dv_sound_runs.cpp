// The audio mode, run scanning and pairs of DV frames on arbitrary bytes.
// The input is cut into frames of one system (the last byte picks it; a
// short last frame is padded with empty-pack bytes), each given to the run
// scanner and to two DvSoundPairs, one at the first run's own rate and one
// resampling to 44.1 kHz. The runs must cover every frame, and a frame's
// pairs must hold what its mode says: the frame's own count, or the
// expected count of silence.
#include "FuzzCheck.h"

#include "dv/DvAudio.h"
#include "dv/DvFrame.h"
#include "dv/DvSoundRuns.h"
#include "dv/DvSystem.h"
#include "stages/DvSoundPairs.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using namespace tavrin;
using tavrin::media::DvSoundPairs;

std::array<std::uint8_t, 144000> gFrame;  // reused: no allocation per frame

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const DvSystem system = (data[size - 1] & 1) ? DvSystem::System625_50 : DvSystem::System525_60;
  const std::size_t frameSize = DvSystemFacts(system).frameSize;
  const std::span<std::uint8_t> frame = std::span(gFrame).first(frameSize);
  const auto frameAt = [&](std::size_t at) {
    const std::size_t copied = std::min(size - at, frameSize);
    std::copy_n(data + at, copied, frame.begin());
    std::fill(frame.begin() + std::ptrdiff_t(copied), frame.end(), kPackEmpty);
  };

  DvSoundRunScanner scanner;
  for (std::size_t at = 0; at < size; at += frameSize) {
    frameAt(at);
    scanner.Frame(frame);
  }
  const std::int64_t frames = scanner.Frames();
  const std::vector<DvSoundRun> runs = scanner.Finish();
  std::int64_t next = 0;
  for (const DvSoundRun& run : runs) {
    Check(run.firstFrame == next && run.frames > 0);
    next += run.frames;
  }
  Check(runs.empty() || next == frames);
  if (runs.empty()) return 0;

  DvSoundPairs own(runs.front().mode, system);
  DvSoundPairs resampled(runs.front().mode, system, 44100);
  std::int64_t index = 0;
  for (std::size_t at = 0; at < size; at += frameSize, ++index) {
    frameAt(at);
    const std::optional<DvAudioMode> mode = FrameAudioMode(frame);
    // Passing through from one frame to the next, nothing is held back.
    const bool passing = own.LastMode().rate == own.OutputRate();
    const DvAudioMode silence = own.LastMode();
    const int got = own.Frame(frame, index);
    if (passing && mode && mode->rate == own.OutputRate()) {
      Check(got == int(ReadDvAudioFormat(frame).samples));
    } else if (passing && !mode) {
      Check(got == int(DvExpectedSamples(system, silence, index)));
    }
    Check(resampled.Frame(frame, index) >= 0);
  }
  while (resampled.Flush() > 0) {
  }
  return 0;
}
