// Type 1 to type 2 and back through the pipeline, on clips made by ffmpeg and
// dvgrab and on generated ones; ffprobe and ffmpeg judge the results: every
// frame decodes and the sound is the source's, sample for sample.
#include "media/PipelineTestSupport.h"

namespace tavrin::media::test {
namespace {

// One parameter set for either suite: a label for the test name, the input clip, and how many
// sound streams the result must carry.
struct ClipCase {
  const char* name;
  // A shared clip, or the generator's options when `generate` is set.
  const char* clip;
  // Empty for a shared clip; Source() calls the generator only when this list holds options.
  QStringList generate;
  // ExpectSameFramesAndSound checks the stream count and then compares streams 0 to this value
  // minus one, so the cases with 2 here check two sound streams.
  int soundStreams;
};

// gtest uses this to print a parameter, so failure messages name the case instead of dumping the
// struct's bytes.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class PipelineConvertTest : public ::testing::TestWithParam<ClipCase> {
 protected:
  // The input for the current case: either the shared clip's path or what GenerateClip returns
  // when given this test's scratch directory, the clip name and the options.
  QString Source() {
    const ClipCase& c = GetParam();
    if (c.generate.isEmpty()) return ClipPath(QString::fromLatin1(c.clip));
    return GenerateClip(dir_.path(), QString::fromLatin1(c.clip), c.generate);
  }
  // One scratch directory per test, made under PipelineScratch(); QTemporaryDir removes it and its
  // contents when the fixture is destroyed.
  QTemporaryDir dir_{PipelineScratch()};
};

void ExpectSameFramesAndSound(const QString& source, const QString& result, int soundStreams) {
  const int frames = DecodedFrames(source);
  // With no decodable frames the frame check below would pass as 0 == 0, so the comparison stops
  // here.
  ASSERT_GT(frames, 0);
  EXPECT_EQ(DecodedFrames(result), frames);
  // ASSERT rather than EXPECT because the loop then reads each of these streams from the result.
  ASSERT_EQ(SoundStreams(result), soundStreams);
  for (int k = 0; k < soundStreams; ++k) {
    const QByteArray expected = DecodedSound(source, k);
    const QByteArray got = DecodedSound(result, k);
    // Two empty decodes would compare equal, so an empty expected sound is reported on its own.
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(got.size(), expected.size()) << "sound stream " << k;
    // Comparing with == inside EXPECT_TRUE means a failure reports only the stream number, not the
    // bytes of both decodes.
    EXPECT_TRUE(got == expected) << "sound stream " << k << " differs";
  }
}

// Every video sample of a file, in order.
std::vector<QByteArray> VideoSamples(const QString& path) {
  AviReader reader;
  std::vector<QByteArray> samples;
  // Open reports failure with a true value (the tests ASSERT_FALSE on it), so a file that does not
  // open gives an empty list.
  if (reader.Open(path)) return samples;
  const int video = reader.VideoStream();
  for (std::int64_t n = 0; n < reader.SampleCount(video); ++n) {
    // Each buffer is sized to the stream's largest sample and then cut down to the bytes actually
    // read.
    QByteArray bytes(qsizetype(reader.MaxSampleSize(video)), '\0');
    const AviSampleRead read =
        reader.ReadSample(video, n, {reinterpret_cast<std::uint8_t*>(bytes.data()), std::size_t(bytes.size())});
    bytes.resize(qsizetype(read.size));
    samples.push_back(bytes);
  }
  return samples;
}

class Type1ToType2 : public PipelineConvertTest {};

TEST_P(Type1ToType2, KeepsEveryFrameAndTheSound) {
  const QString source = Source();
  const QString result = dir_.filePath(QStringLiteral("type2.avi"));
  Graph g;
  Stages s;
  ASSERT_TRUE(BuildType2Graph(g, s, source, result));
  EXPECT_EQ(RunToEnd(g), EC_COMPLETE);
  ExpectSameFramesAndSound(source, result, GetParam().soundStreams);

  AviReader reader;
  ASSERT_FALSE(reader.Open(result));
  // The type 2 result needs a separate video stream first, with the dvsd handler.
  ASSERT_GE(reader.Streams().size(), 2u);
  EXPECT_EQ(reader.Streams()[0].Type(), avi::kVids);
  EXPECT_EQ(reader.Streams()[0].header.handler, avi::kDvsd);
}

// Frames that already carry their sound come back byte for byte, with the
// packs their camera (here ffmpeg) wrote: the muxer hands them on as they
// are.
TEST_P(Type1ToType2, AndBackKeepsEveryFrameByteForByte) {
  const QString source = Source();
  const QString type2 = dir_.filePath(QStringLiteral("type2.avi"));
  const QString type1 = dir_.filePath(QStringLiteral("type1.avi"));
  // Two passes run in order: the source goes to type 2 through the type 2 graph, then that output
  // goes to type 1. The second pass reads the file the first one wrote.
  for (const auto& [from, to, type] : {std::tuple{source, type2, 2}, {type2, type1, 1}}) {
    Graph g;
    Stages s;
    // The third tuple element selects the graph builder.
    ASSERT_TRUE(type == 2 ? BuildType2Graph(g, s, from, to) : BuildType1Graph(g, s, from, to));
    ASSERT_EQ(RunToEnd(g), EC_COMPLETE);
  }
  const std::vector<QByteArray> original = VideoSamples(source);
  ASSERT_FALSE(original.empty());
  // The whole sequences must match, so this also checks the number of samples and their order.
  EXPECT_TRUE(VideoSamples(type2) == original);
  EXPECT_TRUE(VideoSamples(type1) == original);
}

// Test names come from ClipCase.name. The generated cases pass their options to the generator, and
// the four-channel one expects two sound streams.
INSTANTIATE_TEST_SUITE_P(
    Clips, Type1ToType2,
    ::testing::Values(ClipCase{"dvgrab_pal", "type1_pal.avi", {}, 1}, ClipCase{"dvgrab_ntsc", "type1_ntsc.avi", {}, 1},
                      ClipCase{"generated_pal_44k", "gen1_pal.avi", {"--type", "1", "--audio", "44k", "--frames", "30"}, 1},
                      ClipCase{"generated_ntsc_four_channels", "gen1_ntsc.avi",
                               {"--type", "1", "--system", "ntsc", "--audio", "32k12", "--frames", "40"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

class Type2ToType1 : public PipelineConvertTest {};

TEST_P(Type2ToType1, KeepsEveryFrameAndTheSound) {
  const QString source = Source();
  const QString result = dir_.filePath(QStringLiteral("type1.avi"));
  Graph g;
  Stages s;
  ASSERT_TRUE(BuildType1Graph(g, s, source, result));
  EXPECT_EQ(RunToEnd(g), EC_COMPLETE);
  ExpectSameFramesAndSound(source, result, GetParam().soundStreams);

  AviReader reader;
  ASSERT_FALSE(reader.Open(result));
  // The type 1 result must have exactly one stream, of the interleaved iavs type.
  ASSERT_EQ(reader.Streams().size(), 1u);
  EXPECT_EQ(reader.Streams()[0].Type(), avi::kIavs);
}

TEST_P(Type2ToType1, AndBackGivesTheSameSound) {
  const QString source = Source();
  const QString type1 = dir_.filePath(QStringLiteral("type1.avi"));
  const QString type2 = dir_.filePath(QStringLiteral("type2.avi"));
  {
    Graph g;
    Stages s;
    ASSERT_TRUE(BuildType1Graph(g, s, source, type1));
    // Neither run's code is checked here; the outcome is judged only by comparing the final file
    // with the source.
    RunToEnd(g);
  }
  Graph g;
  Stages s;
  ASSERT_TRUE(BuildType2Graph(g, s, type1, type2));
  RunToEnd(g);
  // The source is compared with the file after both conversions, not with the intermediate type 1
  // file.
  ExpectSameFramesAndSound(source, type2, GetParam().soundStreams);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, Type2ToType1,
    ::testing::Values(ClipCase{"ffmpeg_pal", "type2_pal.avi", {}, 1}, ClipCase{"ffmpeg_ntsc", "type2_ntsc.avi", {}, 1},
                      ClipCase{"dvgrab_opendml", "type2_pal_odml.avi", {}, 1},
                      ClipCase{"ffmpeg_32k", "nodate_pal.avi", {}, 1},
                      ClipCase{"generated_ntsc_48k", "gen2_ntsc.avi", {"--system", "ntsc", "--frames", "40"}, 1},
                      ClipCase{"generated_pal_four_channels", "gen2_pal.avi", {"--audio", "32k12", "--frames", "30"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrin::media::test
