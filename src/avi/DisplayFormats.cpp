/*
 * Turns 100-ns durations, frame indices with a frame rate, and audio format tags into display
 * text. FormatDuration splits whole seconds through SplitSeconds and picks the pattern led by the
 * largest non-zero unit; the frame and millisecond versions differ only in their sub-second part
 * and patterns. Subtitle times go through FrameStartMs, which snaps rates near 25 and 30000/1001
 * to integer arithmetic, and then through FormatMsClock. FitsClock guards each double that becomes
 * an int64.
 */
#include "avi/DisplayFormats.h"

#include "base/TextFormat.h"

#include <cmath>

namespace tavrin {
namespace {

// 100-ns units in a second: 15,000,000 is 1.5 s.
constexpr std::int64_t kUnitsPerSecond = 10000000;

struct Clock {
  std::int64_t h, m, s;
};

// A quotient by a frame rate that a 64-bit count can hold: a rate of 0 or
// one far too small gives none.
bool FitsClock(double value) { return std::isfinite(value) && std::abs(value) < 9.0e18; }

// 3725 s gives {1, 2, 5}; hours do not wrap, so 90,000 s gives 25 h.
Clock SplitSeconds(std::int64_t totalSeconds) {
  return {totalSeconds / 3600, (totalSeconds / 60) % 60, totalSeconds % 60};
}

// The largest unit that is not zero leads; `last` is the sub-second part.
QString FormatDuration(std::int64_t duration, std::int64_t last, const char* const formats[3], const char* alone) {
  // Whole seconds only; the sub-second part arrives already computed as `last`.
  const Clock c = SplitSeconds(duration / kUnitsPerSecond);
  if (c.h > 0) return Format(QLatin1String(formats[0]), {c.h, c.m, c.s, last});
  if (c.m > 0) return Format(QLatin1String(formats[1]), {c.m, c.s, last});
  if (c.s > 0) return Format(QLatin1String(formats[2]), {c.s, last});
  // Below one second only the sub-second count shows, followed by `alone` as its unit.
  return QString::number(last) + QLatin1String(alone);
}

struct TagName {
  std::uint16_t tag;
  const char* name;
};

// WAVE_FORMAT_ constants of the multimedia registration list, without prefix.
constexpr TagName kAudioTags[] = {
    {1, "PCM"},
    {2, "ADPCM"},
    {3, "IEEE_FLOAT"},
    {5, "IBM_CVSD"},
    {6, "ALAW"},
    {7, "MULAW"},
    {16, "OKI_ADPCM"},
    {17, "DVI_ADPCM"},
    {18, "MEDIASPACE_ADPCM"},
    {19, "SIERRA_ADPCM"},
    {20, "G723_ADPCM"},
    {21, "DIGISTD"},
    {22, "DIGIFIX"},
    {23, "DIALOGIC_OKI_ADPCM"},
    {24, "MEDIAVISION_ADPCM"},
    {32, "YAMAHA_ADPCM"},
    {33, "SONARC"},
    {34, "DSPGROUP_TRUESPEECH"},
    {35, "ECHOSC1"},
    {36, "AUDIOFILE_AF36"},
    {37, "APTX"},
    {38, "AUDIOFILE_AF10"},
    {48, "DOLBY_AC2"},
    {49, "GSM610"},
    {50, "MSNAUDIO"},
    {51, "ANTEX_ADPCME"},
    {52, "CONTROL_RES_VQLPC"},
    {53, "DIGIREAL"},
    {54, "DIGIADPCM"},
    {55, "CONTROL_RES_CR10"},
    {56, "NMS_VBXADPCM"},
    {57, "CS_IMAADPCM"},
    {58, "ECHOSC3"},
    {59, "ROCKWELL_ADPCM"},
    {60, "ROCKWELL_DIGITALK"},
    {61, "XEBEC"},
    {64, "G721_ADPCM"},
    {65, "G728_CELP"},
    {80, "MPEG"},
    {85, "MP3"},
    {96, "CIRRUS"},
    {97, "ESPCM"},
    {98, "VOXWARE"},
    {99, "CANOPUS_ATRAC"},
    {100, "G726_ADPCM"},
    {101, "G722_ADPCM"},
    {102, "DSAT"},
    {103, "DSAT_DISPLAY"},
    {117, "VOXWARE"},
    {128, "SOFTSOUND"},
    {256, "RHETOREX_ADPCM"},
    {512, "CREATIVE_ADPCM"},
    {514, "CREATIVE_FASTSPEECH8"},
    {515, "CREATIVE_FASTSPEECH10"},
    {544, "QUARTERDECK"},
    {768, "FM_TOWNS_SND"},
    {1024, "BTV_DIGITAL"},
    {4096, "OLIGSM"},
    {4097, "OLIADPCM"},
    {4098, "OLICELP"},
    {4099, "OLISBC"},
    {4100, "OLIOPR"},
    {4352, "LH_CODEC"},
    {5120, "NORRIS"},
};

}  // namespace

QString FormatDurationFrames(std::int64_t duration, std::int64_t frameLength) {
  static const char* const kFormats[3] = {"%dh %.2dmn %.2ds %.2dfr", "%dmn %.2ds %.2dfr", "%ds %.2dfr"};
  // A file without a known frame length shows no frames rather than failing.
  const std::int64_t frames = frameLength > 0 ? (duration % kUnitsPerSecond) / frameLength : 0;
  // At 25 fps the frame length is 400,000; a duration of 15,000,000 leaves 5,000,000, which is 12
  // frames, giving "1s 12fr".
  return FormatDuration(duration, frames, kFormats, "fr");
}

QString FormatDurationMs(std::int64_t duration) {
  static const char* const kFormats[3] = {"%dh %.2dmn %.2ds %.3dms", "%dmn %.2ds %.3dms", "%ds %.3dms"};
  // Dividing the sub-second part by 10,000 gives milliseconds: 15,000,000 yields "1s 500ms".
  return FormatDuration(duration, (duration % kUnitsPerSecond) / 10000, kFormats, "milliseconds");
}

QString FormatFramePosition(std::int32_t frameIndex, double framesPerSecond) {
  const double exact = frameIndex / framesPerSecond;
  // A zero rate makes `exact` infinite or NaN, so every bad rate ends here before any integer
  // conversion.
  if (framesPerSecond == 0 || !std::isfinite(framesPerSecond) || !FitsClock(exact)) return QStringLiteral("??");
  const auto seconds = std::int64_t(std::trunc(exact));
  // Frames past the last whole second, rounded: frame 62 at 25 fps gives 2 s and 62 - 50 = 12, so
  // "02:12".
  const auto remainder = std::int64_t(std::nearbyint(frameIndex - framesPerSecond * double(seconds)));
  const Clock c = SplitSeconds(seconds);
  if (c.h > 0) return Format(QStringLiteral("%d:%.2d:%.2d:%.2d"), {c.h, c.m, c.s, remainder});
  if (c.m > 0) return Format(QStringLiteral("%.2d:%.2d:%.2d"), {c.m, c.s, remainder});
  return Format(QStringLiteral("%.2d:%.2d"), {c.s, remainder});
}

std::optional<std::int64_t> FrameStartMs(std::int64_t frameIndex, double framesPerSecond) {
  if (!(framesPerSecond > 0) || !std::isfinite(framesPerSecond)) return std::nullopt;
  std::optional<std::int64_t> ms;
  if (std::abs(framesPerSecond - 25.0) < 0.01) {
    // At 25 fps each frame lasts exactly 40 ms.
    ms = frameIndex * 40;
  } else if (std::abs(framesPerSecond - 30000.0 / 1001.0) < 0.01) {
    // n x 1001 / 30, rounded half away from zero.
    const std::int64_t tenfold = frameIndex * 1001;
    // Adding half the divisor before truncating rounds halves away from zero: frame 1799 gives
    // 1,800,799 + 15 = 1,800,814, and dividing by 30 gives 60,027 ms.
    ms = (tenfold + (tenfold >= 0 ? 15 : -15)) / 30;
  } else {
    const double exact = double(frameIndex) * 1000.0 / framesPerSecond;
    if (!FitsClock(exact)) return std::nullopt;
    ms = std::int64_t(std::nearbyint(exact));
  }
  // The integer paths are checked too, so a huge frame index still yields no value.
  if (!FitsClock(double(*ms))) return std::nullopt;
  return ms;
}

namespace {

QString FormatMsClock(std::int32_t frameIndex, double framesPerSecond, char separator) {
  const std::optional<std::int64_t> total = FrameStartMs(frameIndex, framesPerSecond);
  if (!total) return QStringLiteral("??");
  // Hours do not wrap at 24; each field is padded to at least two digits, milliseconds to three,
  // so 60,027 ms becomes "00:01:00,027".
  return QString::asprintf("%.2lld:%.2lld:%.2lld%c%.3lld", static_cast<long long>(*total / 3600000),
                           static_cast<long long>((*total / 60000) % 60), static_cast<long long>((*total / 1000) % 60),
                           separator, static_cast<long long>(*total % 1000));
}

}  // namespace

QString FormatSrtTime(std::int32_t frameIndex, double framesPerSecond) {
  return FormatMsClock(frameIndex, framesPerSecond, ',');
}

QString FormatVttTime(std::int32_t frameIndex, double framesPerSecond) {
  return FormatMsClock(frameIndex, framesPerSecond, '.');
}

QString AudioFormatName(std::uint16_t formatTag) {
  // Linear search; a tag missing from the table falls through to "Unknown".
  for (const TagName& t : kAudioTags)
    if (t.tag == formatTag) return QLatin1String(t.name);
  return QStringLiteral("Unknown");
}

QString DvTypeLabel(int dvType, bool iavsType2) {
  // Any value other than 1 or 2, such as 0 or a negative one, is labelled atypical; `iavsType2`
  // matters only for type 2.
  if (dvType == 1) return QStringLiteral(" (type 1)");
  if (dvType == 2) return iavsType2 ? QStringLiteral(" (type 2 iavs)") : QStringLiteral(" (type 2)");
  return QStringLiteral(" (atypical)");
}

}  // namespace tavrin
