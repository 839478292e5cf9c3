// Clips written by the generator, read back by tools we did not write
// (ffprobe, ffmpeg, mediainfo) and by the program's own AVI and pack readers.
#include "ClipGenerator.h"
#include "base/IoError.h"
#include "dv/DvPacks.h"
#include "avi/AviReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <optional>
#include <vector>

namespace tavrin::dvgen {
namespace {

using tavrin::test::ReadBytes;
using tavrin::test::RunProgram;
using Frame = std::vector<std::uint8_t>;

struct SoundStream {
  int sampleRate;
  int channels;
};

struct ClipCase {
  const char* name;
  ClipContainer container;
  DvSystem system;
  DvAudioFormat audio;
  bool wide;
  const char* frameRate;  // as ffprobe prints it
  // As ffprobe lists them after the video: type 1 and raw DV sound is split
  // by ffmpeg into stereo streams, one per channel pair.
  std::vector<SoundStream> sound;
};
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

constexpr int kFrames = 8;
// Frames 0-3 from the start, a jump at 4 (to a leap day, one second before
// midnight), an impossible date on frame 1, no date on frame 6, the other
// aspect on frames 5-6, a new scene from frame 3.
ClipOptions ProgramFor(const ClipCase& c, const QString& path) {
  ClipOptions o;
  o.output = path;
  o.container = c.container;
  o.system = c.system;
  o.audio = c.audio;
  o.wide = c.wide;
  o.frames = kFrames;
  o.start = *EncodeDateTime(1998, 7, 4, 9, 8, 7);
  o.jumps = {{4, *EncodeDateTime(1996, 2, 29, 23, 59, 59)}};
  o.noDate = {{6, 6}};
  o.badDate = {{1, 1}};
  o.otherAspect = {{5, 6}};
  o.cuts = {3};
  return o;
}
// Eight frames last under a second in both systems, so the second never turns.
const std::optional<TDatecodeFields> kStartDate = TDatecodeFields{1998, 7, 4, 9, 8, 7};
const std::optional<TDatecodeFields> kJumpDate = TDatecodeFields{1996, 2, 29, 23, 59, 59};
const std::optional<TDatecodeFields> kBadDate = TDatecodeFields{1998, 13, 32, 25, 61, 61};
const std::optional<TDatecodeFields> kExpectedDates[kFrames] = {
    kStartDate, kBadDate, kStartDate, kStartDate, kJumpDate, kJumpDate, std::nullopt, kJumpDate};

// The DV frames of the clip, and for type 2 the bytes of each sound stream.
struct ReadBack {
  std::vector<Frame> frames;
  std::vector<QByteArray> sound;
};

ReadBack ReadClip(const ClipCase& c, const QString& path) {
  ReadBack r;
  const std::size_t frameSize = DvSystemFacts(c.system).frameSize;
  if (c.container == ClipContainer::RawDv) {
    const QByteArray all = ReadBytes(path);
    EXPECT_EQ(std::size_t(all.size()), frameSize * kFrames);
    for (std::size_t at = 0; at + frameSize <= std::size_t(all.size()); at += frameSize)
      r.frames.emplace_back(all.begin() + qsizetype(at), all.begin() + qsizetype(at + frameSize));
    return r;
  }
  AviReader reader;
  EXPECT_FALSE(reader.Open(path));
  EXPECT_TRUE(reader.Warnings().empty());
  for (int s = 0; s < int(reader.Streams().size()); ++s) {
    QByteArray joined;
    for (std::int64_t i = 0; i < reader.SampleCount(s); ++i) {
      Frame sample(reader.MaxSampleSize(s));
      const AviSampleRead read = reader.ReadSample(s, i, sample);
      EXPECT_FALSE(read.error);
      sample.resize(std::size_t(read.size));
      if (s == reader.VideoStream()) r.frames.push_back(sample);
      else joined.append(reinterpret_cast<const char*>(sample.data()), qsizetype(sample.size()));
    }
    if (s != reader.VideoStream()) r.sound.push_back(joined);
  }
  return r;
}

// Mean brightness of each frame as ffmpeg decodes it.
std::vector<double> FrameBrightness(const QString& path) {
  const auto r = RunProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-map", "0:v", "-vf",
                                                       "scale=16:12,format=gray", "-f", "rawvideo", "-"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  std::vector<double> means;
  constexpr qsizetype kPixels = 16 * 12;
  for (qsizetype at = 0; at + kPixels <= r.out.size(); at += kPixels) {
    double sum = 0;
    for (qsizetype i = 0; i < kPixels; ++i) sum += std::uint8_t(r.out[at + i]);
    means.push_back(sum / kPixels);
  }
  return means;
}

class GeneratedClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(GeneratedClip, ToolsAndOurReadersSeeTheProgram) {
  const ClipCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(c.container == ClipContainer::RawDv ? "clip.dv" : "clip.avi");
  const ClipOptions options = ProgramFor(c, path);
  GenerateClip(options);

