// The date detector inside a pipeline: the "when" rule that limits the
// caption texts to the first frames of the file, of each scene or of each
// day, and the display time converted with the stream's frame duration.
#include "filters/SceneDetectTestSupport.h"

namespace tavrin::filters::test {
namespace {

// A change between shown and withdrawn texts, at a frame.
struct Shown {
  std::uint32_t frame;
  bool shown;
  friend bool operator==(const Shown&, const Shown&) = default;
};
void PrintTo(const Shown& s, std::ostream* os) { *os << (s.shown ? "shown@" : "withdrawn@") << s.frame; }

struct WhenCase {
  const char* name;
  TWhenMode mode;
  QStringList options;
  std::vector<Shown> expected;
};
void PrintTo(const WhenCase& c, std::ostream* os) { *os << c.name; }

class WhenRule : public ::testing::TestWithParam<WhenCase> {
 protected:
  QTemporaryDir dir_{PipelineScratch()};
};

TEST_P(WhenRule, ShowsAndWithdrawsTheTextsAtTheseFrames) {
  const WhenCase& c = GetParam();
  const QString clip = GenerateClip(dir_.path(), QStringLiteral("when.avi"), c.options);
  RecordingDetector r;
  Tdv_sceneDetect& d = *r.detector;
  std::vector<Shown> changes;
  d.SetWhenMode(c.mode);
  d.SetTextCallback([&](const TDVFrameInfo& info, const QString& t1, const QString&) {
    const bool shown = !t1.isEmpty();
    if (changes.empty() || changes.back().shown != shown) changes.push_back({info.FrameNumber, shown});
  });
  ASSERT_TRUE(RunThroughDetector(clip, r.detector));
  EXPECT_EQ(changes, c.expected);
}

// 125 frames of display (5 s at 25 frames a second). The texts of the
// first run are given at frame 0 in every mode: the previous datecode is 0.
INSTANTIATE_TEST_SUITE_P(
    Generated, WhenRule,
    ::testing::Values(
        WhenCase{"permanently", TWhenMode::Permanently, {"--frames", "200"}, {{0, true}, {200, false}}},
        // The countdown starts at 124 and is decreased before it is tested.
        WhenCase{"once", TWhenMode::Once, {"--frames", "200"}, {{0, true}, {123, false}}},
        // A jump of an hour at 200 starts a scene; 2 s steps do not.
        WhenCase{"each_scene",
                 TWhenMode::EachScene,
                 {"--frames", "400", "--jump", "200=2005-06-14 11:20:30"},
                 {{0, true}, {125, false}, {200, true}, {325, false}}},
        WhenCase{"each_scene_backwards",
                 TWhenMode::EachScene,
                 {"--frames", "300", "--jump", "150=2005-06-14 10:20:29"},
                 {{0, true}, {125, false}, {150, true}, {275, false}}},
        // Midnight at frame 250; at 400 the datecode skips a month and
        // lands on the same day of the month.
        WhenCase{"each_day",
                 TWhenMode::EachDay,
                 {"--frames", "500", "--start", "2005-06-14 23:59:50", "--jump", "400=2005-07-15 00:00:30"},
                 {{0, true}, {125, false}, {250, true}, {375, false}, {400, true}, {500, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WhenRuleDuration, ConvertsSecondsWithTheStreamsFrameDuration) {
  QTemporaryDir dir{PipelineScratch()};
  Tdv_sceneDetect before;
  before.SetDurationSeconds(10);  // no stream yet: stays in frames
  EXPECT_EQ(before.DisplayFrames(), 125);

  struct Case {
    QStringList options;
    std::int64_t duration;
    int seconds;
    int frames;
  };
  // seconds x 10^7 / duration, rounded: 300 s passes the 32-bit product.
  const Case cases[] = {
      {{"--frames", "5"}, 400000, 300, 7500},
      {{"--frames", "5"}, 400000, 5, 125},
      {{"--frames", "5", "--type", "1"}, 400000, 86400, 2160000},
      // Type 2 takes the header's duration (10^7 x 1001 / 30000, truncated),
      // type 1 the system's.
      {{"--frames", "5", "--system", "ntsc"}, 333666, 10, 300},  // 299.70
      {{"--frames", "5", "--system", "ntsc", "--type", "1"}, 333667, 3600, 107892},  // 107892.0001
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString clip = GenerateClip(dir.path(), QStringLiteral("d%1.avi").arg(n++), c.options);
    auto d = std::make_shared<Tdv_sceneDetect>();
    ASSERT_TRUE(RunThroughDetector(clip, d));
    EXPECT_EQ(d->AvgFrameDuration(), c.duration) << c.options.join(' ').toStdString();
    d->SetDurationSeconds(c.seconds);
    EXPECT_EQ(d->DisplayFrames(), c.frames) << c.seconds;
  }
}

TEST(WhenRuleDuration, ALongerDisplayTimeHoldsTheTextsLonger) {
  QTemporaryDir dir{PipelineScratch()};
  const QString clip = GenerateClip(dir.path(), QStringLiteral("long.avi"), {"--frames", "120"});
  auto d = std::make_shared<Tdv_sceneDetect>();
  ASSERT_TRUE(RunThroughDetector(clip, d));  // learns the frame duration
  d->SetWhenMode(TWhenMode::Once);
  d->SetDurationSeconds(4);  // 100 frames
  std::vector<std::uint32_t> withdrawn;
  d->SetTextCallback([&](const TDVFrameInfo& info, const QString& t1, const QString&) {
    if (t1.isEmpty()) withdrawn.push_back(info.FrameNumber);
  });
  ASSERT_TRUE(RunThroughDetector(clip, d));
  EXPECT_EQ(withdrawn, std::vector<std::uint32_t>{98});
}

}  // namespace
}  // namespace tavrin::filters::test
