/*
 * Fills a video file's display texts and sort keys from one MediaProbe parse, on top of the
 * file-system record. FillVideo first sets the not-DV defaults, then overwrites them from the
 * probe's container, video, audio and DV facts in turn, so later steps win over earlier ones. The
 * three video sort keys are built last from the texts that remain. ApplyDisplaySettings reformats
 * only the datecode text, and GetSortKey answers the datecode, timecode and duration orders itself
 * and passes the others on.
 */
#include "files/AviFichier.h"

#include "avi/DisplayFormats.h"
#include "base/DateFormat.h"
#include "base/Paths.h"
#include "base/TextFormat.h"
#include "files/MediaProbe.h"

#include <QFileInfo>
#include <cmath>
#include <limits>

namespace tavrin {
namespace {

// At ten million units per second, one unit is 100 ns; probe durations are counted in these units.
constexpr std::int64_t kUnitsPerSecond = 10000000;

QString ChannelsTextOf(int channels) {
  switch (channels) {
    case 0: return QStringLiteral("no channel");
    case 1: return QStringLiteral(" mono");
    case 2: return QStringLiteral(" stereo");
    // Example: 6 channels give " stereo (6)".
    default: return QStringLiteral(" stereo (%1)").arg(channels);
  }
}

// A FourCC as the codec text, when every byte is a printable character.
bool PrintableFourCC(FourCC code) {
  // Tests the four bytes, low byte first; any byte below 0x20 fails.
  for (int i = 0; i < 4; ++i)
    if (((code >> (8 * i)) & 0xFF) < 0x20) return false;
  return true;
}

// Digits sort in their own order, and before letters, under every
// collation.
QChar DatecodeClass(const QString& datecodeKey) {
  // Readable datecodes get '0', so they sort before "N/A" ('1'), not-DV ('2') and unreadable ('3')
  // files.
  if (datecodeKey == QChar(kKeyUnreadable)) return u'3';
  if (datecodeKey == QChar(kKeyNotDv)) return u'2';
  if (datecodeKey == u"N/A") return u'1';
  return u'0';
}

// A top-down picture declares a negative height; the picture is as high either way.
std::int32_t PictureHeight(std::int32_t height) {
  if (height >= 0) return height;
  // The minimum int32 has no positive counterpart, so it maps to the maximum.
  return height == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -height;
}

}  // namespace

TaviFichier::TaviFichier(const QString& fullName, const TDisplaySettings& display) : TSRFichier(fullName) {
  // A missing file keeps only the file-system facts.
  if (Found) FillVideo(display);
}

void TaviFichier::ApplyDisplaySettings(const TDisplaySettings& display) {
  // Only a datecode read from the video is shown with the pattern; the
  // other texts ("N/A", "-") say why there is none.
  if (IsDv && Datecode > 0)
    DatecodeText = FormatDateTime(display.DatecodeFormat, Datecode).value_or(QStringLiteral("N/A"));
}

void TaviFichier::FillVideo(const TDisplaySettings& display) {
  DatecodeText = QStringLiteral("-");
  TimecodeText = QStringLiteral("-");
  DatecodeKey = QString(QChar(kKeyNotDv));
  Standard = 2;
  HasScn = QFileInfo::exists(ChangeFileExt(FullName, QStringLiteral(".scn")));
  HasSrt = QFileInfo::exists(ChangeFileExt(FullName, QStringLiteral(".srt")));

  const auto unreadable = [this] {
    TimecodeText.clear();
    DatecodeText.clear();
    DatecodeKey = QString(QChar(kKeyUnreadable));
  };
  // One parse of the file, the one the splitter makes: a file is readable
  // here exactly when the splitter can open it. The probe reads DV
  // frames whatever codec the header declares, so the file never has to be
  // patched to be probed.
  const TMediaProbeResult probe = MediaProbe(FullName);
  if (probe.Opened) {
    // "####" stands for a file that opened but declared no codec.
    Codec = probe.DeclaredCodec ? FourCCToText(*probe.DeclaredCodec) : QStringLiteral("####");
  } else {
    unreadable();
    Codec.clear();
  }

  bool height525 = false;
  if (probe.VideoFormat) {
    // A printable stream compression code overrides the declared codec.
    if (PrintableFourCC(probe.Compression)) Codec = FourCCToText(probe.Compression);
    AspectText.clear();
    Width = probe.Width;
    Height = PictureHeight(probe.Height);
    ImageText = QStringLiteral("%1 x %2").arg(Width).arg(Height);
    if (probe.FrameDuration > 0) {
      // Example: a frame duration of 400000 gives 1e9/400000 = 2500, then 25.00 fps; 333667 gives
      // 2997, so 29.97 keeps its two decimals.
      FrameRate = std::nearbyint(1e9 / double(probe.FrameDuration)) / 100;
      FrameCount = std::int32_t(std::nearbyint(double(probe.VideoDuration) / double(probe.FrameDuration)));
    }
    Duration = probe.VideoDuration;
    DurationText = FormatDurationFrames(probe.VideoDuration, probe.FrameDuration);
    VideoBitRate = probe.BitRate;
    // A height divisible by 60, such as 480, marks the 525-line standard; 576 is not divisible by
    // 60.
    height525 = Height % 60 == 0;
  } else {
    Codec.clear();
    ImageText = QStringLiteral("N/A");
    FrameRate = 0;
    Width = Height = 0;
  }

  if (probe.AudioFormat) {
    AudioText = QString::number(probe.SamplesPerSec) + QStringLiteral("Hz ");
    AudioSampleRate = probe.SamplesPerSec;
    AudioBits = probe.BitsPerSample;
    if (probe.BitsPerSample > 0) AudioText += QString::number(probe.BitsPerSample) + QStringLiteral(" bits ");
    ChannelsText = ChannelsTextOf(probe.Channels);
    AudioText += ChannelsText;
    AudioFormatText = AudioFormatName(probe.FormatTag) + u' ' + QString::number(probe.AvgBytesPerSec) +
                      QStringLiteral(" bytes/s");
    AudioDurationText = FrameRate != 0
                            ? FormatDurationFrames(probe.AudioDuration, std::int64_t(std::nearbyint(kUnitsPerSecond / FrameRate)))
                            : FormatDurationMs(probe.AudioDuration);
  } else {
    AudioText = QStringLiteral("N/A");
    AudioFormatText.clear();
    AudioDurationText.clear();
  }
  // A file with neither video nor audio sorts as unreadable by datecode even when it opened.
  if (AudioText == QLatin1String("N/A") && ImageText == QLatin1String("N/A"))
    DatecodeKey = QString(QChar(kKeyUnreadable));

  IsDv = probe.IsDv;
  IsAvi = probe.IsAvi;
  if (IsDv) {
    const auto setStandard = [this](bool pal) {
      ImageText += pal ? QStringLiteral(" (Pal") : QStringLiteral(" (NTSC");
      Standard = pal ? 0 : 1;
    };
    if (probe.DvFormat) {
      DvType = probe.StreamCount >= 2 ? 2 : 1;
      IavsType2 = DvType == 2;
      DvVauxSource = probe.DvVauxSource;
      // Bit 21 is PC3 bit 5 of the VAUX SOURCE pack: the 50-field flag.
      const bool pal = DvVauxSource & 0x200000;
      setStandard(pal);
      // For a DV stream, the rate comes from the 50-field flag and replaces the rate derived from
      // the frame duration.
      FrameRate = pal ? 25.0 : 30000.0 / 1001.0;
    } else {
      DvType = 2;
      // Without DV stream facts, the standard comes from the height: a 525-line height is NTSC,
      // anything else PAL.
      setStandard(!height525);
    }
    Wide = probe.Wide;
    AspectText = Wide ? QStringLiteral(" 16x9)") : QStringLiteral(" 4x3)");
    // Height is recomputed from width and aspect: 720 wide gives 405 for 16x9 and 540 for 4x3.
    Height = Wide ? Width * 9 / 16 : Width * 3 / 4;
    if (probe.DatecodeValid) {
      Datecode = probe.Datecode;
      DatecodeText = FormatDateTime(display.DatecodeFormat, Datecode).value_or(QStringLiteral("N/A"));
    } else {
      DatecodeText = QStringLiteral("N/A");
    }
    if (AudioSampleRate == 32000 && AudioBits == 16)
      AudioText = QStringLiteral("32000") + QStringLiteral("Hz ") + QStringLiteral("12(16) bits ") + ChannelsText;
    TimecodeText = probe.TimecodeValid ? Format(QStringLiteral("%.2d.%.2d.%.2d.%.2d"),
                                                {probe.Timecode.Hours, probe.Timecode.Minutes,
                                                 probe.Timecode.Seconds, probe.Timecode.Frames})
                                       : QStringLiteral("N/A");
    // A fixed digit pattern, independent of the display pattern, so datecodes sort chronologically
    // as text.
    DatecodeKey = probe.DatecodeValid
                      ? FormatDateTime(QStringLiteral("yyyymmddhhnnss"), probe.Datecode).value_or(QStringLiteral("N/A"))
                      : QStringLiteral("N/A");
  }

  const QString nameKey = (Name + FullName).toLower();
  // The class character goes first so that missing datecodes group after the real ones, and
  // nameKey breaks ties as in the alphabetical key.
  DatecodeSortKey = DatecodeClass(DatecodeKey) + DatecodeKey + nameKey;
  TimecodeSortKey = TimecodeText + nameKey;
  // Zero-padding to twelve digits makes durations sort numerically as text.
  DurationSortKey = Format(QStringLiteral("%.12d"), {probe.VideoDuration}) + nameKey;
}

QString TaviFichier::GetSortKey(SortOrder order) const {
  switch (order) {
    case SortOrder::Datecode: return DatecodeSortKey;
    case SortOrder::Timecode: return TimecodeSortKey;
    case SortOrder::Duration: return DurationSortKey;
    default: return TSRFichier::GetSortKey(order);
  }
}

}  // namespace tavrin
