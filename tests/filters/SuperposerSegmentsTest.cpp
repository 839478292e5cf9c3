// The overlay's account of the DV segments its caption touches, on the
// planar pictures of both systems: every sample it changes lies in a touched
// segment's macroblocks, and with blanking asked for, the other macroblocks
// go out flat grey, but only while the detector holds the source frame
// whose bytes will replace them.
#include "dv/DvSegments.h"
#include "filters/Tdv_Superposer.h"
#include "filters/Tdv_sceneDetect.h"
#include "media/Graph.h"
#include "media/MediaType.h"
#include "media/RendererBase.h"
#include "media/PipelineTestSupport.h"
#include "media/TestFilters.h"
#include "stages/PictureFormat.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace tavrin::filters {
namespace {

using namespace tavrin::media;
using namespace tavrin::media::test;

class Sink final : public RendererBase {
 public:
  Sink() : RendererBase(QStringLiteral("In"), false) {}
  std::vector<QByteArray> pictures;

 protected:
  HRESULT CheckMediaType(const MediaType&) override { return S_OK; }
  HRESULT RenderSample(MediaSample& s) override {
    pictures.emplace_back(reinterpret_cast<const char*>(s.GetPointer()), s.GetActualDataLength());
    return S_OK;
  }
};

void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "test_filters";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

constexpr char kFill = 0x50;  // a picture the blank grey differs from

// One picture through source → overlay → sink.
QByteArray Draw(Tdv_Superposer& overlay, const MediaType& type, int bytes) {
  Graph g;
  auto source = std::make_shared<PushSource>(type, bytes);
  auto sink = std::make_shared<Sink>();
  // The graph holds its stages by shared pointer; the test keeps the overlay.
  std::shared_ptr<Tdv_Superposer> held(&overlay, [](Tdv_Superposer*) {});
  g.AddFilter(source, QStringLiteral("source"));
  g.AddFilter(held, QStringLiteral("overlay"));
  g.AddFilter(sink, QStringLiteral("sink"));
  EXPECT_EQ(g.ConnectDirect(source->Output(), overlay.Input()), S_OK);
  EXPECT_EQ(g.ConnectDirect(overlay.Output(), sink->Input()), S_OK);
  EXPECT_EQ(g.Run(), S_OK);
  EXPECT_EQ(source->Push([](MediaSample& s) { std::fill_n(s.GetPointer(), s.GetActualDataLength(), kFill); }), S_OK);
  EXPECT_EQ(g.Stop(), S_OK);
  g.Clear();
  return sink->pictures.size() == 1 ? sink->pictures[0] : QByteArray();
}

// One DV frame's worth of bytes through a detector that keeps frames.
void KeepAFrame(Tdv_sceneDetect& detector, DvSystem system) {
  Graph g;
  const auto size = std::int32_t(DvSystemFacts(system).frameSize);
  auto source = std::make_shared<PushSource>(DvVideoType(system, std::nullopt), size);
  auto sink = std::make_shared<Sink>();
  std::shared_ptr<Tdv_sceneDetect> held(&detector, [](Tdv_sceneDetect*) {});
  g.AddFilter(source, QStringLiteral("source"));
  g.AddFilter(held, QStringLiteral("detector"));
  g.AddFilter(sink, QStringLiteral("sink"));
  detector.SetKeepFrames(true);
  ASSERT_EQ(g.ConnectDirect(source->Output(), detector.Input()), S_OK);
  ASSERT_EQ(g.ConnectDirect(detector.Output(), sink->Input()), S_OK);
  ASSERT_EQ(g.Run(), S_OK);
  ASSERT_EQ(source->Push([](MediaSample& s) { std::fill_n(s.GetPointer(), s.GetActualDataLength(), 0x11); }), S_OK);
  ASSERT_EQ(g.Stop(), S_OK);
  g.Clear();
  ASSERT_EQ(detector.KeptFrame().size(), std::size_t(size));
}

TEST(SuperposerSegmentsTest, TouchedSegmentsHoldTheCaptionAndOnlyTheRestIsBlanked) {
  EnsureGuiApplication();
  const struct {
    DvSystem system, other;
    Guid subtype;
    int height, shiftX, shiftY;
  } cases[] = {{DvSystem::System625_50, DvSystem::System525_60, MEDIASUBTYPE_I420, 576, 1, 1},
               {DvSystem::System525_60, DvSystem::System625_50, MEDIASUBTYPE_Y41B, 480, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    const DvSegmentMap& map = DvSegments(c.system);
    const int w = 720, h = c.height, cw = w >> c.shiftX, ch = h >> c.shiftY;
    const int bytes = w * h + 2 * cw * ch;
    const MediaType type = PlanarVideoType(c.subtype, w, h, 400000);

    Tdv_sceneDetect detector;
    Tdv_Superposer overlay(detector);
    TCaptionSettings caption;
    caption.Template1 = QStringLiteral("Summer 1999");
    caption.Template2 = QStringLiteral("12:34:56");
    overlay.SetCaptionSettings(caption);
    overlay.SetFont({QStringLiteral("Arial"), -21, Qt::white, true, false, false});
    overlay.SetBorderSize(3);  // the outline is part of what is touched
    overlay.SetBlankUntouched(true);

    // No source frame kept: nothing may be blanked, whatever was asked.
    const QByteArray drawn = Draw(overlay, type, bytes);
    ASSERT_EQ(drawn.size(), bytes);
    ASSERT_TRUE(overlay.TouchedSegments(c.system));
    EXPECT_FALSE(overlay.TouchedSegments(c.other));
    const DvSegmentSet touched = *overlay.TouchedSegments(c.system);
    EXPECT_GT(touched.count(), 0u);
    EXPECT_LT(touched.count(), std::size_t(map.segments) / 6);

    std::vector<bool> inside(std::size_t(w) * h);
    for (int s = 0; s < map.segments; ++s)
      if (touched.test(std::size_t(s)))
        for (const DvMacroblock& mb : map.Segment(s))
          for (int y = mb.y; y < mb.y + mb.height; ++y)
            std::fill_n(inside.begin() + std::ptrdiff_t(y) * w + mb.x, mb.width, true);
    // The pixel each sample of the planar picture stands for.
    const auto pixelOf = [&](int at) {
      if (at < w * h) return std::size_t(at);
      const int c2 = (at - w * h) % (cw * ch);
      return std::size_t(c2 / cw << c.shiftY) * std::size_t(w) + std::size_t(c2 % cw << c.shiftX);
    };
    int changed = 0, changedOutside = 0;
    for (int at = 0; at < bytes; ++at) {
      if (drawn[at] == kFill) continue;
      ++changed;
      changedOutside += !inside[pixelOf(at)];
    }
    EXPECT_GT(changed, 500);
    EXPECT_EQ(changedOutside, 0);

    // With the source frame held: the caption's segments as drawn, the rest
    // flat grey.
    KeepAFrame(detector, c.system);
    const QByteArray blanked = Draw(overlay, type, bytes);
    ASSERT_EQ(blanked.size(), bytes);
    EXPECT_EQ(*overlay.TouchedSegments(c.system), touched);
    int wrong = 0;
    for (int at = 0; at < bytes; ++at)
      wrong += blanked[at] != (inside[pixelOf(at)] ? drawn[at] : char(0x80));
    EXPECT_EQ(wrong, 0);

    // A frame of the other system held: no promise holds, nothing blanked.
    KeepAFrame(detector, c.other);
    EXPECT_EQ(Draw(overlay, type, bytes), drawn);
  }
}

}  // namespace
}  // namespace tavrin::filters
