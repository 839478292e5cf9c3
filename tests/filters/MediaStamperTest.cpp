// The media stamper: keeps the media times of the last sample that carried
// them, and inside a pipeline names the frame that passed last.
#include "filters/FilterIdentity.h"
#include "filters/SceneDetectTestSupport.h"
#include "filters/TDV_MediaStamper.h"
#include "stages/NullRenderer.h"

namespace tavrin::filters::test {
namespace {

using namespace media;

TEST(MediaStamper, KeepsTheTimesOfTheLastSampleThatHasThem) {
  TDV_MediaStamper stamper;
  EXPECT_EQ(stamper.ClassId(), kMediaStamperIdentity.classId);
  // Only reads samples, and accepts types as unlike as PCM audio and a bare stream.
  EXPECT_FALSE(stamper.ModifiesData());
  EXPECT_EQ(stamper.CheckInputType(PcmAudioType(48000, 2, 16)), S_OK);
  EXPECT_EQ(stamper.CheckInputType(MediaType::Major(MEDIATYPE_Stream)), S_OK);
  // Both times are zero before the first sample.
  EXPECT_EQ(stamper.MediaStart(), 0);
  EXPECT_EQ(stamper.MediaStop(), 0);

  std::uint8_t bytes[16] = {1, 2, 3};
  MediaSample sample(nullptr, bytes, sizeof bytes);
  sample.SetActualDataLength(sizeof bytes);
  const std::int64_t start = 41, stop = 42;
  sample.SetMediaTime(&start, &stop);
  EXPECT_EQ(stamper.Transform(sample), S_OK);
  EXPECT_EQ(stamper.MediaStart(), 41);
  EXPECT_EQ(stamper.MediaStop(), 42);

  // A sample without media times leaves the stored pair at 41 and 42.
  sample.SetMediaTime(nullptr, nullptr);
  EXPECT_EQ(stamper.Transform(sample), S_OK);
  EXPECT_EQ(stamper.MediaStart(), 41);
  EXPECT_EQ(stamper.MediaStop(), 42);
  // The sample's bytes come through unchanged.
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[2], 3);
}

TEST(MediaStamper, NamesTheLastFrameOfASplitterStream) {
  QTemporaryDir dir{PipelineScratch()};
  const QString clip = GenerateClip(dir.path(), QStringLiteral("stamp.avi"), {"--frames", "37"});
  // The stamper taps the date scene graph after the detector.
  const std::unique_ptr<Graph> g = commands::NewGraph();
  auto stamper = std::make_shared<TDV_MediaStamper>();
  // The stamper goes into the date scene graph with a new detector; a falsy result from RunToEnd
  // is the expected success.
  ASSERT_TRUE(commands::BuildDateSceneGraph(*g, clip, std::make_shared<Tdv_sceneDetect>(), stamper));
  EXPECT_FALSE(commands::RunToEnd(*g));
  const auto* renderer = dynamic_cast<const NullRenderer*>(g->FindFilterByName(u"nullrender"));
  ASSERT_NE(renderer, nullptr);
  // The 37 generated frames are numbered 0 to 36, so the last one carries media times 36 to 37,
  // and the renderer got all 37.
  EXPECT_EQ(stamper->MediaStart(), 36);
  EXPECT_EQ(stamper->MediaStop(), 37);
  EXPECT_EQ(renderer->SamplesRendered(), 37);
}

}  // namespace
}  // namespace tavrin::filters::test
