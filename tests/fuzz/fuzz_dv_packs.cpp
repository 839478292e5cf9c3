// Every DV pack reader and writer on arbitrary bytes. The input is read as it
// is (any size), then laid into a 120000- or 144000-byte frame (truncated, or
// padded with empty-pack bytes) so that seeds made of raw DV stay aligned. The
// last eight bytes of the input choose the system, the aspect and the datecode
// to write. After writing, whatever the readers find must be what was written.
#include "FuzzCheck.h"

#include "dv/DvFrame.h"
#include "dv/DvPacks.h"
#include "dv/DvSystem.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

using namespace tavrin;

std::array<std::uint8_t, 144000> gFrame;  // reused: no allocation per input

void ReadEverything(std::span<const std::uint8_t> frame) {
  for (const std::uint8_t id : {kPackTitleTimecode, kPackVauxSourceControl, kPackRecDate, kPackRecTime, kPackEmpty})
    if (const auto pack = FindDvPack(frame, id)) Check((*pack)[0] == id);
  if (const auto block = FindAudioAuxBlock(frame, kPackAauxSource)) Check((*block)[3] == kPackAauxSource);
  (void)ReadTimecode(frame);
  (void)ReadDatecode(frame);
  (void)ReadAudioInfo(frame);
  (void)ReadWideScreen(frame);
  (void)ReadRecordingStart(frame);
  (void)ReadSystem525(frame);
  if (const auto system = DvFrameSystem(frame)) Check(DvSystemFacts(*system).frameSize == frame.size());
}

bool FitsTheirFields(const TDatecodeFields& f) {
  return f.Month < 20 && f.Day < 40 && f.Hour < 40 && f.Minute < 80 && f.Second < 80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadEverything({data, size});

  // Control bytes: flags, year (16-bit, may be negative), month, day, hour,
  // minute, second.
  std::array<std::uint8_t, 8> control{};
  const std::size_t controlSize = std::min(size, control.size());
  std::copy_n(data + size - controlSize, controlSize, control.begin());

  const DvSystem system = (control[0] & 1) ? DvSystem::System625_50 : DvSystem::System525_60;
  const bool wide = (control[0] & 2) != 0;
  TDatecodeFields fields;
  fields.Year = std::int16_t(std::uint16_t(control[1] << 8 | control[2]));
  fields.Month = control[3];
  fields.Day = control[4];
  fields.Hour = control[5];
  fields.Minute = control[6];
  fields.Second = control[7];

  const std::span<std::uint8_t> frame = std::span(gFrame).first(DvSystemFacts(system).frameSize);
  const std::size_t copied = std::min(size, frame.size());
  std::copy_n(data, copied, frame.begin());
  std::fill(frame.begin() + std::ptrdiff_t(copied), frame.end(), kPackEmpty);
  ReadEverything(frame);

  SetWideScreen(frame, wide);
  if (FindDvPack(frame, kPackVauxSourceControl)) Check(ReadWideScreen(frame) == wide);

  WriteDatecode(frame, fields);
  if (FindDvPack(frame, kPackRecDate) && FindDvPack(frame, kPackRecTime) && FitsTheirFields(fields)) {
    const auto read = ReadDatecode(frame);
    Check(read.has_value());
    Check(read->Month == fields.Month && read->Day == fields.Day && read->Hour == fields.Hour &&
          read->Minute == fields.Minute && read->Second == fields.Second);
    Check(read->Year % 100 == (fields.Year % 100 + 100) % 100 && read->Year >= 1990 && read->Year <= 2089);
  }
  ReadEverything(frame);
  return 0;
}
