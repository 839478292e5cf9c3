/*
 * Turns one video record into the panel's texts. Dates are formatted with the given display
 * pattern, the DV label is appended to the codec, and a differing audio duration is added in
 * parentheses. A three-line hint is also built with the full path, size and modification time.
 */
#include "files/FileInfoModel.h"

#include "avi/DisplayFormats.h"
#include "base/DateFormat.h"
#include "base/TextFormat.h"
#include "files/AviFichier.h"

namespace tavrin {

FileInfoModel ShowFileInfo(const TaviFichier* record, const TDisplaySettings& display) {
  FileInfoModel m;
  // A null record gets the default panel, with the name "---" and everything else empty.
  if (!record) return m;
  const TaviFichier& r = *record;
  const QString& datecodeFormat = display.DatecodeFormat;
  m.Name = r.Name;
  // A positive datecode is reformatted with the given pattern. Otherwise, or when formatting
  // fails, the record's own DatecodeText is shown.
  m.Datecode = r.Datecode > 0 ? FormatDateTime(datecodeFormat, r.Datecode).value_or(r.DatecodeText) : r.DatecodeText;
  m.DisplayShiftVisible = r.DisplayShift != 0;
  // A "+" is prefixed only to a positive shift.
  if (m.DisplayShiftVisible) m.DisplayShift = (r.DisplayShift > 0 ? QStringLiteral("+") : QString()) + r.DisplayShiftText;
  m.ScnVisible = r.HasScn;
  m.SrtVisible = r.HasSrt;
  m.Timecode = r.TimecodeText;
  m.Codec = r.Codec;
  if (r.IsDv) m.Codec += DvTypeLabel(r.DvType, r.IavsType2);
  m.Image = r.ImageText + r.AspectText;
  m.Duration = r.DurationText;
  // Shown as "1:02 (1:01)" only when the audio duration is known and differs from the video
  // duration.
  if (!r.AudioDurationText.isEmpty() && r.AudioDurationText != r.DurationText)
    m.Duration += QStringLiteral(" (") + r.AudioDurationText + u')';
  // Fps stays empty for a rate of 0 or below.
  if (r.FrameRate > 0) m.Fps = FloatToStr(r.FrameRate);
  m.Audio1 = r.AudioText;
  m.Audio2 = r.AudioFormatText;
  // Lines are separated by CR LF. "%.0n" writes the size with no decimals. An unformattable
  // modification date leaves the last line ending after "Modified : ".
  m.Hint = QStringLiteral("File     : ") + r.FullName + QStringLiteral("\r\nSize     : ") +
           Format(QStringLiteral("%.0n"), {double(r.Size())}) + QStringLiteral("\r\nModified : ") +
           FormatDateTime(datecodeFormat, r.Modified).value_or(QString());
  return m;
}

}  // namespace tavrin
