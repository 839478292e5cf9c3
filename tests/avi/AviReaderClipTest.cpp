// The AVI reader on files written by tools we did not write (ffmpeg, dvgrab;
// recipes in tests/support/make_clips.sh), checked against what ffmpeg and
// ffprobe read from the same files.
#include "AviReaderTestSupport.h"
#include "avi/AviStructs.h"
#include "avi/AviReader.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin::media {
namespace {

using test::OpenBytes;
using test::ReadStream;

struct ClipCase {
  const char* clip;
  AviIndexSource index;  // dvgrab writes OpenDML indexes, ffmpeg idx1 below 1 GiB
  FourCC videoType;
  std::size_t streams;
  std::int64_t frames;
  std::int64_t frameDuration;  // 100 ns: 10^7 / 25; 10^7 x 1001 / 30000 rounded
  std::int64_t duration;       // 100 ns: frames x 10^7 / 25; 29 x 10^7 x 1001 / 30000 = 9676333.3
};

const ClipCase kClips[] = {
    {"type1_pal.avi", AviIndexSource::OpenDml, avi::kIavs, 1, 25, 400000, 10000000},
    {"type1_ntsc.avi", AviIndexSource::OpenDml, avi::kIavs, 1, 29, 333667, 9676333},
    {"type2_pal.avi", AviIndexSource::Idx1, avi::kVids, 2, 25, 400000, 10000000},
    {"type2_ntsc.avi", AviIndexSource::Idx1, avi::kVids, 2, 29, 333667, 9676333},
    {"type2_pal_odml.avi", AviIndexSource::OpenDml, avi::kVids, 2, 25, 400000, 10000000},
};

QByteArray Ffmpeg(const QString& input, const QString& map, const QString& format, const QString& folder) {
  const QString out = QDir(folder).filePath(QStringLiteral("out.raw"));
  const auto r = tavrin::test::RunProgram(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-y", "-i", input,
                                                                     "-map", map, "-c", "copy", "-f", format, out});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return tavrin::test::ReadBytes(out);
}

// "key=value" lines of ffprobe's default writer for the first stream of a kind.
QString Ffprobe(const QString& input, const QString& streams, const QString& key) {
  const auto r = tavrin::test::RunProgram(QStringLiteral("ffprobe"),
                                          {"-v", "error", "-count_frames", "-select_streams", streams, "-show_entries",
                                           "stream=" + key, "-of", "default=noprint_wrappers=1:nokey=1", input});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QString::fromUtf8(r.out).trimmed();
}

TEST(AviReaderClips, EveryVideoFrameEqualsWhatFfmpegCopiesOut) {
  QTemporaryDir dir;
  for (const ClipCase& c : kClips) {
    SCOPED_TRACE(c.clip);
    const QString path = tavrin::test::ClipPath(c.clip);
    AviReader reader;
    ASSERT_FALSE(reader.Open(path));
    EXPECT_EQ(reader.IndexSource(), c.index);
    EXPECT_TRUE(reader.Warnings().empty()) << reader.Warnings().front().text.toStdString();
    ASSERT_EQ(reader.Streams().size(), c.streams);
    ASSERT_EQ(reader.VideoStream(), 0);
    EXPECT_EQ(reader.Streams()[0].Type(), c.videoType);

    const QByteArray ffmpegFrames = Ffmpeg(path, "0:v", "rawvideo", dir.path());
    const std::vector<QByteArray> frames = ReadStream(reader, 0);
    ASSERT_EQ(std::int64_t(frames.size()), c.frames);
    ASSERT_EQ(ffmpegFrames.size(), c.frames * frames[0].size());
    for (std::size_t n = 0; n < frames.size(); ++n)
      ASSERT_EQ(frames[n], ffmpegFrames.mid(qsizetype(n) * frames[0].size(), frames[0].size())) << "frame " << n;
  }
}

