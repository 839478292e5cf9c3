// The inlay: where the lines go, the "auto" size, the line templates, and
// what drawing changes in a picture (only the text's box), when, and in
// which rows of a bottom-up buffer.
#include "commands/PipelineRun.h"
#include "commands/ViewGraphs.h"
#include "filters/BurnInInlay.h"
#include "filters/FilterIdentity.h"
#include "filters/Tdv_Superposer.h"
#include "files/AviFichier.h"
#include "files/VideoSceneContext.h"
#include "media/PipelineTestSupport.h"
#include "media/TestFilters.h"
#include "stages/PictureFormat.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <climits>

namespace tavrin::filters {
namespace {

using namespace tavrin::media;
using namespace tavrin::media::test;

// Fonts need the application object; it goes before the program ends so
// that the font libraries release what they hold.
class GuiEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { app_.reset(); }
  void Ensure() {
    if (QGuiApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_filters";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QGuiApplication>(argc, argv);
  }

 private:
  std::unique_ptr<QGuiApplication> app_;
};

GuiEnvironment* const gui = static_cast<GuiEnvironment*>(::testing::AddGlobalTestEnvironment(new GuiEnvironment));

void EnsureGuiApplication() { gui->Ensure(); }

struct PlacementCase {
  const char* name;
  int width, height, posX, posY, alignment, h, w1, w2;
  TInlayPlacement expected;
};

TEST(SuperposerPlacementTest, LinesGoWhereTheAnchorAndAlignmentSay) {
  const PlacementCase cases[] = {
      // 720 x 576, anchor (920, 920) is (662, 529); an 18-pixel font puts
      // line 2's top at 511 and line 1's at 493.
      {"centred on the anchor", 720, 576, 920, 920, 1, 18, 100, 60, {612, 493, 632, 511}},
      // A long first line starts where the short second one is centred.
      {"left", 720, 576, 920, 920, 0, 18, 300, 60, {632, 493, 632, 511}},
      // Line 1 ends where line 2, centred on the anchor, ends.
      {"right", 720, 576, 920, 920, 2, 18, 100, 60, {592, 493, 632, 511}},
      // Centred in the picture whatever the X anchor.
      {"subtitle", 720, 576, 100, 920, 3, 18, 101, 60, {309, 493, 330, 511}},
      // Halves are dropped: 721 x 999 / 1000 = 720.279, 61 / 2 = 30.
      {"truncated halves", 721, 577, 999, 999, 1, 21, 61, 61, {690, 534, 690, 555}},
      {"anchor at the corner", 720, 576, 0, 0, 2, 21, 80, 40, {-60, -42, -20, -21}},
  };
  for (const PlacementCase& c : cases) {
    EXPECT_EQ(PlaceInlay(c.width, c.height, c.posX, c.posY, c.alignment, c.h, c.w1, c.w2), c.expected) << c.name;
  }
}

TEST(SuperposerPlacementTest, AutoSizeFollowsThePictureWidth) {
  EXPECT_EQ(AutoFontSize(720), -21);
  EXPECT_EQ(AutoFontSize(1024), -29);
  EXPECT_EQ(AutoFontSize(360), -10);
  EXPECT_EQ(FontPixelHeight(-21), 21);
  EXPECT_EQ(FontPixelHeight(16), 21);  // points at 96 pixels an inch
  EXPECT_EQ(FontPixelHeight(0), 1);
}

TEST(SuperposerSettingsTest, AnchorLimitsAndTheSubtitleAlignment) {
  Tdv_sceneDetect detector;
  Tdv_Superposer overlay(detector);
  EXPECT_EQ(overlay.ClassId(), kSuperposerIdentity.classId);
  EXPECT_EQ(overlay.GetPin(0)->Name(), QStringLiteral("XForm In"));
  EXPECT_EQ(overlay.GetPin(1)->Name(), QStringLiteral("XForm Out"));
  EXPECT_EQ(overlay.PosX(), 900);
  EXPECT_EQ(overlay.Alignment(), 2);
  overlay.SetAlignment(3);
  overlay.SetPosY(1200);
  EXPECT_EQ(overlay.PosY(), 1000);
  EXPECT_EQ(overlay.Alignment(), 3);
  overlay.SetPosX(-5);
  EXPECT_EQ(overlay.PosX(), 0);
  EXPECT_EQ(overlay.Alignment(), 1);
  overlay.SetAlignment(0);
  overlay.SetPosX(500);
  EXPECT_EQ(overlay.Alignment(), 0);
  overlay.SetBorderSize(9);
  EXPECT_EQ(overlay.BorderSize(), 5);
}

TEST(InlayTemplatesTest, WhatToInlayGivesTheLineTemplates) {
  EXPECT_EQ(ExpandInlayTemplates(TWhatToInlay::Datecode, "a", "b", nullptr), (TLineTemplates{"%D1", "%D2"}));
  EXPECT_EQ(ExpandInlayTemplates(TWhatToInlay::Timecode, "a", "b", nullptr), (TLineTemplates{"", "%T"}));
  // Without a file the templates stay as typed.
  EXPECT_EQ(ExpandInlayTemplates(TWhatToInlay::Personalized, "%F %d", "%T", nullptr),
            (TLineTemplates{"%F %d", "%T"}));
}

TEST(InlayTemplatesTest, PersonalizedTemplatesTakeTheFilesFacts) {
  QTemporaryDir dir(PipelineScratch());
  const QString copy = tavrin::test::CopyClip(QStringLiteral("type1_pal.avi"), dir.path());
  const QString holiday = dir.filePath(QStringLiteral("Summer in Biarritz.avi"));
  ASSERT_TRUE(QFile::rename(copy, holiday));
  const TaviFichier file(holiday);
  const TInlayFileFacts facts = InlayFactsOf(file);
  const TLineTemplates lines =
      ExpandInlayTemplates(TWhatToInlay::Personalized, "%D1 [%e] %c", "%F %D", &facts);
  // Every "%D" becomes the line's code, so a "%D1" typed on line 1 gains a 1.
  EXPECT_EQ(lines.Line1, "%D11 [.avi] " + file.Codec);
  EXPECT_EQ(lines.Line2, QStringLiteral("Summer in Biarritz %D2"));
  EXPECT_EQ(ExpandPersonalizedTemplate("%P|%I|%A|%U|%T", 1, facts),
            file.Folder + "|" + file.ImageText + file.AspectText + "|" + file.AudioFormatText + "|" +
                file.DurationText + "|%T");
  EXPECT_TRUE(file.Folder.endsWith('/'));
}

// Keeps a copy of every picture that reaches it.
class PictureSink final : public RendererBase {
 public:
  PictureSink() : RendererBase(QStringLiteral("In"), false) {}
  std::vector<QByteArray> pictures;
  std::size_t keep = SIZE_MAX;
  int received = 0;

