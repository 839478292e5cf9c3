// --export-mkv / --export-mov: DV rewrapped by libavformat with the
// recording date as chapters, a subtitle track and container dates, read
// back with ffprobe, mkvmerge and ffmpeg's decoders.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace tavrin {
namespace {

using namespace test;

struct Recording {
  int frames;
  const char* date;  // what ffmpeg writes into the DV date packs, as the camera's clock
};

// A tape of consecutive recordings: raw DV made by ffmpeg, one part per
// recording, joined (NAME.dv) and wrapped as a type 2 AVI (NAME.avi, the
// path given back).
QString MakeTape(const QString& folder, const QString& name, bool ntsc, std::initializer_list<Recording> parts) {
  // Raw DV is a plain run of frames, so the parts of each recording are joined by appending their
  // bytes in the order given.
  QByteArray raw;
  // Counts the parts. It is raised while naming each part, so the sine tone below already sees the
  // next value: the first recording gets 300 + 110 × 1 = 410 Hz and the second 520 Hz, which gives
  // each recording a sound of its own.
  int n = 0;
  for (const Recording& r : parts) {
    const QString part = folder + QStringLiteral("/part%1.dv").arg(n++);
    // The duration is frames × frame time, plus half a tenth of a millisecond, so that printing
    // with four decimals does not fall short of the last frame. For 75 PAL frames this is 3.0005
    // s; for 60 NTSC frames it is 60 × 1001 / 30000 + 0.0005 = 2.0025 s. NTSC uses 4:1:1 sampling
    // and PAL uses 4:2:0. The camera date is passed as a UTC creation_time.
    const ProcessResult made = RunProgram(
        "ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                   ntsc ? "testsrc=size=720x480:rate=30000/1001" : "testsrc=size=720x576:rate=25", "-f", "lavfi", "-i",
                   QStringLiteral("sine=frequency=%1:sample_rate=48000").arg(300 + 110 * n), "-t",
                   QString::number(r.frames * (ntsc ? 1001.0 / 30000 : 1.0 / 25) + 0.0005, 'f', 4), "-c:v", "dvvideo", "-pix_fmt", ntsc ? "yuv411p" : "yuv420p", "-c:a",
                   "pcm_s16le", "-ac", "2", "-metadata", QStringLiteral("creation_time=%1Z").arg(QLatin1String(r.date)),
                   "-f", "dv", part});
    // EXPECT rather than ASSERT, so the helper still returns its path and the calling test fails
    // later on the missing file.
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    raw += ReadBytes(part);
    // Each part is deleted once it is read, so the folder keeps only NAME.dv and NAME.avi. The
    // source test relies on NAME.dv staying beside the AVI.
    QFile::remove(part);
  }
  const QString dv = folder + u'/' + name + QStringLiteral(".dv");
  WriteBytes(dv, raw);
  const QString avi = folder + u'/' + name + QStringLiteral(".avi");
  // A stream copy: the AVI holds the very DV frames of NAME.dv.
  const ProcessResult wrapped = RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", dv, "-c", "copy", "-f", "avi", avi});
  EXPECT_EQ(wrapped.exitCode, 0) << wrapped.err.toStdString();
  return avi;
}

// Runs ffprobe with chapters, streams and format as JSON. If ffprobe fails or prints no JSON, the
// result is an empty object, so lookups on it come back empty.
QJsonObject Probe(const QString& path) {
  const ProcessResult r = RunProgram(
      "ffprobe", {"-v", "error", "-show_chapters", "-show_streams", "-show_format", "-of", "json", path});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QJsonDocument::fromJson(r.out).object();
}

// Despite its name, this returns the whole stream as ffmpeg writes it to standard output, not a
// digest. Callers compare these bytes as a whole. For "0:v" with rawvideo the DV packets are
// copied untouched; for "0:a" with s16le the sound is decoded to PCM.
QByteArray Md5Of(const QString& path, const char* map, const char* format) {
  const ProcessResult r = RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-map", map, "-c:v", "copy",
                                                "-f", format, "-"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // An empty stream would make two failed reads compare equal, so emptiness is a failure of its
  // own.
  EXPECT_FALSE(r.out.isEmpty());
  return r.out;
}

ProcessResult Export(const QStringList& args) {
  // TZ=UTC makes the system zone UTC. The zone test relies on this when no --tz is given,
  // expecting +00:00.
  return RunProgram(CliPath(), args, {"TZ=UTC"});
}

struct ChapterMark {
  QString start;
  QString title;
};

// Keeps ffprobe's chapter order. start_time is compared as ffprobe's text with six decimals, such
// as "3.000000".
std::vector<ChapterMark> Chapters(const QJsonObject& probe) {
  std::vector<ChapterMark> marks;
  for (const QJsonValue& c : probe["chapters"].toArray())
    marks.push_back({c["start_time"].toString(), c["tags"].toObject()["title"].toString()});
  return marks;
}

