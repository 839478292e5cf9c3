#pragma once
// Shared by the DV audio tests: readable failure messages for the audio
// types, and the test sound.
#include "dv/DvAudio.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace tavrin {

inline void PrintTo(DvAudioStatus s, std::ostream* os) {
  switch (s) {
    case DvAudioStatus::Ok: *os << "Ok"; return;
    case DvAudioStatus::NotDvFrame: *os << "NotDvFrame"; return;
    case DvAudioStatus::NoAudio: *os << "NoAudio"; return;
    case DvAudioStatus::UnsupportedFormat: *os << "UnsupportedFormat"; return;
    case DvAudioStatus::BadSampleCount: *os << "BadSampleCount"; return;
    case DvAudioStatus::BufferTooSmall: *os << "BufferTooSmall"; return;
  }
  *os << "status " << int(s);
}
inline void PrintTo(const DvAudioFormat& f, std::ostream* os) {
  *os << f.sampleRate << " Hz " << f.bits << " bits " << f.channels << " ch" << (f.locked ? " locked" : "");
}
inline void PrintTo(const DvAudioPosition& p, std::ostream* os) {
  *os << "sequence " << p.sequence << " block " << p.block << " byte " << p.byte;
}

namespace test {

// A sawtooth through the whole 16-bit range with its own step and phase per
// channel, so that a swapped channel, a misplaced sample or a wrong byte order
// shows at once. -32768 (the DV error code) never occurs.
inline std::int16_t PatternSample(std::uint64_t instant, std::uint32_t channel) {
  const std::uint64_t step = 97 + 60 * std::uint64_t(channel);
  return std::int16_t(std::int64_t((instant * step + channel * 12345) % 65535) - 32767);
}

// `samples` instants from `firstInstant` on, interleaved over `channels`.
inline std::vector<std::int16_t> Pattern(std::uint64_t firstInstant, std::size_t samples, std::uint32_t channels) {
  std::vector<std::int16_t> pcm(samples * channels);
  for (std::size_t n = 0; n < samples; ++n)
    for (std::uint32_t c = 0; c < channels; ++c) pcm[n * channels + c] = PatternSample(firstInstant + n, c);
  return pcm;
}

}  // namespace test
}  // namespace tavrin