TEST(AviReaderClips, Type2AudioEqualsWhatFfmpegCopiesOut) {
  QTemporaryDir dir;
  for (const char* clip : {"type2_pal.avi", "type2_ntsc.avi", "type2_pal_odml.avi"}) {
    SCOPED_TRACE(clip);
    const QString path = tavrin::test::ClipPath(clip);
    AviReader reader;
    ASSERT_FALSE(reader.Open(path));
    const QByteArray pcm = Ffmpeg(path, "0:a", "s16le", dir.path());
    ASSERT_FALSE(pcm.isEmpty());
    EXPECT_EQ(test::Joined(ReadStream(reader, 1)), pcm);
    // 16-bit stereo: 4 bytes a sample; durations at 48 kHz, rounded to 100 ns.
    EXPECT_EQ(reader.StreamLength(1), pcm.size() / 4);
    EXPECT_EQ(reader.StreamDuration(1), (std::int64_t(pcm.size() / 4) * 10000000 + 24000) / 48000);
  }
}

TEST(AviReaderClips, FrameCountsAndDurationsMatchFfprobe) {
  for (const ClipCase& c : kClips) {
    SCOPED_TRACE(c.clip);
    const QString path = tavrin::test::ClipPath(c.clip);
    AviReader reader;
    ASSERT_FALSE(reader.Open(path));
    EXPECT_EQ(reader.FrameCount(), c.frames);
    EXPECT_EQ(QString::number(reader.FrameCount()), Ffprobe(path, "v:0", "nb_read_frames"));
    EXPECT_EQ(reader.StreamDuration(0), c.duration);
    EXPECT_EQ(reader.SampleTime(0, 1).start, c.frameDuration);
    // ffprobe gives the stream duration of type 2 files (microseconds);
    // through the DV demuxer of type 1 it has none.
    const QString duration = Ffprobe(path, "v:0", "duration");
    if (duration != QLatin1String("N/A")) {
      EXPECT_NEAR(double(reader.StreamDuration(0)) / 1e7, duration.toDouble(), 1e-6);
    }
  }
}

TEST(AviReaderClips, HeadersAndFormatsOfBothLayouts) {
  AviReader type1;
  ASSERT_FALSE(type1.Open(tavrin::test::ClipPath("type1_pal.avi")));
  const AviStreamInfo& iavs = type1.Streams()[0];
  EXPECT_EQ(iavs.header.handler, avi::kDvsd);
  EXPECT_EQ(iavs.header.scale, 1u);
  EXPECT_EQ(iavs.header.rate, 25u);
  ASSERT_EQ(iavs.format.size(), avi::DvInfo::kSize);
  ASSERT_TRUE(iavs.dvInfo.has_value());
  // dvgrab copies the packs of the first frame: VAUX source PC3 bit 5 (bit 21
  // of the word) is the 50-field flag.
  EXPECT_NE(iavs.dvInfo->vauxSrc & 0x200000u, 0u);
  EXPECT_EQ(type1.MainHeader().totalFrames, 25u);
  EXPECT_EQ(type1.OdmlTotalFrames(), 25u);

  AviReader ntsc;
  ASSERT_FALSE(ntsc.Open(tavrin::test::ClipPath("type1_ntsc.avi")));
  ASSERT_TRUE(ntsc.Streams()[0].dvInfo.has_value());
  EXPECT_EQ(ntsc.Streams()[0].dvInfo->vauxSrc & 0x200000u, 0u);

  AviReader type2;
  ASSERT_FALSE(type2.Open(tavrin::test::ClipPath("type2_pal.avi")));
  const AviStreamInfo& vids = type2.Streams()[0];
  ASSERT_TRUE(vids.bitmapInfo.has_value());
  EXPECT_EQ(vids.bitmapInfo->width, 720);
  EXPECT_EQ(vids.bitmapInfo->height, 576);
  EXPECT_EQ(vids.bitmapInfo->compression, avi::kDvsd);
  EXPECT_FALSE(vids.dvInfo.has_value());  // ffmpeg writes the 40-byte header alone
  const AviStreamInfo& auds = type2.Streams()[1];
  ASSERT_TRUE(auds.waveFormat.has_value());
  EXPECT_EQ(auds.waveFormat->formatTag, avi::WaveFormatEx::kPcm);
  EXPECT_EQ(auds.waveFormat->channels, 2);
  EXPECT_EQ(auds.waveFormat->samplesPerSec, 48000u);
  EXPECT_EQ(auds.waveFormat->blockAlign, 4);
  EXPECT_EQ(auds.waveFormat->bitsPerSample, 16);
  EXPECT_TRUE(type2.InfoText(MakeFourCC('I', 'S', 'F', 'T')).value_or(QString()).startsWith(QLatin1String("Lavf")));
  EXPECT_FALSE(type2.InfoText(MakeFourCC('I', 'B', 'R', 'K')).has_value());
  EXPECT_FALSE(type2.OdmlTotalFrames().has_value());
}

