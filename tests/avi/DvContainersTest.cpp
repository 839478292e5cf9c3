// Raw DV and DV in MOV and MKV, opened by the AVI reader: the same frames
// as the AVI of the same tape, byte for byte, whichever container ffmpeg
// put them in; where raw DV stops being readable; what is refused.
#include "avi/AviReader.h"
#include "avi/AviStructs.h"
#include "base/ByteSource.h"
#include "dv/DvSystem.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace tavrin {
namespace {

using namespace test;

// Every frame of the reader's video stream, read through the index.
std::vector<QByteArray> Frames(AviReader& reader) {
  std::vector<QByteArray> frames;
  const int video = reader.VideoStream();
  std::vector<std::uint8_t> buffer(reader.MaxSampleSize(video));
  for (std::int64_t i = 0; i < reader.FrameCount(); ++i) {
    const AviSampleRead r = reader.ReadSample(video, i, buffer);
    EXPECT_FALSE(r.error) << r.error.text.toStdString();
    frames.emplace_back(reinterpret_cast<const char*>(buffer.data()), qsizetype(r.size));
  }
  return frames;
}

AviReadError OpenBytes(AviReader& reader, const QByteArray& bytes) {
  return reader.Open(std::make_unique<MemorySource>(bytes));
}

class DvContainers : public ::testing::Test {
 protected:
  // `clip` copied by ffmpeg's stream copy into `extension`'s container.
  QString Remux(const char* clip, const char* extension, const QStringList& extra = {}) {
    const QString out = dir.filePath(QStringLiteral("%1.%2").arg(QLatin1String(clip), QLatin1String(extension)));
    QStringList args{"-nostdin", "-v", "error", "-y", "-i", ClipPath(QLatin1String(clip))};
    args << extra << "-c" << "copy" << out;
    const ProcessResult r = RunProgram("ffmpeg", args);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return out;
  }
  QTemporaryDir dir;
};

// The raw file, its MOV and MKV copies and the type 1 AVI dvgrab made of it
// hold the same frames; each reads as one interleaved DV stream at the
// system's rate, with no sound stream of its own.
TEST_F(DvContainers, EveryContainerGivesTheFramesOfTheAvi) {
  const struct {
    const char* raw;
    const char* avi;
    DvSystem system;
  } tapes[] = {{"raw_pal.dv", "type1_pal.avi", DvSystem::System625_50},
               {"raw_ntsc.dv", "type1_ntsc.avi", DvSystem::System525_60}};
  for (const auto& tape : tapes) {
    AviReader avi;
    ASSERT_FALSE(avi.Open(ClipPath(QLatin1String(tape.avi))));
    const std::vector<QByteArray> expected = Frames(avi);
    ASSERT_GT(expected.size(), 20u);
    const avi::AviStreamHeader& aviHeader = avi.Streams()[std::size_t(avi.VideoStream())].header;
    const struct {
      QString path;
      AviContainer container;
    } files[] = {{ClipPath(QLatin1String(tape.raw)), AviContainer::RawDv},
                 {Remux(tape.raw, "mov"), AviContainer::Mov},
                 {Remux(tape.raw, "mkv"), AviContainer::Mkv}};
    for (const auto& f : files) {
      SCOPED_TRACE(f.path.toStdString());
      const QByteArray before = ReadBytes(f.path);
      AviReader reader;
      const AviReadError error = reader.Open(f.path);
      ASSERT_FALSE(error) << error.text.toStdString();
      EXPECT_EQ(reader.Container(), f.container);
      EXPECT_EQ(reader.IndexSource(), AviIndexSource::DvFrames);
      EXPECT_TRUE(reader.Warnings().empty());
      ASSERT_EQ(reader.Streams().size(), 1u);
      const AviStreamInfo& s = reader.Streams()[0];
      EXPECT_EQ(s.Type(), avi::kIavs);
      ASSERT_TRUE(s.dvInfo);
      EXPECT_EQ(bool(s.dvInfo->vauxSrc & 0x200000), tape.system == DvSystem::System625_50);
      EXPECT_EQ(std::uint64_t(s.header.scale) * aviHeader.rate, std::uint64_t(s.header.rate) * aviHeader.scale);
      EXPECT_EQ(reader.MainHeader().totalFrames, expected.size());
      EXPECT_EQ(reader.StreamDuration(0), avi.StreamDuration(avi.VideoStream()));
      EXPECT_TRUE(Frames(reader) == expected);
      // In place too, as the splitter takes them.
      ASSERT_TRUE(reader.MapSource());
      const auto last = reader.ViewSample(0, reader.FrameCount() - 1);
      EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(last.data()), qsizetype(last.size())), expected.back());
      EXPECT_EQ(ReadBytes(f.path), before);
    }
  }
}