// Returns the first subtitle stream that is not bin_data. When there is none, the object is empty,
// and the tests check that with isEmpty before reading tags.
QJsonObject SubtitleStream(const QJsonObject& probe) {
  for (const QJsonValue& s : probe["streams"].toArray())
    if (s["codec_type"].toString() == QLatin1String("subtitle") && s["codec_name"].toString() != QLatin1String("bin_data"))
      return s.toObject();
  return {};
}

// Declared here because the MP4 test uses it before its definition further down.
std::vector<std::int16_t> Pcm(const QString& path, int stream);

// Runs once with "mkv" and once with "mov", as instantiated below. Each run gets a fresh temporary
// folder.
class ExportCommand : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { LetOthersIn(dir.path()); }
  QString Suffix() const { return QString::fromLatin1(GetParam()); }
  // For example "--export-mkv". The output is then expected as tape.mkv beside the source.
  QString Option() const { return QStringLiteral("--export-") + Suffix(); }
  QTemporaryDir dir;
};

TEST_P(ExportCommand, AThreeRecordingTapeKeepsItsFramesSoundAndDates) {
  // 75 + 50 + 25 PAL frames at 25 fps: recordings start at 0 s, 75 / 25 = 3 s and 125 / 25 = 5 s,
  // which are the chapter starts expected below.
  const QString tape = MakeTape(dir.path(), "tape", false,
                                {{75, "2006-08-12T14:03:21"}, {50, "2006-08-12T16:00:00"}, {25, "2006-08-13T09:30:00"}});
  const ProcessResult r = Export({Option(), "--tz", "Europe/Paris", tape});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString out = dir.filePath(QStringLiteral("tape.") + Suffix());
  // The command prints the path of the file it wrote on standard output.
  EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), out);

  // The DV frames byte for byte, the sound as ffmpeg decodes the source.
  EXPECT_TRUE(Md5Of(out, "0:v", "rawvideo") == Md5Of(tape, "0:v", "rawvideo"));
  // The sound is compared decoded, so both sides go through the same PCM decode whatever the
  // containers hold.
  EXPECT_TRUE(Md5Of(out, "0:a", "s16le") == Md5Of(tape, "0:a", "s16le"));

  const QJsonObject probe = Probe(out);
  const std::vector<ChapterMark> chapters = Chapters(probe);
  // ASSERT here, so the indexing below never runs past the end.
  ASSERT_EQ(chapters.size(), 3u);
  // Chapter titles keep the camera's clock as written into the DV, with no zone applied.
  const ChapterMark expected[] = {{"0.000000", "2006-08-12 14:03:21"},
                                  {"3.000000", "2006-08-12 16:00:00"},
                                  {"5.000000", "2006-08-13 09:30:00"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(chapters[i].start, expected[i].start) << i;
    EXPECT_EQ(chapters[i].title, expected[i].title) << i;
  }
  // Assumes the video is the first stream of the export.
  const QJsonObject video = probe["streams"].toArray()[0].toObject();
  EXPECT_EQ(video["codec_name"].toString(), QStringLiteral("dvvideo"));
  // 16:15 is the pixel shape of 4:3 PAL at 720 × 576.
  EXPECT_EQ(video["sample_aspect_ratio"].toString(), QStringLiteral("16:15"));
  EXPECT_EQ(video["avg_frame_rate"].toString(), QStringLiteral("25/1"));

  const QJsonObject subtitles = SubtitleStream(probe);
  ASSERT_FALSE(subtitles.isEmpty());
  // The date track must not be on by default, so players do not show it unasked.
  EXPECT_EQ(subtitles["disposition"].toObject()["default"].toInt(), 0);

  // mediainfo reads the recorded date as the camera's clock showed it.
  const ProcessResult info = RunProgram("mediainfo", {"--Inform=General;%Recorded_Date%", out});
  EXPECT_TRUE(info.out.startsWith("2006-08-12 14:03:21")) << info.out.toStdString();
  // August in Paris is two hours ahead of UTC.
  const QJsonObject tags = probe["format"].toObject()["tags"].toObject();
  // The container date comes from the first recording, 14:03:21 in Paris at UTC+2, which is
  // 12:03:21 UTC.
  EXPECT_EQ(tags["creation_time"].toString(), QStringLiteral("2006-08-12T12:03:21.000000Z"));
  if (Suffix() == QLatin1String("mkv")) {
    // Matroska keeps the local recorded date as a DATE_RECORDED tag, with no zone.
    EXPECT_EQ(tags["DATE_RECORDED"].toString(), QStringLiteral("2006-08-12 14:03:21"));
    EXPECT_EQ(subtitles["tags"].toObject()["title"].toString(), QStringLiteral("Recording date"));
    const ProcessResult j = RunProgram("mkvmerge", {"-J", out});
    ASSERT_EQ(j.exitCode, 0) << j.out.toStdString();
    const QJsonObject m = QJsonDocument::fromJson(j.out).object();
    EXPECT_TRUE(m["warnings"].toArray().isEmpty()) << j.out.toStdString();
    // mkvmerge reads the same instant as the container's UTC date.
    EXPECT_EQ(m["container"].toObject()["properties"].toObject()["date_utc"].toString(), QStringLiteral("2006-08-12T12:03:21Z"));
    // Counts every subtitle track mkvmerge reports, so a second date track would fail the count of
    // one.
    int subtitleTracks = 0;
    for (const QJsonValue& t : m["tracks"].toArray()) {
      if (t["type"].toString() != QLatin1String("subtitles")) continue;
      ++subtitleTracks;
      EXPECT_FALSE(t["properties"].toObject()["default_track"].toBool());
      EXPECT_EQ(t["properties"].toObject()["track_name"].toString(), QStringLiteral("Recording date"));
    }
    EXPECT_EQ(subtitleTracks, 1);
  } else {
    // MOV keeps the local date with its offset in a date tag, and the track is timed text.
    EXPECT_EQ(tags["date"].toString(), QStringLiteral("2006-08-12T14:03:21+02:00"));
    EXPECT_EQ(subtitles["codec_name"].toString(), QStringLiteral("mov_text"));
    EXPECT_EQ(subtitles["tags"].toObject()["handler_name"].toString(), QStringLiteral("Recording date"));
  }
}

