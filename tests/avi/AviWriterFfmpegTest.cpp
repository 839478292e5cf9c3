// Files of both DV layouts and of a generic stream, written by the AVI writer
// and read back by tools we did not write (ffprobe, ffmpeg) and by the
// program's own readers.
#include "AviWriterTestSupport.h"

namespace tavrin::media::test {
namespace {

struct LayoutCase {
  const char* name;
  DvClip clip;
  int audioStreams;  // 0: type 1
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class AviWriterDvLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AviWriterDvLayouts, ToolsAndOurReadersGetBackEveryFrameAndSample) {
  const LayoutCase& c = GetParam();
  QTemporaryDir dir(ScratchTemplate());
  const QString path = dir.filePath("out.avi");
  WriteRequest r;
  r.clip = c.clip;
  r.audioStreams = c.audioStreams;
  const WrittenAvi written = WriteDvAvi(path, r);
  const auto frames = qint64(written.frames.size());

  const std::vector<ProbedStream> probed = Probe(path);
  // A type 1 stream is split by ffmpeg into DV video and the sound inside
  // the frames; type 2 has its streams as written.
  ASSERT_EQ(probed.size(), std::size_t(c.audioStreams == 0 ? 2 : 1 + c.audioStreams));
  EXPECT_EQ(probed[0].type, "video");
  EXPECT_EQ(probed[0].packets, frames);
  EXPECT_EQ(probed[0].rFrameRate, c.clip.frameRate);
  EXPECT_EQ(probed[0].avgFrameRate, c.clip.frameRate);
  if (c.audioStreams > 0) {
    EXPECT_EQ(probed[0].codecTag, "dvsd");
  }
  for (std::size_t a = 1; a < probed.size(); ++a) {
    EXPECT_EQ(probed[a].type, "audio");
    EXPECT_EQ(probed[a].sampleRate, 48000);
    EXPECT_EQ(probed[a].channels, 2);
  }

  EXPECT_EQ(FfmpegVideo(path), Joined(written.frames));
  for (int a = 0; a < c.audioStreams; ++a)
    EXPECT_EQ(FfmpegAudio(path, a), written.audio[std::size_t(a)]) << "sound stream " << a;

  ExpectAviLayerReadsItWhole(path);
  AviReader reader;
  ASSERT_FALSE(reader.Open(path));
  EXPECT_TRUE(reader.Warnings().empty());
  EXPECT_EQ(reader.IndexSource(), AviIndexSource::OpenDml);
  EXPECT_EQ(reader.FrameCount(), frames);
  EXPECT_EQ(reader.OdmlTotalFrames(), std::uint32_t(frames));
  EXPECT_EQ(reader.MainHeader().totalFrames, std::uint32_t(frames));
  EXPECT_EQ(ReadStream(reader, 0), written.frames);
  for (int a = 0; a < c.audioStreams; ++a) EXPECT_EQ(Joined(ReadStream(reader, 1 + a)), written.audio[std::size_t(a)]);
}

INSTANTIATE_TEST_SUITE_P(, AviWriterDvLayouts,
                         ::testing::Values(LayoutCase{"Type1Pal", kPalClip, 0}, LayoutCase{"Type1Ntsc", kNtscClip, 0},
                                           LayoutCase{"Type2Pal", kPalClip, 1},
                                           LayoutCase{"Type2NtscTwoSoundStreams", kNtscClip, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AviWriterGenericStream, RawPicturesAtTheirOwnRateReadBackByFfmpeg) {
  QTemporaryDir dir(ScratchTemplate());
  const QString path = dir.filePath("raw.avi");
  // 64 x 48 BGR24 pictures at 15 frames per second: a stream the DV helpers
  // know nothing of, in samples small enough to gather in the write buffer
  // (200 x 9216 bytes fill the 1 MiB buffer more than once).
  constexpr int kWidth = 64, kHeight = 48, kBytes = kWidth * kHeight * 3;
  avi::BitmapInfoHeader bih;
  bih.width = kWidth;
  bih.height = kHeight;
  bih.bitCount = 24;
  bih.sizeImage = kBytes;
  AviStreamSpec stream;
  stream.type = avi::kVids;
  stream.scale = 1;
  stream.rate = 15;
  stream.width = kWidth;
  stream.height = kHeight;
  stream.format.resize(avi::BitmapInfoHeader::kSize);
  bih.Write(std::span<std::uint8_t, avi::BitmapInfoHeader::kSize>(stream.format.data(), avi::BitmapInfoHeader::kSize));
  std::vector<QByteArray> pictures;
  {
    AviWriter w(path);
    w.AddStream(stream);
    for (int n = 0; n < 200; ++n) {
      QByteArray picture(kBytes, Qt::Uninitialized);
      for (int i = 0; i < kBytes; ++i) picture[i] = char(n * 31 + i * 7);
      pictures.push_back(picture);
      w.WriteSample(0, Bytes(picture));
    }
    w.Close();
  }
  const std::vector<ProbedStream> probed = Probe(path);
  ASSERT_EQ(probed.size(), 1u);
  EXPECT_EQ(probed[0].packets, 200);
  EXPECT_EQ(probed[0].rFrameRate, "15/1");
  EXPECT_EQ(FfmpegVideo(path), Joined(pictures));
  ExpectAviLayerReadsItWhole(path);
  AviReader reader;
  ASSERT_FALSE(reader.Open(path));
  EXPECT_EQ(ReadStream(reader, 0), pictures);
}

}  // namespace
}  // namespace tavrin::media::test
