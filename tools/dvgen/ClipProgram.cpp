/*
 * Turns the tool's command line into ClipOptions and answers the per-frame questions the generator
 * asks: recording date, timecode, sound format, missing sound packs, aspect and scene number.
 * ParseClipArgs reads all options in one pass. It holds back the frame-bound ones until --frames
 * and the output name are known, then checks them against the frame count and sorts jumps, audio
 * changes and cuts by frame. The per-frame functions rely on that order. DatecodeAt and AudioAt
 * stop at the first entry past the frame, and SceneAt binary-searches the cuts. Frame ranges
 * include both ends and may overlap.
 */
#include "ClipProgram.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>

namespace tavrin::dvgen {
namespace {

constexpr double kSecondsPerDay = 86400.0;
// A bound that keeps a clip's size and the frame arithmetic far from any
// overflow: 10 million frames are about 110 GiB of PAL DV.
constexpr std::int64_t kMaxFrames = 10'000'000;

// Only the exact "yyyy-MM-dd HH:mm:ss" layout is accepted, with surrounding spaces ignored; any
// other text gives no value.
std::optional<TDateTime> ParseDate(const QString& text) {
  const QDateTime dt = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!dt.isValid()) return std::nullopt;
  const QDate d = dt.date();
  const QTime t = dt.time();
  return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

// Names must match exactly, case included. The 16-bit formats are all two channels, while "32k12"
// is 12-bit with four channels.
std::optional<DvAudioFormat> ParseAudio(const QString& value) {
  if (value == QLatin1String("48k")) return DvAudioFormat{48000, 16, 2};
  if (value == QLatin1String("44k")) return DvAudioFormat{44100, 16, 2};
  if (value == QLatin1String("32k")) return DvAudioFormat{32000, 16, 2};
  if (value == QLatin1String("32k12")) return DvAudioFormat{32000, 12, 4};
  return std::nullopt;
}

// Accepts 0 up to limit - 1. With 50 frames, "49" is accepted, but "50", "-1" and any non-number
// are rejected.
std::optional<std::int64_t> ParseFrame(const QString& text, std::int64_t limit) {
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok);
  if (!ok || value < 0 || value >= limit) return std::nullopt;
  return value;
}

// Both ends are inclusive, and an empty list matches no frame.
bool InRanges(const std::vector<FrameRange>& ranges, std::int64_t frame) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [frame](const FrameRange& r) { return frame >= r.from && frame <= r.to; });
}

// Whole frames per second as the timecode counts them.
int TimecodeRate(DvSystem system) {
  const DvFrameRate rate = DvSystemFacts(system).frameRate;
  return (rate.numerator + rate.denominator - 1) / rate.denominator;
}

}  // namespace

QString ClipUsage() {
  return QStringLiteral(
      "Usage: tavrin-dvgen [OPTIONS] OUT\n"
      "Writes a DV clip with synthetic pictures, a tone, and recording dates and\n"
      "timecodes that follow the options. OUT ending in .dv gives raw DV, else AVI.\n"
      "\n"
      "  --type 1|2             AVI layout: 1 interleaved, 2 separate streams (default 2)\n"
      "  --system pal|ntsc      625/50 or 525/60 (default pal)\n"
      "  --wide                 16:9 instead of 4:3\n"
      "  --audio 48k|44k|32k|32k12\n"
      "                         sound: 16-bit stereo at 48, 44.1 or 32 kHz, or 12-bit\n"
      "                         four channels at 32 kHz (default 48k)\n"
      "  --frames N             frames to write (default 50)\n"
      "  --start \"YYYY-MM-DD hh:mm:ss\"\n"
      "                         recording date of frame 0 (default 2005-06-14 10:20:30)\n"
      "  --jump FRAME=\"YYYY-MM-DD hh:mm:ss\"\n"
      "                         the recording date jumps at FRAME (repeatable)\n"
      "  --nodate FROM-TO       frames FROM..TO carry no recording date (repeatable)\n"
      "  --baddate FROM-TO      frames FROM..TO carry an impossible date (repeatable)\n"
      "  --aspect FROM-TO       frames FROM..TO have the other aspect ratio (repeatable)\n"
      "  --cut FRAME            the picture changes to a new scene at FRAME (repeatable)\n"
      "  --audio-change FRAME=48k|44k|32k|32k12\n"
      "                         the sound format changes at FRAME (repeatable; raw DV\n"
      "                         or --type 1)\n"
      "  --noaudio FROM-TO      frames FROM..TO lack their AAUX packs, as after a\n"
      "                         dropout (repeatable; raw DV or --type 1)\n"
      "  --help                 this text\n");
}