 protected:
  HRESULT CheckMediaType(const MediaType&) override { return S_OK; }
  HRESULT RenderSample(MediaSample& s) override {
    if (received++ >= int(std::min<std::size_t>(keep, INT_MAX))) return S_OK;
    pictures.emplace_back(reinterpret_cast<const char*>(s.GetPointer()), s.GetActualDataLength());
    return S_OK;
  }
};

constexpr int kWidth = 360;
constexpr int kHeight = 288;
constexpr int kStride = kWidth * 3;

// Source → overlay → sink on uniform grey 360 x 288 pictures, bottom-up
// RGB unless another picture type is given.
struct OverlayChain {
  OverlayChain(MediaType type = RgbVideoType(MEDIASUBTYPE_RGB24, kWidth, kHeight, 400000),
               std::int32_t bytes = kStride * kHeight)
      : source(std::make_shared<PushSource>(std::move(type), bytes)) {
    EnsureGuiApplication();
    g.AddFilter(source, QStringLiteral("source"));
    g.AddFilter(overlay, QStringLiteral("overlay"));
    g.AddFilter(sink, QStringLiteral("sink"));
    TCaptionSettings caption;
    caption.Template1 = QStringLiteral("Summer 1999");
    caption.Template2 = QStringLiteral("12:34:56");
    overlay->SetCaptionSettings(caption);
    overlay->SetFont({QStringLiteral("Arial"), -1, Qt::white, true, false, false});
  }
  bool Connect() {
    return g.ConnectDirect(source->Output(), overlay->Input()) == S_OK &&
           g.ConnectDirect(overlay->Output(), sink->Input()) == S_OK;
  }
  HRESULT Push() {
    return source->Push([](MediaSample& s) { std::fill_n(s.GetPointer(), s.GetActualDataLength(), 0x80); });
  }
  Graph g;
  std::shared_ptr<PushSource> source;
  Tdv_sceneDetect detector;
  std::shared_ptr<Tdv_Superposer> overlay = std::make_shared<Tdv_Superposer>(detector);
  std::shared_ptr<PictureSink> sink = std::make_shared<PictureSink>();
};

// The box of changed pixels of a picture, in display rows (row 0 on top).
struct ChangedBox {
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
};

ChangedBox Changes(const QByteArray& picture) {
  ChangedBox box;
  for (int row = 0; row < kHeight; ++row) {
    const char* line = picture.constData() + std::ptrdiff_t(kHeight - 1 - row) * kStride;
    for (int x = 0; x < kWidth; ++x) {
      if (std::uint8_t(line[x * 3]) == 0x80 && std::uint8_t(line[x * 3 + 1]) == 0x80 &&
          std::uint8_t(line[x * 3 + 2]) == 0x80)
        continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, row);
      box.bottom = std::max(box.bottom, row);
    }
  }
  return box;
}

TEST(SuperposerDrawingTest, OnlyTheTextsBoxChangesAndTheOutlineWidensIt) {
  ChangedBox plain;
  for (const int border : {0, 5}) {
    SCOPED_TRACE(border);
    OverlayChain c;
    c.overlay->SetBorderSize(border);
    c.overlay->SetAlignment(1);
    c.overlay->SetPosX(500);
    ASSERT_TRUE(c.Connect());
    ASSERT_EQ(c.g.Run(), S_OK);
    ASSERT_EQ(c.Push(), S_OK);
    ASSERT_EQ(c.g.Stop(), S_OK);
    ASSERT_EQ(c.sink->pictures.size(), 1u);
    ASSERT_EQ(c.sink->pictures[0].size(), kStride * kHeight);
    EXPECT_EQ(c.overlay->Font().Size, -10);  // "auto" on 360 pixels

    // The lines' boxes from the font's own measures, widened by the outline
    // and two pixels of smoothing.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    font.setBold(true);
    const QFontMetrics m(font);
    const TInlayPlacement p = PlaceInlay(kWidth, kHeight, 500, 900, 1, 10, m.horizontalAdvance("Summer 1999"),
                                         m.horizontalAdvance("12:34:56"));
    const int margin = border + 2;
    const int left = std::min(p.X1, p.X2) - margin;
    const int right = std::max(p.X1 + m.horizontalAdvance("Summer 1999"), p.X2 + m.horizontalAdvance("12:34:56")) + margin;
    const int top = p.Y1 - margin;
    const int bottom = p.Y2 + m.height() + margin;

    const ChangedBox box = Changes(c.sink->pictures[0]);
    ASSERT_FALSE(box.Empty());
    EXPECT_GE(box.left, left);
    EXPECT_LE(box.right, right);
    EXPECT_GE(box.top, top);
    EXPECT_LE(box.bottom, bottom);
    // The text sits near the anchor (180, 259), low in the picture.
    EXPECT_GT(box.top, kHeight / 2);
    if (border == 0) {
      plain = box;
    } else {
      EXPECT_LE(box.left, plain.left - 4);
      EXPECT_GE(box.right, plain.right + 4);
      EXPECT_LE(box.top, plain.top - 4);
    }
  }
}

// The burn-in takes the anchor, the alignment, the font and the lines of the
// settings; the preview's outline, "when" and deinterlacing never reach it.
TEST(SuperposerDrawingTest, TheBurnInDrawsWithoutThePreviewsOutline) {
  TInlaySettings settings;
  settings.What = TWhatToInlay::Personalized;
  settings.Perso1 = QStringLiteral("Summer 1999");
  settings.Perso2 = QStringLiteral("Lake");
  settings.Font = {QStringLiteral("Arial"), -14, Qt::yellow, true, false, false};
  settings.IncrustX = 400;
  settings.IncrustY = 800;
  settings.Alignment = 3;
  settings.BorderSize = 5;
  settings.WhenIncrust = 2;
  settings.Deinterlace = true;

  QByteArray burnt;
  for (const bool previewFirst : {true, false}) {
    SCOPED_TRACE(previewFirst);
    OverlayChain c;
    if (previewFirst) {  // the overlay as the preview last set it
      c.overlay->SetBorderSize(5);
      c.overlay->SetWhenMode(TWhenMode::EachScene);
      c.overlay->SetDeinterlace(true);
      c.overlay->SetShowText(false);
    }
    ApplyBurnInInlay(*c.overlay, settings, 0, nullptr);
    EXPECT_EQ(c.overlay->BorderSize(), 0);
    EXPECT_EQ(c.overlay->WhenMode(), TWhenMode::Permanently);
    EXPECT_FALSE(c.overlay->Deinterlace());
    EXPECT_TRUE(c.overlay->ShowText());
    EXPECT_EQ(c.overlay->Alignment(), 3);
    EXPECT_EQ(c.overlay->PosX(), 400);
    EXPECT_EQ(c.overlay->PosY(), 800);
    EXPECT_EQ(c.overlay->Font(), settings.Font);
    ASSERT_TRUE(c.Connect());
    ASSERT_EQ(c.g.Run(), S_OK);
    ASSERT_EQ(c.Push(), S_OK);
    ASSERT_EQ(c.g.Stop(), S_OK);
    ASSERT_EQ(c.sink->pictures.size(), 1u);
    EXPECT_FALSE(Changes(c.sink->pictures[0]).Empty());
    if (previewFirst) burnt = c.sink->pictures[0];
    else EXPECT_TRUE(c.sink->pictures[0] == burnt);
  }
}

TEST(SuperposerDrawingTest, HiddenTextLeavesThePictureAndSnapshotsFollow) {
  OverlayChain c;
  c.overlay->SetShowText(false);
  ASSERT_TRUE(c.Connect());
  ASSERT_EQ(c.g.Run(), S_OK);
  c.overlay->ClearFrameShown();
  ASSERT_EQ(c.Push(), S_OK);
  EXPECT_TRUE(c.overlay->FrameShown());
  ASSERT_EQ(c.g.Stop(), S_OK);
  ASSERT_EQ(c.sink->pictures.size(), 1u);
  EXPECT_TRUE(Changes(c.sink->pictures[0]).Empty());
  EXPECT_EQ(c.overlay->FrameCounter(), 1);

  QImage target(90, 72, QImage::Format_RGB32);
  target.fill(Qt::black);
  c.overlay->DrawSnapshot(target);
  EXPECT_EQ(target.pixelColor(45, 36), QColor(0x80, 0x80, 0x80));
}

// "Once" for 5 s at 25 frames a second, once a run has told the frame
// duration: 125 frames, the countdown starting at 124 and decreased before
// it is tested, so frames 0 to 122 carry the inlay.
TEST(SuperposerDrawingTest, OnceShowsTheInlayForTheDisplayTime) {
  OverlayChain c;
  ASSERT_TRUE(c.Connect());
  ASSERT_EQ(c.g.Run(), S_OK);
  ASSERT_EQ(c.g.Stop(), S_OK);
  EXPECT_EQ(c.overlay->AvgFrameDuration(), 400000);
  c.overlay->SetWhenMode(TWhenMode::Once);
  c.overlay->SetDurationSeconds(5);
  ASSERT_EQ(c.g.Run(), S_OK);
  for (int k = 0; k < 130; ++k) ASSERT_EQ(c.Push(), S_OK);
  ASSERT_EQ(c.g.Stop(), S_OK);
  ASSERT_EQ(c.sink->pictures.size(), 130u);
  int last = -1;
  for (int k = 0; k < 130; ++k)
    if (!Changes(c.sink->pictures[std::size_t(k)]).Empty()) last = k;
  EXPECT_EQ(last, 122);
  EXPECT_FALSE(Changes(c.sink->pictures[0]).Empty());
}

// A DV clip decoded behind the date detector: the timecode of the frame
// each picture came from (01:02:03:04 on the first) is drawn where a
// right-aligned second line of that text goes, and nowhere else.
TEST(SuperposerDrawingTest, DrawsTheDetectorsTimecodeIntoDecodedPictures) {
  EnsureGuiApplication();
  std::vector<QByteArray> first;
  for (const bool show : {false, true}) {
    // The snapshot graph: source, splitter, detector, decoder, overlay.
    const std::unique_ptr<Graph> g = commands::NewGraph();
    auto detector = std::make_shared<Tdv_sceneDetect>();
    auto overlay = std::make_shared<Tdv_Superposer>(*detector);
    auto sink = std::make_shared<PictureSink>();
    sink->keep = 1;
    ASSERT_TRUE(commands::BuildSnapshotGraph(*g, ClipPath(QStringLiteral("type2_pal.avi")), detector, overlay, sink));
    const TLineTemplates lines = ExpandInlayTemplates(TWhatToInlay::Timecode, {}, {}, nullptr);
    TCaptionSettings caption;
    caption.Template1 = lines.Line1;
    caption.Template2 = lines.Line2;
    overlay->SetCaptionSettings(caption);
    overlay->SetFont({QStringLiteral("Arial"), -1, Qt::yellow, false, false, false});
    overlay->SetShowText(show);
    EXPECT_FALSE(commands::RunToEnd(*g));
    EXPECT_EQ(overlay->FrameCounter(), 25);
    ASSERT_EQ(sink->pictures.size(), 1u);
    first.push_back(sink->pictures[0]);
  }
  constexpr int w = 720, h = 576, stride = w * 3;
  ASSERT_EQ(first[0].size(), stride * h);
  ASSERT_EQ(first[1].size(), stride * h);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(21);
  const QFontMetrics m(font);
  const int width = m.horizontalAdvance(QStringLiteral("1:02:03:04"));
  const TInlayPlacement p = PlaceInlay(w, h, 900, 900, 2, 21, 0, width);
  int left = w, right = -1, top = h, bottom = -1;
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) {
      const qsizetype at = qsizetype(h - 1 - row) * stride + x * 3;
      if (first[0].mid(at, 3) == first[1].mid(at, 3)) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, row), bottom = std::max(bottom, row);
    }
  ASSERT_GE(right, 0) << "nothing drawn";
  EXPECT_NEAR(left, p.X2, 3);
  EXPECT_NEAR(right, p.X2 + width, 3);
  EXPECT_GE(top, p.Y2);
  EXPECT_LE(bottom, p.Y2 + m.height());
}