// The bytes of a clip with its chunks of one id renamed "JUNK" (within the
// first `limit` bytes, or from `from` on), so that a reader passes them over.
QByteArray Hidden(QByteArray bytes, const char* id, qsizetype from, qsizetype limit) {
  for (qsizetype at = bytes.indexOf(id, from); at >= 0 && at < limit; at = bytes.indexOf(id, at + 4))
    bytes.replace(at, 4, "JUNK");
  return bytes;
}

void ExpectSameEntries(std::span<const AviIndexEntry> a, std::span<const AviIndexEntry> b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t n = 0; n < a.size(); ++n) {
    EXPECT_EQ(a[n].offset, b[n].offset) << "sample " << n;
    EXPECT_EQ(a[n].size, b[n].size) << "sample " << n;
  }
}

TEST(AviReaderClips, OpenDmlIdx1AndTheMoviScanFindTheSameSamples) {
  for (const char* clip : {"type1_pal.avi", "type2_pal_odml.avi", "type2_ntsc.avi"}) {
    SCOPED_TRACE(clip);
    const QByteArray bytes = tavrin::test::ReadBytes(tavrin::test::ClipPath(clip));
    const qsizetype movi = bytes.indexOf("movi");
    const qsizetype idx1 = bytes.lastIndexOf("idx1");
    ASSERT_GT(movi, 0);
    ASSERT_GT(idx1, movi);
    const QByteArray noIndx = Hidden(bytes, "indx", 0, movi);
    const QByteArray noIndex = Hidden(noIndx, "idx1", idx1, bytes.size());

    AviReader full, withIdx1, scanned;
    ASSERT_FALSE(OpenBytes(full, bytes));
    ASSERT_FALSE(OpenBytes(withIdx1, noIndx));
    ASSERT_FALSE(OpenBytes(scanned, noIndex));
    EXPECT_EQ(withIdx1.IndexSource(), AviIndexSource::Idx1);
    EXPECT_EQ(scanned.IndexSource(), AviIndexSource::MoviScan);
    for (int s = 0; s < int(full.Streams().size()); ++s) {
      EXPECT_GT(full.SampleCount(s), 0);
      ExpectSameEntries(full.Samples(s), withIdx1.Samples(s));
      ExpectSameEntries(full.Samples(s), scanned.Samples(s));
    }
  }
}

// A file cut anywhere opens with the samples that lie whole before the cut
// (the indexes then point past the end, so the movi lists are walked), or,
// cut inside its headers, gives an error.
TEST(AviReaderClips, ACutFileGivesEverySampleBeforeTheCut) {
  for (const char* clip : {"type1_pal.avi", "type2_pal.avi"}) {
    SCOPED_TRACE(clip);
    const QByteArray bytes = tavrin::test::ReadBytes(tavrin::test::ClipPath(clip));
    AviReader full;
    ASSERT_FALSE(OpenBytes(full, bytes));
    const qsizetype moviData = bytes.indexOf("movi") + 4;

    std::vector<qsizetype> cuts;
    for (qsizetype at = 0; at < 70000; at += 397) cuts.push_back(at);
    for (qsizetype at = 70000; at < bytes.size(); at += 50021) cuts.push_back(at);
    for (qsizetype at = bytes.size() - 1000; at < bytes.size(); at += 53) cuts.push_back(at);
    for (const qsizetype cut : cuts) {
      SCOPED_TRACE(testing::Message() << "cut at " << cut);
      AviReader reader;
      const AviReadError error = OpenBytes(reader, bytes.left(cut));
      if (error) {
        EXPECT_LT(cut, moviData);
        continue;
      }
      if (cut < moviData) continue;  // headers cut short, what remains may list fewer streams
      ASSERT_EQ(reader.Streams().size(), full.Streams().size());
      for (int s = 0; s < int(full.Streams().size()); ++s) {
        std::size_t whole = 0;
        for (const AviIndexEntry& e : full.Samples(s)) whole += e.offset + e.size <= cut ? 1 : 0;
        ExpectSameEntries(full.Samples(s).first(whole), reader.Samples(s));
        ReadStream(reader, s);
      }
    }
  }
}