TEST_P(ExportCommand, TheSubtitlesAreTheCuesOfTheWebVttFile) {
  // 50 + 25 PAL frames: two recordings, the second starting at 2 s.
  const QString tape = MakeTape(dir.path(), "tape", false, {{50, "2006-08-12T14:03:21"}, {25, "2006-08-13T09:30:00"}});
  ASSERT_EQ(Export({Option(), "--tz", "UTC", tape}).exitCode, 0);
  // Writes tape.vtt beside the source, with --yes answering any question. The cues of the export's
  // subtitle track are compared with this file.
  ASSERT_EQ(Export({"--vtt", "--yes", tape}).exitCode, 0);
  const QString out = dir.filePath(QStringLiteral("tape.") + Suffix());
  // Extracts the export's first subtitle stream and converts it to WebVTT on standard output.
  const ProcessResult r = RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-i", out, "-map", "0:s:0", "-f", "webvtt", "-"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // ffmpeg's WebVTT writer leaves the numbers and the hours out and keeps
  // the timed-text style as markup: compare the times in milliseconds and
  // the text lines.
  const auto cueLines = [](const QByteArray& vtt) {
    // The hours are optional. For "00:02.000" the first group is empty, so it counts as 0: ((0 ×
    // 60 + 0) × 60 + 2) × 1000 + 0 = 2000. The last group is added as written, so it must hold
    // three-digit milliseconds.
    const QRegularExpression time(QStringLiteral("(?:(\\d+):)?(\\d+):(\\d+)\\.(\\d+)"));
    QStringList kept;
    for (QString line : QString::fromUtf8(vtt).split(u'\n')) {
      // Removes markup such as styling tags before comparing.
      line.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
      line = line.trimmed();
      // A timing line is reduced to its start and end in milliseconds, joined by a space.
      if (line.contains(QLatin1String("-->"))) {
        QStringList ms;
        for (const QRegularExpressionMatch& m : time.globalMatch(line))
          ms.append(QString::number(((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 +
                                     m.captured(3).toLongLong()) * 1000 + m.captured(4).toLongLong()));
        kept.append(ms.join(u' '));
      } else if (line.contains(u':') || line.contains(QLatin1String("20"))) {
        kept.append(line);
      }
    }
    return kept;
  };
  const QStringList ours = cueLines(ReadBytes(dir.filePath("tape.vtt")));
  // Nine lines: three cues, each with one timing line and two text lines.
  EXPECT_EQ(ours.size(), 9);  // three cues of a time line and two text lines
  EXPECT_EQ(cueLines(r.out), ours);
}

TEST(ExportMp4, ATapeIsEncodedToH264AndAacWithItsChaptersDatesAndShape) {
  QTemporaryDir dir;
  // 50 + 25 frames: 75 frames, 3 s, with the second chapter at 50 / 25 = 2 s.
  const QString tape = MakeTape(dir.path(), "tape", false, {{50, "2006-08-12T14:03:21"}, {25, "2006-08-13T09:30:00"}});
  const ProcessResult r = Export({"--export-mp4", "--tz", "Europe/Paris", tape});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Standard error must not carry libx264's own messages.
  EXPECT_FALSE(r.err.contains("libx264")) << r.err.toStdString();  // no encoder chatter
  const QString out = dir.filePath("tape.mp4");
  EXPECT_EQ(DecodedFrames(out), 75);
  const QJsonObject probe = Probe(out);
  const std::vector<ChapterMark> chapters = Chapters(probe);
  ASSERT_EQ(chapters.size(), 2u);
  EXPECT_EQ(chapters[1].start, QStringLiteral("2.000000"));
  EXPECT_EQ(chapters[1].title, QStringLiteral("2006-08-13 09:30:00"));
  QStringList codecs;
  for (const QJsonValue& s : probe["streams"].toArray()) codecs.append(s["codec_name"].toString());
  // Only the first three streams are checked, in order: picture, sound, then the date text.
  EXPECT_EQ(codecs.mid(0, 3), QStringList({"h264", "aac", "mov_text"}));
  const QJsonObject video = probe["streams"].toArray()[0].toObject();
  // 720 × 16 : 576 × 15 = 11520 : 8640 = 4:3, which the next line checks as the display shape.
  EXPECT_EQ(video["sample_aspect_ratio"].toString(), QStringLiteral("16:15"));
  EXPECT_EQ(video["display_aspect_ratio"].toString(), QStringLiteral("4:3"));
  const QJsonObject subtitles = SubtitleStream(probe);
  EXPECT_EQ(subtitles["disposition"].toObject()["default"].toInt(), 0);
  EXPECT_EQ(subtitles["tags"].toObject()["handler_name"].toString(), QStringLiteral("Recording date"));
  const QJsonObject tags = probe["format"].toObject()["tags"].toObject();
  EXPECT_EQ(tags["creation_time"].toString(), QStringLiteral("2006-08-12T12:03:21.000000Z"));
  EXPECT_EQ(tags["date"].toString(), QStringLiteral("2006-08-12T14:03:21+02:00"));
  // 3 s of sound, give or take the encoder's last frame.
  EXPECT_NEAR(double(Pcm(out, 0).size() / 2), 144000.0, 1024.0);
}

// The two containers that ExportCommand's tests run with.
INSTANTIATE_TEST_SUITE_P(Containers, ExportCommand, ::testing::Values("mkv", "mov"));

// Any DV container is a source: raw DV, and the exports themselves, which
// export again beside themselves under NAME_export when the container is
// the same, every frame and the chapters kept.
TEST(ExportSources, RawDvAndExportedFilesExportAgainWithoutReplacingThemselves) {
  QTemporaryDir dir;
  const QString tape = MakeTape(dir.path(), "tape", false, {{50, "2006-08-12T14:03:21"}, {25, "2006-08-13T09:30:00"}});
  // MakeTape leaves the joined raw DV beside the AVI. It serves as a raw source.
  const QString raw = dir.filePath("tape.dv");
  // Makes tape.mkv and tape.mov first. The cases below then meet existing files and read those
  // exports as sources.
  ASSERT_EQ(Export({"--export-mkv", "--export-mov", "--tz", "UTC", tape}).exitCode, 0);
  // Every export below must hold these same DV frames.
  const QByteArray frames = Md5Of(tape, "0:v", "rawvideo");
  struct Case {
    QString source;
    const char* option;
    const char* output;
  };
  // The cases run in order, and each output stays in the folder. A source in its own container
  // goes to NAME_export. A different container whose NAME file already exists gets _001, because
  // --no refuses to replace it.
  const Case cases[] = {
      {raw, "--export-mov", "tape_001.mov"},  // tape.mov exists: --no numbers it
      {dir.filePath("tape.mkv"), "--export-mkv", "tape_export.mkv"},
      {dir.filePath("tape.mov"), "--export-mov", "tape_export.mov"},
      {dir.filePath("tape.mov"), "--export-mkv", "tape_001.mkv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // --no answers "no" to replacing, so nothing existing is overwritten.
    const ProcessResult r = Export({c.option, "--no", "--tz", "UTC", c.source});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = QString::fromUtf8(r.out).trimmed();
    EXPECT_EQ(out, dir.filePath(QLatin1String(c.output)));
    EXPECT_TRUE(Md5Of(out, "0:v", "rawvideo") == frames);
    EXPECT_EQ(Chapters(Probe(out)).size(), 2u);
  }
}

TEST(ExportDates, NtscChaptersStartAtTheExactTimeOfTheirFirstFrame) {
  QTemporaryDir dir;
  // 60 + 30 NTSC frames at 30000/1001 fps.
  const QString tape = MakeTape(dir.path(), "ntsc", true, {{60, "2010-05-01T08:00:00"}, {30, "2010-05-01T09:00:00"}});
  ASSERT_EQ(Export({"--export-mkv", "--tz", "UTC", tape}).exitCode, 0);
  const QJsonObject probe = Probe(dir.filePath("ntsc.mkv"));
  const std::vector<ChapterMark> chapters = Chapters(probe);
  ASSERT_EQ(chapters.size(), 2u);
  // Frame 60 starts at 60 x 1001 / 30000 s.
  EXPECT_EQ(chapters[1].start, QStringLiteral("2.002000"));
  EXPECT_EQ(chapters[1].title, QStringLiteral("2010-05-01 09:00:00"));
  const QJsonObject video = probe["streams"].toArray()[0].toObject();
  EXPECT_EQ(video["avg_frame_rate"].toString(), QStringLiteral("30000/1001"));
  // 8:9 is the pixel shape of 4:3 NTSC at 720 × 480.
  EXPECT_EQ(video["sample_aspect_ratio"].toString(), QStringLiteral("8:9"));
}

TEST(ExportDates, TheZoneOfTheDayGivesTheUtcDateAndTheSystemZoneIsNamed) {
  QTemporaryDir dir;
  struct Case {
    const char* date;
    QStringList zoneArgs;
    const char* utc;
    const char* local;
  };
  // Paris in January is UTC+1: 10:00 there is 09:00 UTC. New York in June is UTC−4: 10:20:30 there
  // is 14:20:30 UTC. With no --tz, the system zone applies, which Export sets to UTC, so the times
  // match and the offset is +00:00.
  const Case cases[] = {
      {"2006-01-15T10:00:00", {"--tz", "Europe/Paris"}, "2006-01-15T09:00:00.000000Z", "2006-01-15T10:00:00+01:00"},
      {"2025-06-14T10:20:30", {"--tz", "America/New_York"}, "2025-06-14T14:20:30.000000Z", "2025-06-14T10:20:30-04:00"},
      {"2025-06-14T10:20:30", {}, "2025-06-14T10:20:30.000000Z", "2025-06-14T10:20:30+00:00"},
  };
  // Gives each case its own tape name, so the exports do not meet an earlier file.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    const QString name = QStringLiteral("rec%1").arg(n++);
    const QString tape = MakeTape(dir.path(), name, false, {{5, c.date}});
    const ProcessResult r = Export(QStringList{"--export-mov"} + c.zoneArgs + QStringList{tape});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Standard error names the system's time zone exactly when no --tz was given.
    EXPECT_EQ(QString::fromUtf8(r.err).contains(QLatin1String("system's time zone")), c.zoneArgs.isEmpty()) << r.err.toStdString();
    const QJsonObject tags = Probe(dir.filePath(name + ".mov"))["format"].toObject()["tags"].toObject();
    EXPECT_EQ(tags["creation_time"].toString().toStdString(), c.utc);
    EXPECT_EQ(tags["date"].toString().toStdString(), c.local);
  }
}

TEST(ExportDates, AClockTimeThatNeverHappenedIsWarnedOf) {
  QTemporaryDir dir;
  // In Paris the clocks went from 02:00 straight to 03:00 on this day, so 02:30 never happened
  // there.
  const QString tape = MakeTape(dir.path(), "gap", false, {{5, "2006-03-26T02:30:00"}});
  const ProcessResult r = Export({"--export-mkv", "--tz", "Europe/Paris", tape});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(QString::fromUtf8(r.err).contains(QLatin1String("never happened"))) << r.err.toStdString();
  const QJsonObject tags = Probe(dir.filePath("gap.mkv"))["format"].toObject()["tags"].toObject();
  // The missing local time is read at the winter offset of +1, giving 01:30 UTC.
  EXPECT_EQ(tags["creation_time"].toString(), QStringLiteral("2006-03-26T01:30:00.000000Z"));
}

// Audio of one stream as ffmpeg decodes it: 16-bit stereo values.
std::vector<std::int16_t> Pcm(const QString& path, int stream) {
  // "0:a:N" counts audio streams only, so N is the index among the sound tracks.
  const ProcessResult r = RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-map",
                                                QStringLiteral("0:a:%1").arg(stream), "-f", "s16le", "-"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Two bytes per value, and any odd last byte is dropped. Stereo values are interleaved, so the
  // count is twice the samples per channel.
  std::vector<std::int16_t> values(std::size_t(r.out.size()) / 2);
  std::memcpy(values.data(), r.out.constData(), values.size() * 2);
  return values;
}

// Checks the half-open range [from, to), cut off at the end of the data. An empty range, or one
// past the end, counts as silent.
bool Silent(const std::vector<std::int16_t>& pcm, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < pcm.size(); ++i)
    if (pcm[i] != 0) return false;
  return true;
}

