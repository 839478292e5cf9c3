#pragma once
#include <cstdint>
#include <optional>
#include <span>

// Reading and writing the metadata a DV frame carries in its packs: tape
// timecode, recording date and time, audio format and display aspect. All work
// in place on one frame held in memory (DvFrame.h has the layout), search every
// whole DIF sequence of the buffer, keep no state and allocate nothing.
//
// Dates, times and timecodes are BCD: the units digit in bits 3..0, the tens
// digit in a field of one to four bits above it; the other bits of those bytes
// are flags that are neither read nor changed.
namespace tavrin {

struct TTimecodeFields {
  std::uint8_t Hours = 0;
  std::uint8_t Minutes = 0;
  std::uint8_t Seconds = 0;
  std::uint8_t Frames = 0;
  friend bool operator==(const TTimecodeFields&, const TTimecodeFields&) = default;
};

// Values are decoded without a range check: a damaged pack may give month 25
// or hour 45, and callers check the calendar themselves.
struct TDatecodeFields {
  std::int32_t Year = 0;  // four digits
  std::uint8_t Month = 0;
  std::uint8_t Day = 0;
  std::uint8_t Hour = 0;
  std::uint8_t Minute = 0;
  std::uint8_t Second = 0;
  friend bool operator==(const TDatecodeFields&, const TDatecodeFields&) = default;
};

// 0 in a field means the pack holds a code this program does not know.
struct TDvAudioInfo {
  std::uint32_t SampleRate = 0;  // Hz
  std::uint32_t Bits = 0;        // quantisation
  std::uint32_t Channels = 0;
  friend bool operator==(const TDvAudioInfo&, const TDvAudioInfo&) = default;
};

// TITLE TIME CODE pack (0x13).
std::optional<TTimecodeFields> ReadTimecode(std::span<const std::uint8_t> frame);

// REC DATE (0x62) and REC TIME (0x63) packs, wherever they are found first.
// When either is missing, the VAUX pair at frame bytes 458/463 is read instead
// as long as its ids are the right ones or were blanked to 0x00. Two-digit
// years 90..99 are 1990..1999, all others 2000 onwards.
std::optional<TDatecodeFields> ReadDatecode(std::span<const std::uint8_t> frame);

// AAUX SOURCE pack (0x50) of the audio blocks.
std::optional<TDvAudioInfo> ReadAudioInfo(std::span<const std::uint8_t> frame);

// AAUX SOURCE CONTROL pack (0x51): true when the frame is the first of a
// recording (the REC ST bit, PC2 bit 7, is active low). Camcorders set it on
// the frames where recording was started; none without the pack.
std::optional<bool> ReadRecordingStart(std::span<const std::uint8_t> frame);

// VAUX SOURCE CONTROL pack (0x61): true when the picture is 16:9.
std::optional<bool> ReadWideScreen(std::span<const std::uint8_t> frame);

// Rewrites the aspect of every VAUX SOURCE CONTROL pack of the frame; a frame
// without one is left as it is.
void SetWideScreen(std::span<std::uint8_t> frame, bool wide);

// Writes the date and time into every REC DATE / REC TIME pack of the frame
// and turns the empty subcode packs into alternating date and time packs.
// The year is stored as two digits. A tens digit too large for its field
// leaves the old tens bits in place.
void WriteDatecode(std::span<std::uint8_t> frame, const TDatecodeFields& fields);

// Writes the timecode into every TITLE TIME CODE pack of the subcode and
// turns the empty subcode packs of sync blocks 0 and 3 of each block into
// timecode packs, so that WriteDatecode afterwards fills the slots between
// them with date and time packs as camcorders lay them out. The flag bits
// above the tens fields are kept.
void WriteTimecode(std::span<std::uint8_t> frame, const TTimecodeFields& fields);

}  // namespace tavrin
