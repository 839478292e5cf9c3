#pragma once
// What a video file record needs to know of a file: the codec its header
// declares, the formats its streams declare, their durations, and the
// datecode, timecode and aspect of its first DV frame. One parse of the file
// by the AVI reader; reads the file, never writes it; safe to run on any
// thread.
#include "base/DateTime.h"
#include "base/FourCC.h"
#include "dv/DvPacks.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tavrin {

struct TMediaProbeResult {
  bool Opened = false;  // the file was read as an AVI and every stream looked at
  // False for raw DV, MOV and MKV, read as a type 1 AVI: they have no RIFF
  // header that a command could change in place.
  bool IsAvi = true;
  int StreamCount = 0;
  // The codec the header declares: the first video stream's fccHandler, or
  // its biCompression when that is zero; none without a video stream.
  std::optional<FourCC> DeclaredCodec;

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

  // DV as the splitter sees it (FindDvStream): from the frames, whatever codec
  // the header declares.
  bool IsDv = false;
  bool DatecodeValid = false;
  TDateTime Datecode = 0;
  bool TimecodeValid = false;
  TTimecodeFields Timecode;
  bool Wide = false;
};

TMediaProbeResult MediaProbe(const QString& fullName);

}  // namespace tavrin