ParsedArgs ParseClipArgs(const QStringList& args) {
  ParsedArgs result;
  ClipOptions o;
  // The start date used when --start is not given.
  o.start = *EncodeDateTime(2005, 6, 14, 10, 20, 30);
  int type = 2;
  QStringList positional;
  // Frame numbers in these options can only be checked against the final --frames value, which may
  // come later on the line.
  std::vector<std::pair<QString, QString>> deferred;  // checked once --frames is known

  // Returns the result with only the error set, leaving the options at their defaults.
  const auto fail = [&result](const QString& text) {
    result.error = text;
    return result;
  };
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    // Help ends parsing at once, without error, whatever follows.
    if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
      result.help = true;
      return result;
    }
    // --wide is the only long option that takes no value.
    if (arg == QLatin1String("--wide")) {
      o.wide = true;
      continue;
    }
    // Anything without a leading "--" counts as the output name, so a single-dash word other than
    // -h ends up here.
    if (!arg.startsWith(QLatin1String("--"))) {
      positional << arg;
      continue;
    }
    // Every other option takes the next argument as its value, even if that argument starts with
    // "--".
    if (i + 1 >= args.size()) return fail(QStringLiteral("%1 needs a value").arg(arg));
    const QString value = args[++i];
    if (arg == QLatin1String("--type")) {
      if (value != QLatin1String("1") && value != QLatin1String("2")) return fail(QStringLiteral("--type is 1 or 2"));
      type = value.toInt();
    } else if (arg == QLatin1String("--system")) {
      if (value == QLatin1String("pal")) o.system = DvSystem::System625_50;
      else if (value == QLatin1String("ntsc")) o.system = DvSystem::System525_60;
      else return fail(QStringLiteral("--system is pal or ntsc"));
    } else if (arg == QLatin1String("--audio")) {
      const auto audio = ParseAudio(value);
      if (!audio) return fail(QStringLiteral("--audio is 48k, 44k, 32k or 32k12"));
      o.audio = *audio;
    } else if (arg == QLatin1String("--frames")) {
      // The limit is one past kMaxFrames, so kMaxFrames itself is accepted; zero is rejected just
      // below.
      const auto n = ParseFrame(value, kMaxFrames + 1);
      if (!n || *n == 0) return fail(QStringLiteral("--frames takes 1 to %1").arg(kMaxFrames));
      o.frames = *n;
    } else if (arg == QLatin1String("--start")) {
      const auto date = ParseDate(value);
      if (!date) return fail(QStringLiteral("not a date \"YYYY-MM-DD hh:mm:ss\": %1").arg(value));
      o.start = *date;
    } else if (arg == QLatin1String("--jump") || arg == QLatin1String("--nodate") || arg == QLatin1String("--cut") ||
               arg == QLatin1String("--baddate") || arg == QLatin1String("--aspect") ||
               arg == QLatin1String("--audio-change") || arg == QLatin1String("--noaudio")) {
      deferred.emplace_back(arg, value);
    } else {
      return fail(QStringLiteral("unknown option %1").arg(arg));
    }
  }
  if (positional.size() != 1) return fail(QStringLiteral("one output file is needed"));
  o.output = positional.front();
  // A ".dv" ending, in any case, selects raw DV whatever --type says.
  o.container = o.output.endsWith(QLatin1String(".dv"), Qt::CaseInsensitive) ? ClipContainer::RawDv
                : type == 1                                                  ? ClipContainer::AviType1
                                                                             : ClipContainer::AviType2;

  for (const auto& [name, value] : deferred) {
    // The message names the last valid frame, which is the frame count minus one.
    const QString outOfRange = QStringLiteral("%1 %2: frames are 0 to %3").arg(name, value).arg(o.frames - 1);
    if (name == QLatin1String("--cut")) {
      const auto frame = ParseFrame(value, o.frames);
      if (!frame) return fail(outOfRange);
      o.cuts.push_back(*frame);
    } else if (name == QLatin1String("--audio-change")) {
      // eq must be above 0: a missing '=' gives -1 and an empty frame part gives 0, and both fail.
      const qsizetype eq = value.indexOf(QLatin1Char('='));
      const auto frame = eq > 0 ? ParseFrame(value.left(eq), o.frames) : std::nullopt;
      const auto audio = eq > 0 ? ParseAudio(value.mid(eq + 1)) : std::nullopt;
      if (!frame || !audio)
        return fail(QStringLiteral("--audio-change FRAME=48k|44k|32k|32k12, FRAME 0 to %1: %2")
                        .arg(o.frames - 1)
                        .arg(value));
      o.audioChanges.push_back({*frame, *audio});
    } else if (name == QLatin1String("--jump")) {
      const qsizetype eq = value.indexOf(QLatin1Char('='));
      const auto frame = eq > 0 ? ParseFrame(value.left(eq), o.frames) : std::nullopt;
      if (!frame) return fail(QStringLiteral("--jump FRAME=\"YYYY-MM-DD hh:mm:ss\", FRAME 0 to %1: %2")
                                  .arg(o.frames - 1)
                                  .arg(value));
      const auto date = ParseDate(value.mid(eq + 1));
      if (!date) return fail(QStringLiteral("not a date \"YYYY-MM-DD hh:mm:ss\": %1").arg(value.mid(eq + 1)));
      o.jumps.push_back({*frame, *date});
    } else {
      // "5-10" gives two parts. A negative number or a third dash gives more than two, and "10-5"
      // fails the FROM <= TO check.
      const QStringList parts = value.split(QLatin1Char('-'));
      const auto from = parts.size() == 2 ? ParseFrame(parts[0], o.frames) : std::nullopt;
      const auto to = parts.size() == 2 ? ParseFrame(parts[1], o.frames) : std::nullopt;
      if (!from || !to || *from > *to) return fail(outOfRange + QStringLiteral(", FROM-TO with FROM <= TO"));
      auto& ranges = name == QLatin1String("--nodate")    ? o.noDate
                     : name == QLatin1String("--baddate") ? o.badDate
                     : name == QLatin1String("--noaudio") ? o.noAudio
                                                          : o.otherAspect;
      ranges.push_back({*from, *to});
    }
  }
  // Type 2 keeps the sound in PCM streams of one format, one sample count
  // per frame as the frame's packs say.
  if ((!o.audioChanges.empty() || !o.noAudio.empty()) && o.container == ClipContainer::AviType2)
    return fail(QStringLiteral("--audio-change and --noaudio need raw DV or --type 1"));
  // The stable sort keeps command-line order for equal frames, and AudioAt then takes the last one
  // listed.
  std::stable_sort(o.audioChanges.begin(), o.audioChanges.end(),
                   [](const AudioChange& a, const AudioChange& b) { return a.frame < b.frame; });
  // Two jumps at one frame: the later one on the command line wins.
  std::stable_sort(o.jumps.begin(), o.jumps.end(),
                   [](const DateJump& a, const DateJump& b) { return a.frame < b.frame; });
  // Duplicate cuts are removed, so each distinct cut starts one new scene.
  std::sort(o.cuts.begin(), o.cuts.end());
  o.cuts.erase(std::unique(o.cuts.begin(), o.cuts.end()), o.cuts.end());
  result.options = std::move(o);
  return result;
}