// A tape whose sound changes from 48 kHz stereo to 32 kHz four channels at
// frame 50, with five frames of 48 kHz sound lost to a dropout.
QString MakeModeChangeTape(const QString& folder) {
  const QString tape = folder + QStringLiteral("/modes.avi");
  // The spec in the comment above as generator options: 75 frames of type 1 AVI, 48k sound, a
  // change to 32k12 at frame 50, and no sound on frames 10 to 14.
  const ProcessResult r = RunProgram(DvgenPath(), {"--type", "1", "--frames", "75", "--audio", "48k", "--audio-change",
                                                   "50=32k12", "--noaudio", "10-14", tape});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return tape;
}

TEST(ExportAudio, EachRunOfOneModeIsAFileOfItsOwnAtItsOwnRate) {
  QTemporaryDir dir;
  const QString tape = MakeModeChangeTape(dir.path());
  const ProcessResult r = Export({"--export-mkv", "--tz", "UTC", tape});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // One line per file written: the run before the sound change keeps the name, and the run after
  // it gets _2.
  EXPECT_EQ(QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts),
            QStringList({dir.filePath("modes.mkv"), dir.filePath("modes_2.mkv")}));

  // 50 PAL frames of 48 kHz stereo: 2 s, 96000 samples; frames 10..14 are
  // silence of 1920 samples each.
  const std::vector<std::int16_t> first = Pcm(dir.filePath("modes.mkv"), 0);
  // 96000 samples on two channels give 192000 values.
  EXPECT_EQ(first.size(), 96000u * 2);
  // 48000 / 25 = 1920 samples per frame, times two channels. Frames 10 to 14 are values 38400 up
  // to 57600.
  EXPECT_TRUE(Silent(first, 10 * 1920 * 2, 15 * 1920 * 2));
  // Makes sure the silence is the dropout alone, not a file without sound.
  EXPECT_FALSE(Silent(first, 0, 10 * 1920 * 2));
  EXPECT_EQ(DecodedFrames(dir.filePath("modes.mkv")), 50);

  // 25 frames at 32 kHz: 1 s, 32000 samples on each of two stereo tracks.
  const QJsonObject probe = Probe(dir.filePath("modes_2.mkv"));
  int tracks = 0;
  // Only audio streams are counted. Their position among the sound tracks is passed to Pcm as its
  // index.
  for (const QJsonValue& s : probe["streams"].toArray()) {
    if (s["codec_type"].toString() != QLatin1String("audio")) continue;
    EXPECT_EQ(s["sample_rate"].toString(), QStringLiteral("32000"));
    // 32000 samples on each of two channels per track.
    EXPECT_EQ(Pcm(dir.filePath("modes_2.mkv"), tracks).size(), 32000u * 2) << tracks;
    ++tracks;
  }
  EXPECT_EQ(tracks, 2);
  EXPECT_EQ(DecodedFrames(dir.filePath("modes_2.mkv")), 25);
  // The second file starts at its own first datecode, its own chapter at 0.
  const std::vector<ChapterMark> chapters = Chapters(probe);
  // ASSERT before reading the first chapter.
  ASSERT_FALSE(chapters.empty());
  EXPECT_EQ(chapters[0].start, QStringLiteral("0.000000"));
}