// The burn-in draws on the DV codec's own planar pictures: the same box as
// on RGB changes, white text is bright and colourless, and nothing else of
// the picture moves (no colour conversion touches it).
TEST(SuperposerDrawingTest, PlanarPicturesChangeOnlyInTheTextsBox) {
  OverlayChain rgb;
  ASSERT_TRUE(rgb.Connect());
  ASSERT_EQ(rgb.g.Run(), S_OK);
  ASSERT_EQ(rgb.Push(), S_OK);
  ASSERT_EQ(rgb.g.Stop(), S_OK);
  const ChangedBox expected = Changes(rgb.sink->pictures.at(0));
  ASSERT_FALSE(expected.Empty());

  for (const auto& [subtype, shiftX, shiftY] : {std::tuple{MEDIASUBTYPE_I420, 1, 1}, {MEDIASUBTYPE_Y41B, 2, 0}}) {
    SCOPED_TRACE(shiftX);
    const MediaType type = PlanarVideoType(subtype, kWidth, kHeight, 400000);
    const int chromaWidth = kWidth >> shiftX, chromaHeight = kHeight >> shiftY;
    const int bytes = kWidth * kHeight + 2 * chromaWidth * chromaHeight;
    OverlayChain c(type, bytes);
    ASSERT_TRUE(c.Connect());
    EXPECT_EQ(c.overlay->Output()->ConnectionType(), type);
    ASSERT_EQ(c.g.Run(), S_OK);
    c.overlay->ClearFrameShown();
    ASSERT_EQ(c.Push(), S_OK);
    ASSERT_EQ(c.g.Stop(), S_OK);
    EXPECT_TRUE(c.overlay->FrameShown());
    ASSERT_EQ(c.sink->pictures.size(), 1u);
    const QByteArray& picture = c.sink->pictures[0];
    ASSERT_EQ(picture.size(), bytes);

    ChangedBox box;
    int brightest = 0;
    for (int row = 0; row < kHeight; ++row)
      for (int x = 0; x < kWidth; ++x) {
        const int y = std::uint8_t(picture[row * kWidth + x]);
        brightest = std::max(brightest, y);
        if (y == 0x80) continue;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, row);
        box.bottom = std::max(box.bottom, row);
      }
    EXPECT_NEAR(box.left, expected.left, 2);
    EXPECT_NEAR(box.right, expected.right, 2);
    EXPECT_NEAR(box.top, expected.top, 2);
    EXPECT_NEAR(box.bottom, expected.bottom, 2);
    EXPECT_GE(brightest, 225);  // white is 235 in video levels
    for (int plane = 0; plane < 2; ++plane)
      for (int cy = 0; cy < chromaHeight; ++cy)
        for (int cx = 0; cx < chromaWidth; ++cx) {
          const int v = std::uint8_t(picture[kWidth * kHeight + (plane * chromaHeight + cy) * chromaWidth + cx]);
          const bool inside = (cx << shiftX) >= box.left - 4 && (cx << shiftX) <= box.right &&
                              (cy << shiftY) >= box.top - 2 && (cy << shiftY) <= box.bottom;
          if (!inside) ASSERT_EQ(v, 0x80) << cx << "," << cy;
          else EXPECT_NEAR(v, 0x80, 2) << cx << "," << cy;
        }
  }
}

TEST(SuperposerDrawingTest, RefusesPicturesItDoesNotDrawOn) {
  Tdv_sceneDetect detector;
  Tdv_Superposer overlay(detector);
  const MediaType rgb = RgbVideoType(MEDIASUBTYPE_RGB24, 8, 8, 400000);
  EXPECT_EQ(overlay.CheckInputType(rgb), S_OK);
  MediaType other = rgb;
  other.subtype = MEDIASUBTYPE_RGB32;
  EXPECT_EQ(overlay.CheckInputType(other), VFW_E_TYPE_NOT_ACCEPTED);
  other = rgb;
  other.formatType = FORMAT_None;
  EXPECT_EQ(overlay.CheckInputType(other), VFW_E_TYPE_NOT_ACCEPTED);
  other = rgb;
  other.subtype = MEDIASUBTYPE_YUY2;
  EXPECT_EQ(overlay.CheckInputType(other), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(overlay.CheckTransform(PlanarVideoType(MEDIASUBTYPE_I420, 8, 8, 400000), rgb), VFW_E_TYPE_NOT_ACCEPTED);
}

}  // namespace
}  // namespace tavrin::filters