std::optional<TDatecodeFields> DatecodeAt(const ClipOptions& options, std::int64_t frame) {
  // A frame in a no-date range gets no date, even if it also lies in a bad-date range.
  if (InRanges(options.noDate, frame)) return std::nullopt;
  TDateTime base = options.start;
  std::int64_t since = frame;
  // Takes the last jump at or before the frame. With a jump at 100, frame 130 counts 30 frames
  // from the jump's date.
  for (const DateJump& jump : options.jumps) {
    if (jump.frame > frame) break;
    base = jump.date;
    since = frame - jump.frame;
  }
  // Whole seconds elapsed: frames x denominator / numerator, in integers so
  // that the second turns exactly on the frame where it is due.
  const DvFrameRate rate = DvSystemFacts(options.system).frameRate;
  // At 25/1, frames 0 to 24 give 0 seconds and frame 25 gives 1. At 30000/1001, 30 frames give
  // 30030 / 30000 = 1.
  const std::int64_t seconds = since * rate.denominator / rate.numerator;
  const auto parts = DecodeDateTime(base + double(seconds) / kSecondsPerDay);
  // A date that cannot be decoded gives the frame no date at all.
  if (!parts) return std::nullopt;
  // Keeps the real year but sets month 13, day 32, hour 25, and minute and second 61, all out of
  // range.
  if (InRanges(options.badDate, frame)) return TDatecodeFields{parts->Date.Year, 13, 32, 25, 61, 61};
  return TDatecodeFields{parts->Date.Year,
                         std::uint8_t(parts->Date.Month),
                         std::uint8_t(parts->Date.Day),
                         std::uint8_t(parts->Time.Hour),
                         std::uint8_t(parts->Time.Minute),
                         std::uint8_t(parts->Time.Second)};
}

// Counts frames per day and wraps at 24 hours. At 25 fps, frame 90061 gives 3602 seconds, which is
// 01:00:02, plus frame 11.
TTimecodeFields TimecodeAt(DvSystem system, std::int64_t frame) {
  const int fps = TimecodeRate(system);
  const std::int64_t perDay = std::int64_t(fps) * 86400;
  const std::int64_t f = frame % perDay;
  const std::int64_t seconds = f / fps;
  return {std::uint8_t(seconds / 3600), std::uint8_t(seconds / 60 % 60), std::uint8_t(seconds % 60),
          std::uint8_t(f % fps)};
}

// Uses the last change at or before the frame; before the first change the starting format
// applies.
DvAudioFormat AudioAt(const ClipOptions& options, std::int64_t frame) {
  DvAudioFormat audio = options.audio;
  for (const AudioChange& change : options.audioChanges) {
    if (change.frame > frame) break;
    audio = change.audio;
  }
  return audio;
}

bool NoAudioAt(const ClipOptions& options, std::int64_t frame) { return InRanges(options.noAudio, frame); }

// An aspect range flips the clip's base aspect: wide clips turn 4:3 there, and 4:3 clips turn
// wide.
bool WideAt(const ClipOptions& options, std::int64_t frame) {
  return options.wide != InRanges(options.otherAspect, frame);
}

// Counts the cuts at or before the frame. With cuts at 10 and 20, frame 9 is scene 0, frame 10 is
// scene 1 and frame 25 is scene 2.
int SceneAt(const ClipOptions& options, std::int64_t frame) {
  return int(std::upper_bound(options.cuts.begin(), options.cuts.end(), frame) - options.cuts.begin());
}

}  // namespace tavrin::dvgen
