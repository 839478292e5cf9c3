#pragma once
// Helpers of the AVI writer tests: DV frames of the shared clips, PCM made
// up for the sound streams, files written in both DV layouts, and what
// ffprobe, ffmpeg and the program's own readers make of them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdint>
#include <span>
#include <vector>

#include "avi/RiffReport.h"
#include "base/ByteSource.h"
#include "base/IoError.h"
#include "dv/DvSystem.h"
#include "avi/AviReader.h"
#include "avi/AviReaderTestSupport.h"
#include "avi/AviWriter.h"
#include "avi/AviWriterDv.h"
#include "support/TestSupport.h"

namespace tavrin::media::test {

using tavrin::test::ClipPath;
using tavrin::test::ReadBytes;
using tavrin::test::RunProgram;

inline std::span<const std::uint8_t> Bytes(const QByteArray& b) {
  return {reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())};
}

inline std::uint32_t At32(const QByteArray& b, qsizetype at) {
  return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
inline std::uint16_t At16(const QByteArray& b, qsizetype at) {
  return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}
inline std::uint64_t At64(const QByteArray& b, qsizetype at) {
  return At32(b, at) | std::uint64_t(At32(b, at + 4)) << 32;
}
inline QByteArray Id(const QByteArray& b, qsizetype at) { return b.mid(at, 4); }

// A folder under the build tree for QTemporaryDir, gone at the end of the test.
inline QString ScratchTemplate() {
  QDir build = QFileInfo(ClipPath(QStringLiteral("raw_pal.dv"))).dir();
  build.cdUp();
  return build.filePath(QStringLiteral("avi-writer-XXXXXX"));
}

struct DvClip {
  const char* name;  // raw DV file of the shared clips
  DvSystem system;
  const char* frameRate;  // as ffprobe prints it
};
inline const DvClip kPalClip{"raw_pal.dv", DvSystem::System625_50, "25/1"};
inline const DvClip kNtscClip{"raw_ntsc.dv", DvSystem::System525_60, "30000/1001"};

inline std::vector<QByteArray> DvFrames(const DvClip& clip) {
  const QByteArray all = ReadBytes(ClipPath(QString::fromLatin1(clip.name)));
  const auto size = qsizetype(DvSystemFacts(clip.system).frameSize);
  std::vector<QByteArray> frames;
  for (qsizetype at = 0; at + size <= all.size(); at += size) frames.push_back(all.mid(at, size));
  EXPECT_FALSE(frames.empty());
  return frames;
}

// Stereo 16-bit PCM for one frame of 48 kHz sound locked to the video: a
// different ramp on each channel, shifted by `seed`, so that a lost, doubled
// or swapped chunk shows.
inline QByteArray PcmChunk(DvSystem system, std::uint64_t frame, int seed) {
  const std::uint16_t samples = DvLocked48kSamples(system, frame);
  QByteArray b(qsizetype(samples) * 4, Qt::Uninitialized);
  for (int i = 0; i < samples; ++i) {
    const auto n = std::uint32_t(frame * 2000 + std::uint64_t(i));
    const auto left = std::uint16_t(n * 7 + std::uint32_t(seed));
    const auto right = std::uint16_t(0x8000 - n * 13 + std::uint32_t(seed) * 3);
    b[4 * i] = char(left);
    b[4 * i + 1] = char(left >> 8);
    b[4 * i + 2] = char(right);
    b[4 * i + 3] = char(right >> 8);
  }
  return b;
}

// What one file was made of.
struct WrittenAvi {
  std::vector<QByteArray> frames;
  std::vector<QByteArray> audio;  // all PCM of each sound stream
};

// Type 1 (audioStreams 0) or type 2 with that many PCM streams; frames
// repeat the clip's frames `repeat` times. The writer is closed when
// `closeAfter` frames are written (all when negative) and left to its
// destructor when `destroy` is set.
struct WriteRequest {
  DvClip clip = kPalClip;
  int audioStreams = 0;
  int repeat = 1;
  int closeAfter = -1;
  bool destroy = false;
  AviWriterOptions options;
};

inline WrittenAvi WriteDvAvi(const QString& path, const WriteRequest& r) {
  const std::vector<QByteArray> clipFrames = DvFrames(r.clip);
  WrittenAvi out;
  out.audio.resize(std::size_t(r.audioStreams));
  AviWriter writer(path, r.options);
  const avi::DvInfo info = DvInfoFromFrame(Bytes(clipFrames.front()));
  writer.AddStream(r.audioStreams == 0 ? DvType1Stream(r.clip.system, info) : DvType2VideoStream(r.clip.system, info));
  for (int a = 0; a < r.audioStreams; ++a) writer.AddStream(PcmAudioStream(48000, 2));
  const int total = int(clipFrames.size()) * r.repeat;
  const int count = r.closeAfter >= 0 ? r.closeAfter : total;
  for (int n = 0; n < count; ++n) {
    const QByteArray& frame = clipFrames[std::size_t(n) % clipFrames.size()];
    writer.WriteSample(0, Bytes(frame));
    out.frames.push_back(frame);
    for (int a = 0; a < r.audioStreams; ++a) {
      const QByteArray pcm = PcmChunk(r.clip.system, std::uint64_t(n), a);
      writer.WriteSample(1 + a, Bytes(pcm));
      out.audio[std::size_t(a)] += pcm;
    }
  }
  if (!r.destroy) writer.Close();
  return out;
}

struct ProbedStream {
  QString type;
  QString codecTag;
  QString rFrameRate;
  QString avgFrameRate;
  qint64 packets = -1;
  int sampleRate = 0;
  int channels = 0;
};

// ffprobe's streams, with their packets counted by reading the whole file.
inline std::vector<ProbedStream> Probe(const QString& path) {
  const auto r =
      RunProgram(QStringLiteral("ffprobe"),
                 {"-v", "error", "-count_packets", "-show_entries",
                  "stream=codec_type,codec_tag_string,r_frame_rate,avg_frame_rate,nb_read_packets,sample_rate,channels",
                  "-of", "json", path});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  std::vector<ProbedStream> streams;
  for (const QJsonValue v : QJsonDocument::fromJson(r.out).object().value("streams").toArray()) {
    const QJsonObject o = v.toObject();
    streams.push_back({o.value("codec_type").toString(), o.value("codec_tag_string").toString(),
                       o.value("r_frame_rate").toString(), o.value("avg_frame_rate").toString(),
                       o.value("nb_read_packets").toString().toLongLong(), o.value("sample_rate").toString().toInt(),
                       o.value("channels").toInt()});
  }
  return streams;
}

// The video packets exactly as stored, and one sound stream decoded to
// 16-bit PCM, as ffmpeg reads them.
inline QByteArray FfmpegVideo(const QString& path) {
  const auto r = RunProgram(QStringLiteral("ffmpeg"),
                            {"-v", "error", "-i", path, "-map", "0:v", "-c", "copy", "-f", "rawvideo", "-"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return r.out;
}
inline QByteArray FfmpegAudio(const QString& path, int stream) {
  const auto r = RunProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-map",
                                                       QStringLiteral("0:a:%1").arg(stream), "-f", "s16le", "-"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return r.out;
}

// The AVI reader and the RIFF report find nothing wrong.
inline void ExpectAviLayerReadsItWhole(const QString& path) {
  AviReader reader;
  EXPECT_FALSE(reader.Open(path));
  EXPECT_TRUE(reader.Warnings().empty()) << reader.Warnings().front().text.toStdString();
  const RiffReport report = RiffReporter().Build(path);
  EXPECT_TRUE(report.FileFound);
  EXPECT_FALSE(report.ShortRead);
  EXPECT_FALSE(report.Markup().contains(QStringLiteral("<COLOR Red>"))) << report.Markup().toStdString();
}

}  // namespace tavrin::media::test
