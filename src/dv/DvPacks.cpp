#include "dv/DvPacks.h"

#include "dv/DvFrame.h"
#include "dv/DvSystem.h"

namespace tavrin {
namespace {

using MutablePack = std::span<std::uint8_t, kDvPackSize>;

// One BCD value of a pack: the byte (1..4 for PC1..PC4) and the width of its
// tens field, which starts at bit 4 right above the units digit.
struct BcdField {
  std::size_t byte;
  unsigned tensBits;
};

// TITLE TIME CODE: PC1 frames, PC2 seconds, PC3 minutes, PC4 hours. The bits
// above the tens fields are the colour-frame, drop-frame and binary-group
// flags.
constexpr BcdField kTimecodeFrames{1, 2};
constexpr BcdField kTimecodeSeconds{2, 3};
constexpr BcdField kTimecodeMinutes{3, 3};
constexpr BcdField kTimecodeHours{4, 2};

// REC TIME: PC1 holds frames and is left alone; seconds, minutes and hours
// follow with the same widths as the timecode.
constexpr BcdField kTimeSecond{2, 3};
constexpr BcdField kTimeMinute{3, 3};
constexpr BcdField kTimeHour{4, 2};

// REC DATE: PC1 is the time zone (never read or written), PC2 the day
// (bits 7..6 reserved), PC3 the month (bits 7..5 the week day, which is not
// kept up to date when writing), PC4 the year's last two digits.
constexpr BcdField kDateDay{2, 2};
constexpr BcdField kDateMonth{3, 1};
constexpr BcdField kDateYear{4, 4};

// Two-digit years from this one on are read as 19xx: camcorders with a REC
// DATE pack appeared in the 1990s, so earlier years cannot occur.
constexpr unsigned kFirstYearOf1900s = 90;

// When a frame has no REC DATE / REC TIME pair anywhere, the main-area pair of
// the first sequence is tried: VAUX packs 11 and 12 of block 5, at
// 5 x 80 + 3 + 11 x 5 = 458 and 463 from the start of the frame.
constexpr std::size_t kFallbackDateOffset = 5 * kDifBlockSize + 3 + 11 * kDvPackSize;
constexpr std::size_t kFallbackTimeOffset = kFallbackDateOffset + kDvPackSize;
static_assert(kFallbackDateOffset == 458 && kFallbackTimeOffset == 463);
// Some editors blank the ids of that pair to zero and leave the values.
constexpr std::uint8_t kBlankedPackId = 0x00;

// Byte 12 of each sequence lies in the reserved area of the header block; it
// is all ones in standard data. It picks which 16:9 code is written.
constexpr std::size_t kAspectSelectorOffset = 12;
constexpr std::uint8_t kDispMask = 0x07;  // VAUX SOURCE CONTROL PC2 bits 2..0
constexpr std::uint8_t kDisp4x3 = 0;
constexpr std::uint8_t kDisp16x9 = 2;
constexpr std::uint8_t kDisp16x9Full = 7;

std::uint8_t ReadBcd(DvPack pack, BcdField field) {
  const unsigned tensMask = (1u << field.tensBits) - 1;
  const unsigned tens = (pack[field.byte] >> 4) & tensMask;
  return std::uint8_t(tens * 10 + (pack[field.byte] & 0x0F));
}

// Writes `value` (0..255) leaving every bit outside the field as it was. The
// units digit always fits; a tens digit wider than its field keeps the old
// tens bits.
void WriteBcd(MutablePack pack, BcdField field, unsigned value) {
  const unsigned tensMask = (1u << field.tensBits) - 1;
  const unsigned tens = value / 10;
  unsigned byte = (pack[field.byte] & 0xF0u) | (value % 10);
  if (tens <= tensMask) byte = (byte & ~(tensMask << 4)) | (tens << 4);
  pack[field.byte] = std::uint8_t(byte);
}

void WriteDate(MutablePack pack, const TDatecodeFields& fields) {
  // The year is kept as its last two digits, also for years before 0.
  const auto twoDigitYear = unsigned((fields.Year % 100 + 100) % 100);
  WriteBcd(pack, kDateDay, fields.Day);
  WriteBcd(pack, kDateMonth, fields.Month);
  WriteBcd(pack, kDateYear, twoDigitYear);
}

void WriteTime(MutablePack pack, const TDatecodeFields& fields) {
  WriteBcd(pack, kTimeSecond, fields.Second);
  WriteBcd(pack, kTimeMinute, fields.Minute);
  WriteBcd(pack, kTimeHour, fields.Hour);
}

MutablePack PackAt(std::span<std::uint8_t> sequence, std::size_t offset) {
  return sequence.subspan(offset).first<kDvPackSize>();
}

}  // namespace

std::optional<TTimecodeFields> ReadTimecode(std::span<const std::uint8_t> frame) {
  const auto pack = FindDvPack(frame, kPackTitleTimecode);
  if (!pack) return std::nullopt;
  return TTimecodeFields{ReadBcd(*pack, kTimecodeHours), ReadBcd(*pack, kTimecodeMinutes),
                         ReadBcd(*pack, kTimecodeSeconds), ReadBcd(*pack, kTimecodeFrames)};
}

std::optional<TDatecodeFields> ReadDatecode(std::span<const std::uint8_t> frame) {
  auto time = FindDvPack(frame, kPackRecTime);
  auto date = time ? FindDvPack(frame, kPackRecDate) : std::nullopt;
  if (!time || !date) {
    if (DifSequenceCount(frame) == 0) return std::nullopt;
    const std::uint8_t dateId = frame[kFallbackDateOffset];
    const std::uint8_t timeId = frame[kFallbackTimeOffset];
    if ((dateId != kPackRecDate && dateId != kBlankedPackId) || (timeId != kPackRecTime && timeId != kBlankedPackId))
      return std::nullopt;
    date = frame.subspan(kFallbackDateOffset).first<kDvPackSize>();
    time = frame.subspan(kFallbackTimeOffset).first<kDvPackSize>();
  }
  const unsigned twoDigitYear = ReadBcd(*date, kDateYear);
  TDatecodeFields fields;
  fields.Year = std::int32_t(twoDigitYear) + (twoDigitYear >= kFirstYearOf1900s && twoDigitYear <= 99 ? 1900 : 2000);
  fields.Month = ReadBcd(*date, kDateMonth);
  fields.Day = ReadBcd(*date, kDateDay);
  fields.Hour = ReadBcd(*time, kTimeHour);
  fields.Minute = ReadBcd(*time, kTimeMinute);
  fields.Second = ReadBcd(*time, kTimeSecond);
  return fields;
}

std::optional<TDvAudioInfo> ReadAudioInfo(std::span<const std::uint8_t> frame) {
  const auto block = FindAudioAuxBlock(frame, kPackAauxSource);
  if (!block) return std::nullopt;
  const auto pack = block->subspan<kAauxPackOffset, kDvPackSize>();
  // PC4: bits 5..3 the SMP (sampling rate) code, bits 2..0 the QU
  // (quantisation) code: 0 = 16-bit linear, 1 = 12-bit non-linear.
  const unsigned rateCode = (pack[4] >> 3) & 0x07;
  const unsigned quantCode = pack[4] & 0x07;
  // PC2: bits 3..0 the audio mode, which must be 0 for the channel layout
  // below; bit 5 set means one channel instead of a pair, bit 4 set means two
  // of those per frame instead of one.
  const std::uint8_t pc2 = pack[2];

  TDvAudioInfo info;
  info.SampleRate = rateCode < kDvSampleRates.size() ? kDvSampleRates[rateCode] : 0;
  info.Bits = quantCode == 0 ? 16 : quantCode == 1 ? 12 : 0;
  info.Channels = (pc2 & 0x0F) != 0 ? 0 : ((pc2 & 0x20) ? 1u : 2u) * ((pc2 & 0x10) ? 2u : 1u);
  return info;
}

std::optional<bool> ReadRecordingStart(std::span<const std::uint8_t> frame) {
  constexpr std::uint8_t kRecStartBit = 0x80;
  const auto block = FindAudioAuxBlock(frame, kPackAauxSourceControl);
  if (!block) return std::nullopt;
  return ((*block)[kAauxPackOffset + 2] & kRecStartBit) == 0;
}

std::optional<bool> ReadWideScreen(std::span<const std::uint8_t> frame) {
  const auto pack = FindDvPack(frame, kPackVauxSourceControl);
  if (!pack) return std::nullopt;
  const std::uint8_t disp = (*pack)[2] & kDispMask;
  return disp == kDisp16x9 || disp == kDisp16x9Full;
}

void SetWideScreen(std::span<std::uint8_t> frame, bool wide) {
  const std::size_t sequences = DifSequenceCount(frame);
  for (std::size_t s = 0; s < sequences; ++s) {
    const auto sequence = frame.subspan(s * kDifSequenceSize, kDifSequenceSize);
    const bool selector = (sequence[kAspectSelectorOffset] & 0x07) != 0;
    const std::uint8_t disp = !wide ? kDisp4x3 : selector ? kDisp16x9 : kDisp16x9Full;
    for (const std::uint16_t offset : kDvPackOffsets) {
      if (sequence[offset] != kPackVauxSourceControl) continue;
      std::uint8_t& pc2 = sequence[offset + 2];
      pc2 = std::uint8_t((pc2 & ~kDispMask) | disp);
    }
  }
}

void WriteDatecode(std::span<std::uint8_t> frame, const TDatecodeFields& fields) {
  const std::size_t sequences = DifSequenceCount(frame);
  for (std::size_t s = 0; s < sequences; ++s) {
    const auto sequence = frame.subspan(s * kDifSequenceSize, kDifSequenceSize);

    // Subcode: existing date and time packs are rewritten, and empty slots are
    // filled so that date and time packs alternate, starting with a date.
    bool dateNext = true;
    for (std::size_t i = 0; i < kSubcodePacksPerSequence; ++i) {
      const MutablePack pack = PackAt(sequence, kDvPackOffsets[i]);
      std::uint8_t id = pack[0];
      if (id == kPackEmpty) id = dateNext ? kPackRecDate : kPackRecTime;
      if (id == kPackRecDate) {
        pack[0] = id;
        WriteDate(pack, fields);
        dateNext = false;
      } else if (id == kPackRecTime) {
        pack[0] = id;
        WriteTime(pack, fields);
        dateNext = true;
      }
    }

    // VAUX: only packs that already are date or time packs change.
    for (std::size_t i = kSubcodePacksPerSequence; i < kDvPackOffsets.size(); ++i) {
      const MutablePack pack = PackAt(sequence, kDvPackOffsets[i]);
      if (pack[0] == kPackRecDate) WriteDate(pack, fields);
      else if (pack[0] == kPackRecTime) WriteTime(pack, fields);
    }
  }
}

void WriteTimecode(std::span<std::uint8_t> frame, const TTimecodeFields& fields) {
  // Every third subcode slot (sync blocks 0 and 3 of both subcode blocks).
  constexpr std::size_t kTimecodeSlotStep = 3;
  const std::size_t sequences = DifSequenceCount(frame);
  for (std::size_t s = 0; s < sequences; ++s) {
    const auto sequence = frame.subspan(s * kDifSequenceSize, kDifSequenceSize);
    for (std::size_t i = 0; i < kSubcodePacksPerSequence; ++i) {
      const MutablePack pack = PackAt(sequence, kDvPackOffsets[i]);
      const bool fill = pack[0] == kPackEmpty && i % kTimecodeSlotStep == 0;
      if (pack[0] != kPackTitleTimecode && !fill) continue;
      pack[0] = kPackTitleTimecode;
      WriteBcd(pack, kTimecodeFrames, fields.Frames);
      WriteBcd(pack, kTimecodeSeconds, fields.Seconds);
      WriteBcd(pack, kTimecodeMinutes, fields.Minutes);
      WriteBcd(pack, kTimecodeHours, fields.Hours);
    }
  }
}

}  // namespace tavrin
