// The content detector on hand-made pictures (the counts that decide a
// cut) and in the pipeline that finds the cuts of a generated clip.
#include "commands/PipelineRun.h"
#include "commands/SceneFileGraphs.h"
#include "filters/FilterIdentity.h"
#include "filters/TDV_MediaStamper.h"
#include "filters/TSceneDetectContenu.h"
#include "media/PipelineTestSupport.h"
#include "media/TestFilters.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin::filters {
namespace {

using namespace media;

constexpr std::size_t kPalPicture = 720 * 576 * 3;
constexpr std::size_t kPalSampled = 3134;  // bytes 0, 397, ... below kPalPicture

struct Recorder {
  std::vector<std::int32_t> cuts;
  int ends = 0;
  std::vector<std::string> order;
  void Attach(TSceneDetectContenu& d) {
    d.OnCut = [this](std::int32_t frame) {
      cuts.push_back(frame);
      order.push_back("cut");
    };
    d.OnContentEnd = [this] {
      ++ends;
      order.push_back("end");
    };
  }
};

void Show(TSceneDetectContenu& d, std::vector<std::uint8_t>& picture) {
  MediaSample s(nullptr, picture.data(), std::int32_t(picture.size()));
  ASSERT_EQ(s.SetActualDataLength(std::int32_t(picture.size())), S_OK);
  ASSERT_EQ(d.Transform(s), S_OK);
}

// Flips the first `n` sampled bytes between 0 and 200: exactly `n` samples
// change.
void Flip(std::vector<std::uint8_t>& picture, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) picture[i * TSceneDetectContenu::kSampleStep] ^= 200;
}