  // ffprobe: frame count, rate, aspect, and the sound streams.
  const auto probe = RunProgram(
      QStringLiteral("ffprobe"),
      {"-v", "error", "-count_packets", "-show_entries",
       "stream=codec_type,r_frame_rate,nb_read_packets,display_aspect_ratio,sample_rate,channels,sample_fmt", "-of",
       "json", path});
  ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
  const QJsonArray streams = QJsonDocument::fromJson(probe.out).object().value("streams").toArray();
  ASSERT_EQ(streams.size(), qsizetype(1 + c.sound.size()));
  const QJsonObject video = streams[0].toObject();
  EXPECT_EQ(video.value("codec_type").toString(), "video");
  EXPECT_EQ(video.value("nb_read_packets").toString().toInt(), kFrames);
  EXPECT_EQ(video.value("r_frame_rate").toString(), c.frameRate);
  EXPECT_EQ(video.value("display_aspect_ratio").toString(), c.wide ? "16:9" : "4:3");
  for (std::size_t a = 0; a < c.sound.size(); ++a) {
    const QJsonObject s = streams[qsizetype(1 + a)].toObject();
    EXPECT_EQ(s.value("codec_type").toString(), "audio");
    EXPECT_EQ(s.value("sample_rate").toString().toInt(), c.sound[a].sampleRate);
    EXPECT_EQ(s.value("channels").toInt(), c.sound[a].channels);
    EXPECT_EQ(s.value("sample_fmt").toString(), "s16");
  }

  // mediainfo: the recording date of the first frame.
  const auto info = RunProgram(QStringLiteral("mediainfo"), {"--Inform=General;%Recorded_Date%", path});
  EXPECT_EQ(info.out.trimmed(), "1998-07-04 09:08:07.000");

  // The picture changes at the cut and only there.
  const std::vector<double> brightness = FrameBrightness(path);
  ASSERT_EQ(brightness.size(), std::size_t(kFrames));
  for (int i = 1; i < kFrames; ++i)
    EXPECT_EQ(std::abs(brightness[std::size_t(i)] - brightness[std::size_t(i - 1)]) > 20, i == 3) << "frame " << i;

  // Our readers: every frame's date, timecode, aspect and sound format.
  const ReadBack back = ReadClip(c, path);
  ASSERT_EQ(back.frames.size(), std::size_t(kFrames));
  std::vector<QByteArray> decoded(c.container == ClipContainer::AviType2 ? c.audio.channels / 2 : 0);
  std::vector<std::int16_t> pcm(DvAudioMaxValues());
  for (int i = 0; i < kFrames; ++i) {
    SCOPED_TRACE(i);
    const Frame& frame = back.frames[std::size_t(i)];
    const auto date = ReadDatecode(frame);
    EXPECT_EQ(date.has_value(), kExpectedDates[i].has_value());
    if (date && kExpectedDates[i]) {
      EXPECT_TRUE(*date == *kExpectedDates[i]) << date->Year << '-' << int(date->Month) << '-' << int(date->Day);
    }
    EXPECT_TRUE(ReadTimecode(frame) == (TTimecodeFields{0, 0, 0, std::uint8_t(i)}));
    EXPECT_EQ(ReadWideScreen(frame), c.wide != (i == 5 || i == 6));
    const DvAudioFrame audio = DecodeDvAudio(frame, pcm);
    EXPECT_EQ(audio.status, DvAudioStatus::Ok);
    EXPECT_EQ(audio.format, c.audio);
    EXPECT_EQ(audio.samples, *DvAudioFrameSamples(c.system, c.audio, std::uint64_t(i)));
    // A type 2 sound stream holds its channel pair of the frames' sound.
    for (std::size_t p = 0; p < decoded.size(); ++p)
      for (std::uint32_t n = 0; n < audio.samples; ++n)
        for (std::size_t ch = 2 * p; ch < 2 * p + 2; ++ch) {
          const auto v = std::uint16_t(pcm[n * c.audio.channels + ch]);
          decoded[p].append(char(v & 0xFF)).append(char(v >> 8));
        }
  }
  if (c.container == ClipContainer::AviType2) {
    ASSERT_EQ(back.sound.size(), c.audio.channels / 2);
  }
  for (std::size_t p = 0; p < back.sound.size(); ++p)
    EXPECT_TRUE(back.sound[p] == decoded[p]) << "sound stream " << p;
}

TEST(GenerateClip, AFolderThatCannotBeWrittenGivesAnIoErrorAndNoFile) {
  QTemporaryDir dir;
  for (const char* name : {"missing/clip.avi", "missing/clip.dv"}) {
    ClipOptions o = ProgramFor({"", ClipContainer::AviType2, DvSystem::System625_50, {}, false, "", {}},
                               dir.filePath(QString::fromLatin1(name)));
    if (o.output.endsWith(".dv")) o.container = ClipContainer::RawDv;
    EXPECT_THROW(GenerateClip(o), IoError) << name;
    EXPECT_FALSE(QFileInfo::exists(o.output)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    , GeneratedClip,
    ::testing::Values(
        ClipCase{"Type2Pal48k", ClipContainer::AviType2, DvSystem::System625_50, {48000, 16, 2}, false, "25/1",
                 {{48000, 2}}},
        ClipCase{"Type1Ntsc32k12Wide", ClipContainer::AviType1, DvSystem::System525_60, {32000, 12, 4}, true,
                 "30000/1001", {{32000, 2}, {32000, 2}}},
        ClipCase{"Type2Ntsc32k12", ClipContainer::AviType2, DvSystem::System525_60, {32000, 12, 4}, false, "30000/1001",
                 {{32000, 2}, {32000, 2}}},
        ClipCase{"Type1Pal44k", ClipContainer::AviType1, DvSystem::System625_50, {44100, 16, 2}, false, "25/1",
                 {{44100, 2}}},
        ClipCase{"RawDvPal32kWide", ClipContainer::RawDv, DvSystem::System625_50, {32000, 16, 2}, true, "25/1",
                 {{32000, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrin::dvgen