// Raw DV is walked frame head by frame head; where it stops making sense,
// the frames before stay readable and a warning says where and why; with
// not one whole frame, the file is refused.
TEST_F(DvContainers, RawDvStopsWhereItsFramesDo) {
  const QByteArray pal = ReadBytes(ClipPath("raw_pal.dv"));
  const QByteArray ntsc = ReadBytes(ClipPath("raw_ntsc.dv"));
  constexpr int kPal = 144000;
  const struct {
    const char* name;
    QByteArray bytes;
    std::int64_t frames;  // 0: refused
    std::int64_t warningAt;  // -1: no warning
    const char* says;
  } cases[] = {
      {"whole frames", pal.left(3 * kPal), 3, -1, ""},
      {"cut inside the fourth frame", pal.left(3 * kPal + 70000), 3, 3 * kPal, "cut short"},
      {"cut inside the fourth frame's head", pal.left(3 * kPal + 100), 3, 3 * kPal, "cut short"},
      {"garbage after two frames", pal.left(2 * kPal) + QByteArray(kPal, '\x55'), 2, 2 * kPal, "no DV frame"},
      {"NTSC after PAL", pal.left(2 * kPal) + ntsc.left(2 * 120000), 2, 2 * kPal, "525/60"},
      {"a first frame cut short", pal.left(kPal - 1), 0, -1, "no whole DV frame"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AviReader reader;
    const AviReadError error = OpenBytes(reader, c.bytes);
    if (c.frames == 0) {
      EXPECT_EQ(error.code, AviReadErrc::NoDv);
      EXPECT_TRUE(error.text.contains(QLatin1String(c.says))) << error.text.toStdString();
      EXPECT_FALSE(reader.IsOpen());
      continue;
    }
    ASSERT_FALSE(error) << error.text.toStdString();
    EXPECT_EQ(reader.FrameCount(), c.frames);
    EXPECT_EQ(reader.MainHeader().totalFrames, std::uint32_t(c.frames));
    if (c.warningAt < 0) {
      EXPECT_TRUE(reader.Warnings().empty());
    } else {
      ASSERT_EQ(reader.Warnings().size(), 1u);
      EXPECT_EQ(reader.Warnings()[0].code, AviReadErrc::BadFrame);
      EXPECT_EQ(reader.Warnings()[0].offset, c.warningAt);
      EXPECT_TRUE(reader.Warnings()[0].text.contains(QLatin1String(c.says))) << reader.Warnings()[0].text.toStdString();
    }
    EXPECT_EQ(Frames(reader).back(), c.bytes.mid((c.frames - 1) * kPal, kPal));
  }
}

// What is no DV file gets a clear error, whatever its name or first bytes
// promise; nothing of it is taken as frames.
TEST_F(DvContainers, FilesWithoutDvAreRefused) {
  const QString mjpegMkv = Remux("mjpeg.avi", "mkv", {"-an"});
  const QString mjpegMov = Remux("mjpeg.avi", "mov", {"-an"});
  QByteArray mkvGarbage("\x1a\x45\xdf\xa3", 4);
  mkvGarbage += QByteArray(5000, '\x42');
  QByteArray movGarbage("\x00\x00\x00\x10" "ftypqt  ", 12);
  movGarbage += QByteArray(5000, '\x42');
  // A MKV whose DV track is not where its blocks say: every frame head
  // zeroed.
  QByteArray badFrames = ReadBytes(Remux("raw_pal.dv", "mkv"));
  for (qsizetype at = badFrames.indexOf(QByteArray("\x1f\x07\x00", 3)); at >= 0;
       at = badFrames.indexOf(QByteArray("\x1f\x07\x00", 3), at + 1))
    badFrames[at] = '\x9f';  // a video block's id where the header block's should be
  const struct {
    const char* name;
    QByteArray bytes;
    AviReadErrc code;
    const char* says;
  } cases[] = {
      {"MKV without DV", ReadBytes(mjpegMkv), AviReadErrc::NoDv, "no DV video track"},
      {"MOV without DV", ReadBytes(mjpegMov), AviReadErrc::NoDv, "no DV video track"},
      {"garbage after a Matroska signature", mkvGarbage, AviReadErrc::NoDv, "MKV file cannot be read"},
      {"garbage after a QuickTime file type", movGarbage, AviReadErrc::NoDv, "MOV file cannot be read"},
      {"a DV track whose frames are not where it says", badFrames, AviReadErrc::NoDv, "is no DV frame"},
      {"garbage", QByteArray(300000, '\x13'), AviReadErrc::NotAvi, "nor raw DV, MOV or MKV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AviReader reader;
    const AviReadError error = OpenBytes(reader, c.bytes);
    EXPECT_EQ(error.code, c.code);
    EXPECT_TRUE(error.text.contains(QLatin1String(c.says))) << error.text.toStdString();
    EXPECT_FALSE(reader.IsOpen());
  }
}

}  // namespace
}  // namespace tavrin
