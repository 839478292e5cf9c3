// DV audio decoding on arbitrary bytes. The input is decoded as it is (any
// size), then laid into a 120000- or 144000-byte frame (truncated, or padded
// with empty-pack bytes; the last input byte picks the system) and decoded
// again. Whatever decodes is encoded back with the format found and must
// decode to the same samples: decoded values are exact 16-bit samples or
// 12-bit levels, which survive another trip unchanged.
#include "FuzzCheck.h"

#include "dv/DvAudio.h"
#include "dv/DvFrame.h"
#include "dv/DvSystem.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using namespace tavrin;

std::array<std::uint8_t, 144000> gFrame;  // reused: no allocation per input

std::span<std::int16_t> Buffer(int which) {
  static std::vector<std::int16_t> buffers[2] = {std::vector<std::int16_t>(DvAudioMaxValues()),
                                                 std::vector<std::int16_t>(DvAudioMaxValues())};
  return buffers[which];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DvAudioFrame raw = DecodeDvAudio({data, size}, Buffer(0));
  Check(raw.status == ReadDvAudioFormat({data, size}).status);

  const DvSystem system = (size > 0 && (data[size - 1] & 1)) ? DvSystem::System625_50 : DvSystem::System525_60;
  const std::span<std::uint8_t> frame = std::span(gFrame).first(DvSystemFacts(system).frameSize);
  const std::size_t copied = std::min(size, frame.size());
  std::copy_n(data, copied, frame.begin());
  std::fill(frame.begin() + std::ptrdiff_t(copied), frame.end(), kPackEmpty);

  const DvAudioFrame first = DecodeDvAudio(frame, Buffer(0));
  if (first.status != DvAudioStatus::Ok) return 0;
  const auto range = DvAudioSamples(system, first.format.sampleRate);
  Check(range && first.samples >= range->min && first.samples <= range->max);
  const std::size_t values = std::size_t(first.samples) * first.format.channels;
  Check(values <= Buffer(0).size());

  // Locked sound at a rate other than 48 kHz decodes but is not written.
  const DvAudioStatus encoded = EncodeDvAudio(frame, first.format, Buffer(0).first(values));
  Check(encoded == DvAudioStatus::Ok || (first.format.locked && first.format.sampleRate != kDvSampleRates[0]));
  if (encoded != DvAudioStatus::Ok) return 0;

  const DvAudioFrame second = DecodeDvAudio(frame, Buffer(1));
  Check(second.status == DvAudioStatus::Ok && second.format == first.format && second.samples == first.samples);
  Check(std::equal(Buffer(0).begin(), Buffer(0).begin() + std::ptrdiff_t(values), Buffer(1).begin()));
  return 0;
}