// ffmpeg's DV encoder leaves the frames without sound; the type 2 file
// keeps it in its PCM stream only. Regression: the export used to drop it.
TEST(ExportAudio, SoundOnlyInTheType2PcmStreamIsKept) {
  QTemporaryDir dir;
  // A copy, so the exports are written beside it in the temporary folder.
  const QString source = CopyClip("nodate_pal.avi", dir.path());
  for (const char* kind : {"mkv", "mov"}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(Export({QStringLiteral("--export-") + QLatin1String(kind), "--tz", "UTC", source}).exitCode, 0);
    const QString out = dir.filePath(QStringLiteral("nodate_pal.") + QLatin1String(kind));
    // The export's sound must equal what ffmpeg decodes from the source's PCM stream.
    EXPECT_TRUE(Md5Of(out, "0:a", "s16le") == Md5Of(source, "0:a", "s16le"));
    // No datecode anywhere: the one chapter says so.
    const std::vector<ChapterMark> chapters = Chapters(Probe(out));
    ASSERT_EQ(chapters.size(), 1u);
    // With no datecode, there is one chapter titled as having no recording date.
    EXPECT_EQ(chapters[0].title, QStringLiteral("No recording date"));
  }
}

TEST(ExportAudio, OneRateGivesOneFileAsLongAsThePictures) {
  QTemporaryDir dir;
  const QString tape = MakeModeChangeTape(dir.path());
  // --audio 44100 resamples both sound modes to a single rate, so the sound change does not split
  // the output.
  const ProcessResult r = Export({"--export-mov", "--audio", "44100", "--tz", "UTC", tape});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("modes_2.mov")));
  const QString out = dir.filePath("modes.mov");
  // All 75 frames, across the sound change, land in one file.
  EXPECT_EQ(DecodedFrames(out), 75);
  int tracks = 0;
  for (const QJsonValue& s : Probe(out)["streams"].toArray()) {
    if (s["codec_type"].toString() != QLatin1String("audio")) continue;
    EXPECT_EQ(s["sample_rate"].toString(), QStringLiteral("44100"));
    // 3 s at 44.1 kHz, within what the resampler's filter delay may cost.
    const std::size_t samples = Pcm(out, tracks).size() / 2;
    // 3 s × 44100 = 132300 samples per channel.
    EXPECT_NEAR(double(samples), 132300.0, 64.0) << tracks;
    ++tracks;
  }
  EXPECT_EQ(tracks, 2);
  // The same exit code 2 as the unknown-zone usage error.
  EXPECT_EQ(Export({"--export-mov", "--audio", "22050", tape}).exitCode, 2);
}

