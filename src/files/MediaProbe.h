#pragma once
// What a video file record needs to know of a file beyond its header: the
// formats its streams declare, their durations, and the datecode, timecode
// and aspect of its first DV frame. Reads the file, never writes it; safe to
// run on any thread.
#include "base/DateTime.h"
#include "base/FourCC.h"
#include "dv/DvPacks.h"

#include <QString>
#include <cstdint>

namespace tavrin {

struct TMediaProbeResult {
  bool Opened = false;  // the file was read as an AVI and every stream looked at
  int StreamCount = 0;

  bool VideoFormat = false;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int64_t FrameDuration = 0;  // 100-ns units
  std::uint32_t BitRate = 0;
  FourCC Compression = 0;
  std::int64_t VideoDuration = 0;

  bool AudioFormat = false;
  std::uint16_t FormatTag = 0;
  std::uint16_t Channels = 0;
  std::uint32_t SamplesPerSec = 0;
  std::uint32_t AvgBytesPerSec = 0;
  std::uint16_t BlockAlign = 0;
  std::uint16_t BitsPerSample = 0;
  std::int64_t AudioDuration = 0;

  bool DvFormat = false;  // an "iavs" stream with its DVINFO
  std::uint32_t DvVauxSource = 0;

  bool IsDv = false;
  bool DatecodeValid = false;
  TDateTime Datecode = 0;
  bool TimecodeValid = false;
  TTimecodeFields Timecode;
  bool Wide = false;
};

TMediaProbeResult MediaProbe(const QString& fullName);

}  // namespace tavrin
