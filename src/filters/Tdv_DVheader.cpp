#include "filters/Tdv_DVheader.h"

#include "dv/DvFrame.h"
#include "dv/DvPacks.h"
#include "dv/DvSegments.h"
#include "filters/FilterIdentity.h"
#include "filters/Tdv_Superposer.h"
#include "filters/Tdv_sceneDetect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>

namespace tavrin::filters {

using namespace media;

namespace {

constexpr std::int32_t kFrameBytes525 = 120000;
constexpr std::int32_t kFrameBytes625 = 144000;
// Header byte 3 that names the system of a re-encoded frame.
constexpr std::uint8_t kSystemByte525 = 0x3F;
constexpr std::uint8_t kSystemByte625 = 0xBF;
constexpr std::size_t kSystemByteOffset = 3;
// VAUX SOURCE pack: byte 3 holds the 50/60 bit of the system.
constexpr std::uint8_t kPackVauxSource = 0x60;
constexpr std::uint8_t kFifty = 0x20;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kFrameDays525 = 1001.0 / (30000.0 * kSecondsPerDay);
constexpr double kFrameDays625 = 1.0 / (25.0 * kSecondsPerDay);

// The datecode fields of a moment, milliseconds dropped; none outside the
// years a date-time can hold.
std::optional<TDatecodeFields> FieldsOf(TDateTime moment) {
  const std::optional<DateTimeParts> parts = DecodeDateTime(moment);
  if (!parts) return std::nullopt;
  const DateParts& d = parts->Date;
  const TimeParts& t = parts->Time;
  return TDatecodeFields{d.Year, std::uint8_t(d.Month), std::uint8_t(d.Day), std::uint8_t(t.Hour),
                         std::uint8_t(t.Minute), std::uint8_t(t.Second)};
}

void MarkVauxSystem(std::span<std::uint8_t> sequence, bool is525) {
  for (std::size_t i = kSubcodePacksPerSequence; i < kDvPackOffsets.size(); ++i) {
    std::uint8_t* pack = sequence.data() + kDvPackOffsets[i];
    if (pack[0] != kPackVauxSource) continue;
    pack[3] = std::uint8_t(is525 ? pack[3] & ~kFifty : pack[3] | kFifty);
  }
}

// A timecode copied from a frame of the other system counts the frames of
// that system's second: 0 to 29 for 525/60, 0 to 24 for 625/50. The count is
// taken to the new system's, so that the timecode stays valid and in order.
void RescaleTimecodeFrames(std::span<std::uint8_t> frame, int fromRate, int toRate) {
  std::optional<TTimecodeFields> timecode = ReadTimecode(frame);
  if (!timecode) return;
  timecode->Frames = std::uint8_t(std::min(int(timecode->Frames) * toRate / fromRate, toRate - 1));
  WriteTimecode(frame, *timecode);
}

void ShiftDatecode(std::span<std::uint8_t> frame, double days) {
  const std::optional<TDatecodeFields> read = ReadDatecode(frame);
  if (!read) return;
  const std::optional<TDateTime> moment =
      EncodeDateTime(read->Year, read->Month, read->Day, read->Hour, read->Minute, read->Second);
  if (!moment) return;
  if (const std::optional<TDatecodeFields> shifted = FieldsOf(*moment + days)) WriteDatecode(frame, *shifted);
}

}  // namespace

Tdv_DVheader::Tdv_DVheader(const Tdv_sceneDetect& detector) : TransInPlaceFilter(true), detector_(detector) {}

Guid Tdv_DVheader::ClassId() const { return kDvHeaderIdentity.classId; }

HRESULT Tdv_DVheader::CheckInputType(const MediaType& type) {
  if (type.majorType == MEDIATYPE_Interleaved) return S_OK;
  if (type.majorType == MEDIATYPE_Video && type.subtype == MEDIASUBTYPE_dvsd) return S_OK;
  return VFW_E_TYPE_NOT_ACCEPTED;
}

void Tdv_DVheader::SetOverwriteDatecode(TDateTime value) {
  overwriteOrigin_ = value;
  overwritten525_ = 0;
  overwritten625_ = 0;
}

void Tdv_DVheader::ResetSettings() {
  CopyHeads = true;
  DateShift = 0;
  SetAspect = false;
  AspectWide = false;
  Overwrite = false;
  SourcePackSystem = false;
  KeepSourceVideo = nullptr;
  SetOverwriteDatecode(0);
}

TDateTime Tdv_DVheader::OverwriteDatecode() const {
  return overwriteOrigin_ + double(overwritten525_) * kFrameDays525 + double(overwritten625_) * kFrameDays625;
}

HRESULT Tdv_DVheader::Transform(MediaSample& sample) {
  const std::int32_t length = sample.GetActualDataLength();
  if (length != kFrameBytes525 && length != kFrameBytes625) return S_OK;
  const bool is525 = length == kFrameBytes525;
  const std::span<std::uint8_t> frame = sample.Data();
  const std::size_t sequences = frame.size() / kDifSequenceSize;

  if (KeepSourceVideo) {
    const DvSystem system = is525 ? DvSystem::System525_60 : DvSystem::System625_50;
    const std::span<const std::uint8_t> source = detector_.KeptFrame();
    const DvSegmentSet* touched = KeepSourceVideo->TouchedSegments(system);
    if (touched && source.size() == frame.size()) {
      const int segments = DvSegments(system).segments;
      for (int s = 0; s < segments; ++s)
        if (!touched->test(std::size_t(s)))
          std::memcpy(frame.data() + DvSegmentOffset(s), source.data() + DvSegmentOffset(s), kDvSegmentBytes);
    }
  }

  if (CopyHeads) {
    const Tdv_sceneDetect::SavedHeadArray& heads = detector_.SavedHeads();
    const bool source525 = (heads[0][kSystemByteOffset] & 0x80) == 0;
    // A 625/50 frame made from a 525/60 source has two sequences more than
    // the source had; they get the blocks of the first. Every other
    // sequence gets its own (a 625/50 source's sequences 10 and 11 too).
    const std::size_t sourceSequences = source525 ? 10 : 12;
    for (std::size_t i = 0; i < sequences; ++i) {
      std::uint8_t* sequence = frame.data() + i * kDifSequenceSize;
      const auto& head = heads[i < sourceSequences ? i : 0];
      std::memcpy(sequence, head.data(), head.size());
      sequence[kSystemByteOffset] = is525 ? kSystemByte525 : kSystemByte625;
      if (SourcePackSystem) MarkVauxSystem({sequence, kDifSequenceSize}, is525);
    }
    if (SourcePackSystem && source525 != is525) RescaleTimecodeFrames(frame, source525 ? 30 : 25, is525 ? 30 : 25);
  }
  if (DateShift != 0) ShiftDatecode(frame, DateShift);
  if (SetAspect) SetWideScreen(frame, AspectWide);
  if (Overwrite) {
    if (const std::optional<TDatecodeFields> fields = FieldsOf(OverwriteDatecode())) WriteDatecode(frame, *fields);
    ++(is525 ? overwritten525_ : overwritten625_);
  }
  return S_OK;
}

}  // namespace tavrin::filters