TEST(AviReaderClips, SeekingByFrameAndTime) {
  for (const char* clip : {"type2_pal.avi", "type2_ntsc.avi"}) {
    SCOPED_TRACE(clip);
    AviReader reader;
    ASSERT_FALSE(reader.Open(tavrin::test::ClipPath(clip)));
    // ffmpeg writes one audio chunk per video frame, of the frame's locked
    // sample count, so the chunk that plays when frame n starts is chunk n.
    for (std::int64_t n = 0; n < reader.FrameCount(); ++n) {
      EXPECT_EQ(reader.SampleAtFrame(0, n), n);
      EXPECT_EQ(reader.SampleAtFrame(1, n), n) << "frame " << n;
      EXPECT_EQ(reader.SampleAtTime(0, reader.SampleTime(0, n).start), n);
    }
    EXPECT_EQ(reader.SampleAtFrame(0, 1000), reader.FrameCount());
    EXPECT_EQ(reader.SampleAtFrame(1, 1000), reader.SampleCount(1));
  }
  AviReader ntsc;
  ASSERT_FALSE(ntsc.Open(tavrin::test::ClipPath("type2_ntsc.avi")));
  // Frame 2 starts at 2 x 333666.67 = 667333 (rounded down), frame 3 at 1001000.
  EXPECT_EQ(ntsc.SampleTime(0, 2).start, 667333);
  EXPECT_EQ(ntsc.SampleAtTime(0, 667332), 1);
  EXPECT_EQ(ntsc.SampleAtTime(0, 667333), 2);
  EXPECT_EQ(ntsc.SampleAtTime(0, 1000999), 2);
  EXPECT_EQ(ntsc.SampleAtTime(0, 1001000), 3);
  // Audio chunk 1 holds samples 1600..3201 (48 kHz locked: 1600, 1602, ...).
  const AviSampleTime audio = ntsc.SampleTime(1, 1);
  EXPECT_EQ(audio.mediaStart, 1600);
  EXPECT_EQ(audio.mediaStop, 3202);
  EXPECT_EQ(audio.start, 333333);  // 1600 / 48000 s
  EXPECT_EQ(audio.stop, 667083);   // 3202 / 48000 s = 667083.3
}

TEST(AviReaderClips, AnAviThatIsNotDvReadsLikeAnyOther) {
  QTemporaryDir dir;
  const QString path = tavrin::test::ClipPath("mjpeg.avi");
  AviReader reader;
  ASSERT_FALSE(reader.Open(path));
  ASSERT_EQ(reader.Streams().size(), 2u);
  EXPECT_EQ(reader.Streams()[0].header.handler, MakeFourCC('M', 'J', 'P', 'G'));
  EXPECT_FALSE(reader.Streams()[0].dvInfo.has_value());
  // JPEG frames of odd and even sizes, then 8-bit mono sound: a block is a byte.
  EXPECT_EQ(test::Joined(ReadStream(reader, 0)), Ffmpeg(path, "0:v", "rawvideo", dir.path()));
  const QByteArray pcm = Ffmpeg(path, "0:a", "u8", dir.path());
  EXPECT_EQ(test::Joined(ReadStream(reader, 1)), pcm);
  EXPECT_EQ(QString::number(reader.FrameCount()), Ffprobe(path, "v:0", "nb_read_frames"));
  EXPECT_EQ(reader.StreamLength(1), pcm.size());
  EXPECT_EQ(reader.StreamDuration(0), 10000000);  // 10 frames at 10 a second
  EXPECT_EQ(reader.StreamDuration(1), 10000000);  // 22050 samples at 22050 Hz
}

}  // namespace
}  // namespace tavrin::media
