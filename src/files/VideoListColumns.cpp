/*
 * Turns one video of the file list into the text of each export column, using a fixed table where
 * column number n is entry n - 1. The three lookups all read that table: number to key, key to
 * number, and number to text. Any number outside 1 to kVideoListColumnCount gives an empty result,
 * and an unknown key gives none. Dates and numbers are written as the FormatSettings passed in
 * write them. The two default lists together name each key of the table once.
 */
#include "files/VideoListColumns.h"

#include "avi/DisplayFormats.h"
#include "base/DateFormat.h"
#include "base/FormatSettings.h"
#include "base/TextFormat.h"
#include "files/AviFichier.h"

namespace tavrin {
namespace {

// A value the pattern cannot format gives an empty cell instead of failing the whole row.
QString DateText(const QString& pattern, TDateTime value, const FormatSettings& settings) {
  return FormatDateTime(pattern, value, settings).value_or(QString());
}

// A capture date or time; " - " for a video without datecode.
QString DatecodePart(const QString& pattern, const TaviFichier& v, const FormatSettings& s) {
  // A datecode of 0 or less counts as absent, so both capture columns show " - " for it.
  return v.Datecode > 0 ? DateText(pattern, v.Datecode, s) : QStringLiteral(" - ");
}

// Keeps the codec text only when it has at least four characters and none of the first four is
// below 32. A shorter text, or one with a control character among them, is cleared. A DV video
// then shows only its DV type label.
QString CodecText(const TaviFichier& v) {
  QString codec = v.Codec;
  bool printable = codec.size() >= 4;
  for (int i = 0; printable && i < 4; ++i) printable = codec[i].unicode() >= 32;
  if (!printable) codec.clear();
  // The label is appended after the check, so a DV video always has at least its label.
  if (v.IsDv) codec += DvTypeLabel(v.DvType, v.IavsType2);
  return codec;
}

// A shift of zero gives an empty cell. A positive shift gets a '+' before DisplayShiftText, and a
// negative one uses DisplayShiftText unchanged.
QString ShiftText(const TaviFichier& v) {
  if (v.DisplayShift == 0) return {};
  return v.DisplayShift > 0 ? u'+' + v.DisplayShiftText : v.DisplayShiftText;
}

// The table's lambdas capture nothing, so each converts to this plain function pointer.
struct Column {
  const char* key;
  QString (*value)(const TaviFichier&, const FormatSettings&);
};

// In the order of the column numbers.
const Column kColumns[kVideoListColumnCount] = {
    {"ShortName", [](const TaviFichier& v, const FormatSettings&) { return v.Name; }},
    {"FileName", [](const TaviFichier& v, const FormatSettings&) { return v.FullName; }},
    {"CreationDate",
     [](const TaviFichier& v, const FormatSettings& s) { return DateText(QStringLiteral("ddddd tt"), v.Created, s); }},
    {"ModifyDate",
     [](const TaviFichier& v, const FormatSettings& s) { return DateText(QStringLiteral("ddddd tt"), v.Modified, s); }},
    {"FileSize",
     [](const TaviFichier& v, const FormatSettings& s) { return Format(QStringLiteral("%.0n"), {v.Size()}, s); }},
    {"CaptureDate",
     [](const TaviFichier& v, const FormatSettings& s) { return DatecodePart(QStringLiteral("ddddd"), v, s); }},
    {"CaptureTime",
     [](const TaviFichier& v, const FormatSettings& s) { return DatecodePart(QStringLiteral("tt"), v, s); }},
    {"Codec", [](const TaviFichier& v, const FormatSettings&) { return CodecText(v); }},
    {"ImageFormat", [](const TaviFichier& v, const FormatSettings&) { return v.ImageText + v.AspectText; }},
    {"Duration", [](const TaviFichier& v, const FormatSettings&) { return v.DurationText; }},
    {"Fps",
     [](const TaviFichier& v, const FormatSettings& s) {
       return v.FrameRate > 0 ? FloatToStr(v.FrameRate, s) : QString();
     }},
    {"AudioFormat", [](const TaviFichier& v, const FormatSettings&) { return v.AudioText; }},
    {"AudioBitRate", [](const TaviFichier& v, const FormatSettings&) { return v.AudioFormatText; }},
    {"TimeDifference", [](const TaviFichier& v, const FormatSettings&) { return ShiftText(v); }},
    {"HasScn", [](const TaviFichier& v, const FormatSettings&) { return v.HasScn ? QStringLiteral("scn") : QString(); }},
    {"HasSrt", [](const TaviFichier& v, const FormatSettings&) { return v.HasSrt ? QStringLiteral("srt") : QString(); }},
    {"Timecode", [](const TaviFichier& v, const FormatSettings&) { return v.TimecodeText; }},
};

// Guards each index into kColumns, which starts at column 1.
bool ValidNumber(int number) { return number >= 1 && number <= kVideoListColumnCount; }

}  // namespace

// Example: 1 gives "ShortName", 17 gives "Timecode", and 0 or 18 gives an empty string.
QString VideoListColumnKey(int number) {
  return ValidNumber(number) ? QString::fromLatin1(kColumns[number - 1].key) : QString();
}

// A linear search with an exact, case-sensitive match, so "shortname" gives none. The result is
// the table index plus one.
std::optional<int> VideoListColumnNumber(const QString& key) {
  for (int i = 0; i < kVideoListColumnCount; ++i)
    if (key == QLatin1String(kColumns[i].key)) return i + 1;
  return std::nullopt;
}

QString VideoListColumnValue(int number, const TaviFichier& video, const FormatSettings& settings) {
  return ValidNumber(number) ? kColumns[number - 1].value(video, settings) : QString();
}

// These five keys and the twelve of DefaultAvailableColumns are the seventeen keys of kColumns,
// each once.
QStringList DefaultSelectedColumns() {
  return {QStringLiteral("ShortName"), QStringLiteral("CaptureDate"), QStringLiteral("CaptureTime"),
          QStringLiteral("Duration"), QStringLiteral("Timecode")};
}

QStringList DefaultAvailableColumns() {
  return {QStringLiteral("AudioBitRate"), QStringLiteral("AudioFormat"), QStringLiteral("Codec"),
          QStringLiteral("CreationDate"),  QStringLiteral("FileName"),    QStringLiteral("FileSize"),
          QStringLiteral("Fps"),           QStringLiteral("HasScn"),      QStringLiteral("HasSrt"),
          QStringLiteral("ImageFormat"),   QStringLiteral("ModifyDate"),  QStringLiteral("TimeDifference")};
}

}  // namespace tavrin