TEST(ExportFailures, AnUnknownZoneIsAUsageErrorBeforeAnythingRuns) {
  QTemporaryDir dir;
  const QString source = CopyClip("type2_pal.avi", dir.path());
  // The zone is unknown, so the command must fail with 2 before writing anything.
  const ProcessResult r = Export({"--export-mkv", "--tz", "Nowhere/Special", source});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(QString::fromUtf8(r.err).contains(QLatin1String("Nowhere/Special")));
  // Hidden files are listed too, so a leftover temporary file would also fail the check.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"type2_pal.avi"});
}

// Sources that cannot be exported: each fails with its reason, leaves the
// folder as it was and exits 1.
TEST(ExportFailures, ASourceThatCannotBeExportedSaysWhyAndLeavesNothing) {
  struct Case {
    const char* name;
    QString source;
    QStringList environment;
    const char* reason;
  };
  QTemporaryDir dir;
  // The second case preloads the library named by TAVRIN_HIDE_FFMPEG. ASan's link-order check is
  // turned off, because a preload placed before its runtime would otherwise stop the run.
  const Case cases[] = {
      {"not DV", CopyClip("mjpeg.avi", dir.path()), {}, "mjpeg.avi"},
      {"without FFmpeg", CopyClip("type2_pal.avi", dir.path()),
       {QStringLiteral("LD_PRELOAD=") + QStringLiteral(TAVRIN_HIDE_FFMPEG), "ASAN_OPTIONS=verify_asan_link_order=0"},
       "FFmpeg"},
  };
  // Taken once. Every run in the loop must leave the folder exactly like this.
  const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* option : {"--export-mkv", "--export-mp4"}) {
      const ProcessResult r = RunProgram(CliPath(), {option, "--tz", "UTC", c.source}, c.environment);
      EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
      // Standard error must hold the case's reason: the source's name, or FFmpeg.
      EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    }
  }
}

