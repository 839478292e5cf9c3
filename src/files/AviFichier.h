#pragma once
// The video file record: everything the program shows or decides about a
// video, built once from the directory entry, the AVI header and a probe of
// the first frames, and then only read.
#include "base/DateTime.h"
#include "files/SRFichier.h"

#include <cstdint>

namespace tavrin {

// The datecode keys of files without a datecode. DV files without one sort
// after dated files, readable non-DV files after those, and unreadable files
// last; the sort key puts a class digit before the datecode key for that,
// since the list collates keys as the locale does and no collation keeps
// these characters in code order.
inline constexpr char16_t kKeyNotDv = u'\u00FE';
inline constexpr char16_t kKeyUnreadable = u'\u00FF';

class TaviFichier : public TSRFichier {
 public:
  // Throws IoError when the file exists but its header cannot be read; a
  // missing file gives a record with empty fields (Found false).
  explicit TaviFichier(const QString& fullName, const TDisplaySettings& display = {});

  QString GetSortKey(SortOrder order) const override;
  // DatecodeText follows the pattern of the display settings.
  void ApplyDisplaySettings(const TDisplaySettings& display) override;

  QString DatecodeKey;
  QString DatecodeText;
  TDateTime Datecode = 0;
  double DisplayShift = 0;  // days, added when the datecode is shown
  QString DisplayShiftText;
  QString TimecodeText;
  QString Codec;
  std::int32_t DvType = 0;
  bool IavsType2 = false;
  QString ImageText;
  QString AspectText;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int64_t Duration = 0;  // 100-ns units
  QString DurationText;
  std::int32_t FrameCount = 0;
  double FrameRate = 0;
  QString AudioText;
  QString AudioDurationText;
  std::uint32_t DvVauxSource = 0;
  std::uint32_t VideoBitRate = 0;
  QString AudioFormatText;
  std::uint8_t Standard = 2;  // 0 PAL, 1 NTSC, 2 not determined
  bool HasScn = false;
  bool HasSrt = false;
  bool IsDv = false;
  // An AVI file (RIFF headers), or one whose container cannot be told (it
  // could not be read); false for raw DV, MOV and MKV.
  bool IsAvi = true;
  bool Wide = false;
  std::uint32_t AudioSampleRate = 0;
  std::uint32_t AudioBits = 0;
  QString ChannelsText;
  QString DatecodeSortKey;
  QString TimecodeSortKey;
  QString DurationSortKey;

 private:
  void FillVideo(const TDisplaySettings& display);
};

}  // namespace tavrin
