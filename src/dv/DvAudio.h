#pragma once
#include "dv/DvSystem.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The sound of a DV frame: PCM taken out of and put into the audio DIF blocks
// (IEC 61834-2, SMPTE 314M), with the AAUX SOURCE and SOURCE CONTROL packs that
// describe it. Everything works in place on one frame and allocates nothing.
//
// Each DIF sequence has nine audio blocks (DvFrame.h). An audio block is the
// 3-byte block id, the 5-byte AAUX pack, then 72 bytes of samples. The frame
// splits into two halves of H sequences each (H = 5 in 525/60, 6 in 625/50):
//
//   16-bit linear   first half channel 1, second half channel 2; a sample is
//                   two bytes, most significant first; 36 per block, so a half
//                   holds 9 x H x 36 samples (1620 / 1944, the 48 kHz maximum)
//   12-bit          first half channels 1 and 2, second half channels 3 and 4
//   non-linear      (silent and marked "no information" when only two are
//                   recorded); one sample of each channel of a pair in three
//                   bytes:
//                     byte 0 = first channel bits 11..4
//                     byte 1 = second channel bits 11..4
//                     byte 2 = first channel bits 3..0 << 4 | second bits 3..0
//                   24 pairs per block, 9 x H x 24 per half (1080 / 1296, the
//                   32 kHz maximum)
//
// Samples are spread over the half so that a damaged stretch of tape costs
// scattered samples instead of a run. Sample n of a half (counted in time
// order from 0) lies in
//
//   DIF sequence   (n / 3 + 2 x (n mod 3)) mod H        of that half
//   audio block    3 x (n mod 3) + (n mod 9H) / 3H      0..8 in the sequence
//   byte           8 + (n / 9H) x (2 or 3)              in that block
//
// A sample of all zeros but the sign bit (0x8000, 12-bit 0x800) marks one the
// recorder could not read; it is decoded as silence (0), as ffmpeg does, so
// that a dropout does not become a full-scale click. The encoder never writes
// that code.
namespace tavrin {

struct DvAudioFormat {
  std::uint32_t sampleRate = 48000;  // 48000, 44100 or 32000
  std::uint32_t bits = 16;           // 16 (linear), or 12 (non-linear, 32000 only)
  std::uint32_t channels = 2;        // 2, or 4 with 12 bits
  // Sample clock locked to the video clock; then 48 kHz frames carry the
  // system's fixed pattern (DvLocked48kSamples). The encoder and
  // DvAudioFrameSamples take it at 48 kHz only, the one rate with a locked
  // pattern; the decoder reports the flag as the frame has it.
  bool locked = false;
  friend bool operator==(const DvAudioFormat&, const DvAudioFormat&) = default;
};

enum class DvAudioStatus : std::uint8_t {
  Ok,
  NotDvFrame,         // the buffer is neither a 525/60 nor a 625/50 frame
  NoAudio,            // no AAUX SOURCE pack in the audio blocks
  UnsupportedFormat,  // a rate, quantisation, channel count or lock DV does not carry
  BadSampleCount,     // the frame's count is outside the system's range for the rate
  BufferTooSmall,     // the caller's PCM buffer cannot take the frame's samples
};

struct DvAudioFrame {
  DvAudioStatus status = DvAudioStatus::Ok;
  DvAudioFormat format;
  std::uint32_t samples = 0;  // per channel
};

// The format and sample count of a frame's sound, from its AAUX SOURCE packs:
// the first one found gives rate, quantisation, count and lock; 12-bit frames
// have four channels when the second half's pack describes a pair (its audio
// mode is not 0xF, "no information").
DvAudioFrame ReadDvAudioFormat(std::span<const std::uint8_t> frame);

// Asks the processor for the frame's audio blocks, so that reading its
// sound a little later waits less on memory. Not a DV frame: nothing.
void PrefetchDvAudio(std::span<const std::uint8_t> frame);

// Decodes the frame's samples into `pcm`, interleaved (channel 1, 2[, 3, 4]
// for each instant). `pcm` needs samples x channels values; on any status
// but Ok nothing is written.
DvAudioFrame DecodeDvAudio(std::span<const std::uint8_t> frame, std::span<std::int16_t> pcm);

// Replaces the sound of a frame with `pcm` (interleaved, pcm.size() / channels
// samples per channel) and writes the AAUX SOURCE and SOURCE CONTROL packs of
// every sequence. Only the packs and sample bytes of the audio blocks change;
// unused sample bytes become 0. On any status but Ok the frame is unchanged.
DvAudioStatus EncodeDvAudio(std::span<std::uint8_t> frame, const DvAudioFormat& format,
                            std::span<const std::int16_t> pcm);

// Samples per channel in frame `frameIndex` (from 0) of a stream: the locked
// pattern, or for unlocked sound the running count floor((N + 1) x rate /
// frame rate) - floor(N x rate / frame rate). None for a format DV does not
// carry.
std::optional<std::uint32_t> DvAudioFrameSamples(DvSystem system, const DvAudioFormat& format,
                                                 std::uint64_t frameIndex);

// The most PCM values (samples x channels) one frame of any system and format
// can hold: the size of a buffer that takes every frame.
std::size_t DvAudioMaxValues();

// Where sample n of the first half lies (the header above has the formula);
// the same sample of the second half is H sequences further on.
struct DvAudioPosition {
  std::size_t sequence;  // DIF sequence, 0..H-1
  std::size_t block;     // audio block of the sequence, 0..8
  std::size_t byte;      // offset in that block
  friend bool operator==(const DvAudioPosition&, const DvAudioPosition&) = default;
};
DvAudioPosition DvAudioSamplePosition(DvSystem system, std::uint32_t bits, std::uint32_t sample);

// 12-bit non-linear samples (two's complement in bits 11..0; higher bits are
// ignored). Expanding gives the end of the code's step nearer to zero, and 0
// for the error code 0x800; compressing picks the code whose expansion is
// nearest to the sample, never 0x800.
std::int16_t DvAudioExpand12(std::uint16_t code);
std::uint16_t DvAudioCompress12(std::int16_t sample);

}  // namespace tavrin