TEST(ExportFailures, AnExistingExportIsReplacedOnlyWhenTheAnswerSaysSo) {
  QTemporaryDir dir;
  const QString source = CopyClip("type1_pal.avi", dir.path());
  const QString out = dir.filePath("type1_pal.mkv");
  WriteBytes(out, "kept");
  // With --no the existing file stays, and the export goes to the numbered name instead.
  ProcessResult r = Export({"--export-mkv", "--no", source});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(ReadBytes(out), QByteArray("kept"));
  EXPECT_GT(DecodedFrames(dir.filePath("type1_pal_001.mkv")), 0);
  // With neither --yes nor --no, and no terminal to ask, the command exits 1 and leaves the file.
  // No --tz is given, so TZ=UTC is passed here directly.
  r = RunProgram(CliPath(), {"--export-mkv", source}, {"TZ=UTC", "XDG_DATA_HOME=" + dir.filePath("data")});
  EXPECT_EQ(r.exitCode, 1);  // no answer without a terminal: nothing done
  EXPECT_EQ(ReadBytes(out), QByteArray("kept"));
  // --yes replaces the file with a real export.
  r = RunProgram(CliPath(), {"--export-mkv", "--yes", source}, {"TZ=UTC", "XDG_DATA_HOME=" + dir.filePath("data")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_GT(DecodedFrames(out), 0);
}

TEST(ExportFailures, AFolderThatRefusesWritingLeavesNoFile) {
  QTemporaryDir dir;
  LetOthersIn(dir.path());
  const QString source = CopyClip("type1_pal.avi", dir.path());
  const QString locked = dir.filePath("locked");
  ASSERT_TRUE(QDir().mkdir(locked));
  // Read and search for owner and others, but no write, so nothing can be created in the folder.
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther);
  // The two --set keys send the output to the locked folder instead of beside the source.
  QStringList command{CliPath(), "--export-mkv", "--tz", "UTC", "--set", "SameFolder=false", "--set", "DossierSave=" + locked + "/", source};
  const std::optional<QStringList> unprivileged = AsUnprivileged(command, {"HOME=" + dir.path()});
  // Root is not held back by folder permissions, so the command must run as an ordinary user or
  // not at all.
  if (!unprivileged) GTEST_SKIP() << "running as root without setpriv";
  const ProcessResult r = RunProgram(unprivileged->first(), unprivileged->mid(1));
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  EXPECT_TRUE(QString::fromUtf8(r.err).contains(QLatin1String("Permission denied"))) << r.err.toStdString();
  // Nothing, hidden or not, may be left in the locked folder.
  EXPECT_TRUE(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(ExportFailures, CtrlCStopsTheExportAndLeavesNoTemporaryFile) {
  QTemporaryDir dir;
  // 2000 frames: the shared PAL clip over and over.
  const QByteArray clip = ReadBytes(ClipPath("raw_pal.dv"));
  QByteArray raw;
  // 80 copies of the shared clip: 2000 frames, per the comment above.
  for (int i = 0; i < 80; ++i) raw += clip;
  WriteBytes(dir.filePath("long.dv"), raw);
  ASSERT_EQ(RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-i", dir.filePath("long.dv"), "-c", "copy", "-f", "avi",
                                  dir.filePath("long.avi")}).exitCode, 0);
  // Only long.avi must remain, which the final listing checks.
  QFile::remove(dir.filePath("long.dv"));
  QProcess run;
  run.start(CliPath(), {"--export-mkv", "--tz", "UTC", dir.filePath("long.avi")});
  ASSERT_TRUE(run.waitForStarted());
  // Interrupted once the output is being written, whenever that is.
  const auto writing = [&] { return !QDir(dir.path()).entryList({".tavrin-*"}, QDir::Files | QDir::Hidden).isEmpty(); };
  while (run.state() == QProcess::Running && !writing()) run.waitForFinished(5);
  if (run.state() != QProcess::Running) GTEST_SKIP() << "the export ended before it could be interrupted";
  ::kill(pid_t(run.processId()), SIGINT);
  ASSERT_TRUE(run.waitForFinished(120000));
  if (run.exitCode() == 0) GTEST_SKIP() << "the export ended before the interrupt reached it";
  // 130 is 128 + SIGINT's number 2, the usual exit status after an interrupt.
  EXPECT_EQ(run.exitCode(), 130) << run.readAllStandardError().toStdString();
  // The temporary file is gone, and no output was left.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"long.avi"});
}

// A file system that fills up under the export: a small tmpfs in a mount
// namespace of the run's own, listed before the namespace goes.
TEST(ExportFailures, AFullDiskNamesTheOutputAndLeavesNoHalfFile) {
  QTemporaryDir dir;
  const QString full = dir.filePath("full");
  ASSERT_TRUE(QDir().mkdir(full));
  // Mounts a 1 MiB tmpfs on $1, or exits with 77 when it cannot. It then exports $3 into that
  // mount with the CLI at $2, and lists what is left to standard error before the namespace, and
  // the mount with it, goes away. Finally it exits with the export's status.
  const QString script = QStringLiteral(
      "mount -t tmpfs -o size=1m tmpfs \"$1\" || exit 77; \"$2\" --export-mov --tz UTC --set SameFolder=false "
      "--set DossierSave=\"$1/\" \"$3\"; rc=$?; echo \"left:$(ls -A \"$1\")\" >&2; exit $rc");
  // A trial run: unshare -r maps the user to root in a new user namespace, and -m gives a new
  // mount namespace.
  const ProcessResult probe = RunProgram("unshare", {"-rm", "true"});
  if (probe.exitCode != 0) GTEST_SKIP() << "no mount namespace here: " << probe.err.toStdString();
  const ProcessResult r =
      RunProgram("unshare", {"-rm", "sh", "-c", script, "sh", full, CliPath(), ClipPath("type1_pal.avi")});
  if (r.exitCode == 77) GTEST_SKIP() << "tmpfs cannot be mounted here: " << r.err.toStdString();
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  const QString err = QString::fromUtf8(r.err);
  // The error names the output file together with the system's message.
  EXPECT_TRUE(err.contains(full + QStringLiteral("/type1_pal.mov: No space left on device"))) << err.toStdString();
  // "left:" followed straight by a newline means ls found nothing in the full folder.
  EXPECT_TRUE(err.contains(QStringLiteral("left:\n"))) << err.toStdString();
}

}  // namespace
}  // namespace tavrin