TEST(SceneDetectContenuTest, CutNeedsAThirdOfTheSamplesAndTwiceEachOfTheLastThreeCounts) {
  struct Case {
    const char* name;
    std::vector<std::size_t> changedPerPicture;  // after a black first picture
    std::vector<std::int32_t> cuts;              // picture indexes, the black one being 0
  };
  const std::vector<Case> cases = {
      {"hard cut after stills", {0, 0, 1000}, {3}},
      {"939 changed samples are too few", {0, 0, 939}, {}},
      {"940 are enough", {0, 0, 940}, {3}},
      {"not more than twice the picture three back", {600, 0, 0, 1200}, {}},
      {"more than twice it", {600, 0, 0, 1201}, {4}},
      {"four back no longer counts", {600, 0, 0, 0, 1200}, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSceneDetectContenu d;
    Recorder r;
    r.Attach(d);
    std::vector<std::uint8_t> picture(kPalPicture, 0);
    Show(d, picture);
    for (const std::size_t n : c.changedPerPicture) {
      Flip(picture, n);
      Show(d, picture);
    }
    EXPECT_EQ(r.cuts, c.cuts);
  }
}

TEST(SceneDetectContenuTest, FadeReportsOnceAndStillsNever) {
  TSceneDetectContenu d;
  Recorder r;
  r.Attach(d);
  // 40 % of the samples change in every picture, from the first on.
  std::vector<std::uint8_t> picture(kPalPicture, 0);
  for (int k = 0; k < 8; ++k) {
    Flip(picture, kPalSampled * 4 / 10);
    Show(d, picture);
  }
  EXPECT_EQ(r.cuts, (std::vector<std::int32_t>{0}));

  TSceneDetectContenu still;
  Recorder s;
  s.Attach(still);
  std::vector<std::uint8_t> grey(kPalPicture, 10);
  for (int k = 0; k < 5; ++k) Show(still, grey);
  EXPECT_TRUE(s.cuts.empty());
  EXPECT_EQ(still.ChangeHistory(), (std::array<std::int32_t, 3>{0, 0, 0}));
}

TEST(SceneDetectContenuTest, FirstPictureComparesWithZerosAndStateOutlivesARun) {
  const MediaType rgb = RgbVideoType(MEDIASUBTYPE_RGB24, 720, 576, 400000);
  Graph g;
  auto source = std::make_shared<media::test::PushSource>(rgb, std::int32_t(kPalPicture));
  auto stamper = std::make_shared<TDV_MediaStamper>();
  auto detector = std::make_shared<TSceneDetectContenu>();
  auto sink = std::make_shared<media::test::RecordingSink>();
  detector->Stamper = stamper.get();
  Recorder r;
  r.Attach(*detector);
  g.AddFilter(source, QStringLiteral("source"));
  g.AddFilter(stamper, QStringLiteral("MediaStamper"));
  g.AddFilter(detector, QStringLiteral("scenedetectContenu"));
  g.AddFilter(sink, QStringLiteral("sink"));
  ASSERT_EQ(g.ConnectDirect(source->Output(), stamper->Input()), S_OK);
  ASSERT_EQ(g.ConnectDirect(stamper->Output(), detector->Input()), S_OK);
  ASSERT_EQ(g.ConnectDirect(detector->Output(), sink->Input()), S_OK);

  const auto push = [&](std::int64_t frame, std::uint8_t value) {
    EXPECT_EQ(source->Push([&](MediaSample& s) {
                std::fill_n(s.GetPointer(), kPalPicture, value);
                const std::int64_t stop = frame + 1;
                s.SetMediaTime(&frame, &stop);
              }),
              S_OK);
  };
  ASSERT_EQ(g.Pause(), S_OK);
  push(40, 120);  // bright against the zeros of a new detector: a cut
  push(41, 120);
  push(42, 120);
  ASSERT_EQ(g.Stop(), S_OK);
  EXPECT_EQ(r.cuts, (std::vector<std::int32_t>{40, 42}));
  EXPECT_EQ(r.order, (std::vector<std::string>{"cut", "cut", "end"}));

  // The next run starts from the last picture of the previous one.
  ASSERT_EQ(g.Pause(), S_OK);
  push(7, 120);
  ASSERT_EQ(g.Stop(), S_OK);
  EXPECT_EQ(r.cuts, (std::vector<std::int32_t>{40, 42, 7}));
  EXPECT_EQ(r.ends, 2);
}

TEST(SceneDetectContenuTest, IdentityAndAcceptedTypes) {
  TSceneDetectContenu d;
  EXPECT_EQ(d.ClassId(), kSceneDetectContenuIdentity.classId);
  EXPECT_FALSE(d.ModifiesData());
  EXPECT_EQ(d.CheckInputType(RgbVideoType(MEDIASUBTYPE_RGB24, 720, 576, 400000)), S_OK);
  EXPECT_EQ(d.CheckInputType(RgbVideoType(MEDIASUBTYPE_RGB32, 720, 576, 400000)), E_FAIL);
  EXPECT_EQ(d.CheckInputType(DvVideoType(DvSystem::System625_50, std::nullopt)), E_FAIL);

  // Pictures shorter than the sampling step still compare their first byte;
  // an empty one compares nothing.
  Recorder r;
  r.Attach(d);
  std::vector<std::uint8_t> tiny(10, 200);
  Show(d, tiny);
  EXPECT_EQ(d.ChangeHistory()[0], 1);
  tiny.clear();
  Show(d, tiny);
  EXPECT_EQ(d.ChangeHistory()[0], 0);
}

// The content scene graph: file, AVI splitter, stamper, the decoders the
// graph inserts, content detector, null renderer.
std::vector<std::int32_t> CutsOfClip(const QString& path) {
  const std::unique_ptr<Graph> g = commands::NewGraph();
  auto stamper = std::make_shared<TDV_MediaStamper>();
  auto detector = std::make_shared<TSceneDetectContenu>();
  Recorder r;
  r.Attach(*detector);
  const commands::DvSourceHead head = commands::BuildContentSceneGraph(*g, path, detector, stamper);
  EXPECT_TRUE(head) << head.failure.text.toStdString();
  EXPECT_FALSE(commands::RunToEnd(*g));
  EXPECT_EQ(r.ends, 1);
  return r.cuts;
}

TEST(SceneDetectContenuPipelineTest, FindsTheHardCutsOfAGeneratedClip) {
  QTemporaryDir dir(media::test::PipelineScratch());
  const QString cuts =
      media::test::GenerateClip(dir.path(), "cuts.avi", {"--frames", "40", "--cut", "12", "--cut", "27"});
  const QString still = media::test::GenerateClip(dir.path(), "still.avi", {"--frames", "30"});
  const QString ntsc =
      media::test::GenerateClip(dir.path(), "ntsc.avi", {"--system", "ntsc", "--frames", "40", "--cut", "20"});

  // The first picture of a new detector is compared with nothing and may
  // count as a cut; the command leaves out a cut at frame 0. The last entry
  // is the final frame, reported at stop.
  const auto withoutFrame0 = [](std::vector<std::int32_t> v) {
    std::erase(v, 0);
    return v;
  };
  EXPECT_EQ(withoutFrame0(CutsOfClip(cuts)), (std::vector<std::int32_t>{12, 27, 39}));
  EXPECT_EQ(withoutFrame0(CutsOfClip(still)), (std::vector<std::int32_t>{29}));
  EXPECT_EQ(withoutFrame0(CutsOfClip(ntsc)), (std::vector<std::int32_t>{20, 39}));
}

}  // namespace
}  // namespace tavrin::filters
