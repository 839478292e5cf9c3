// The comb remover on small hand-made pictures, and the deinterlacing stage
// on a bottom-up 24-bit sample as the DV decoder hands it over.
#include "filters/DeinterlacePicture.h"
#include "filters/FilterIdentity.h"
#include "filters/Tdv_deinter.h"
#include "media/Graph.h"
#include "media/TestFilters.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tavrin::filters {
namespace {

using namespace media;

using Bgr = std::array<std::uint8_t, 3>;

// A top-down picture with its masks, filled with one colour.
struct TestPicture {
  TestPicture(int w, int h, Bgr fill) : width(w), height(h), pixels(std::size_t(w * h * 3)) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Set(x, y, fill);
  }
  void Set(int x, int y, Bgr c) {
    for (int k = 0; k < 3; ++k) pixels[std::size_t((y * width + x) * 3 + k)] = c[std::size_t(k)];
  }
  Bgr At(int x, int y) const {
    const std::size_t at = std::size_t((y * width + x) * 3);
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
  }
  // Deinterlaced copy.
  TestPicture Deinterlaced() const {
    TestPicture out(width, height, {});
    std::vector<std::uint8_t> comb(std::size_t(width * height), 0xAA), kept(comb.size(), 0xAA);
    DeinterlacePicture(ConstPicture24{pixels.data(), width * 3, width, height},
                       Picture24{out.pixels.data(), width * 3, width, height},
                       PictureMask{comb.data(), width, width, height}, PictureMask{kept.data(), width, width, height});
    return out;
  }
  int width, height;
  std::vector<std::uint8_t> pixels;
};

constexpr Bgr kGrey{100, 100, 100};
constexpr Bgr kWhite{230, 230, 230};

TEST(DeinterlacePictureTest, StillPictureAndLoneCombedPixelStayAsTheyAre) {
  TestPicture still(8, 8, kGrey);
  for (int y = 0; y < 8; ++y) still.Set(3, y, kWhite);  // a vertical line, not combed
  EXPECT_EQ(still.Deinterlaced().pixels, still.pixels);

  TestPicture stripe(8, 8, kGrey);
  stripe.Set(4, 3, kWhite);  // combed, but alone on its row
  EXPECT_EQ(stripe.Deinterlaced().pixels, stripe.pixels);
}

TEST(DeinterlacePictureTest, CombedEdgeOnAnOddRowBecomesTheAverageOfItsNeighbours) {
  TestPicture p(8, 10, kGrey);
  const Bgr above{10, 20, 30}, below{150, 160, 171};  // the grey lies between them
  for (int x = 0; x < 8; ++x) {
    p.Set(x, 4, above);
    p.Set(x, 6, below);
  }
  for (int x = 2; x <= 3; ++x) p.Set(x, 5, kWhite);
  const TestPicture out = p.Deinterlaced();
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(out.At(x, 4), above);
    EXPECT_EQ(out.At(x, 6), below);
    EXPECT_EQ(out.At(x, 5), ((x == 2 || x == 3) ? Bgr{80, 90, 100} : kGrey)) << x;
  }
}

TEST(DeinterlacePictureTest, TheLastRowOfAnEvenHeightIsNeverChanged) {
  TestPicture p(6, 4, kGrey);
  for (int x = 0; x < 6; ++x) p.Set(x, 3, kWhite);  // combed against row 2, no row below
  for (int x = 0; x < 6; ++x) p.Set(x, 1, kWhite);  // combed between rows 0 and 2
  const TestPicture out = p.Deinterlaced();
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(out.At(x, 3), kWhite);
    EXPECT_EQ(out.At(x, 1), kGrey);
  }
}

TEST(DeinterlacePictureTest, GreenDifferenceThresholdLiesBetween22And23) {
  for (const int diff : {22, 23}) {
    TestPicture p(4, 3, kGrey);
    for (int x = 0; x < 4; ++x) p.Set(x, 1, Bgr{100, std::uint8_t(100 + diff), 100});
    const TestPicture out = p.Deinterlaced();
    EXPECT_EQ(out.At(1, 1), diff == 23 ? kGrey : p.At(1, 1)) << diff;
  }
}

// source -> deinterlacer -> recording sink, connected.
struct DeinterChain {
  DeinterChain(const MediaType& type, std::int32_t bufferSize)
      : source(std::make_shared<media::test::PushSource>(type, bufferSize)) {
    connected = media::test::AddChain(g, source, deinter, sink);
  }
  Graph g;
  std::shared_ptr<media::test::PushSource> source;
  std::shared_ptr<Tdv_deinter> deinter = std::make_shared<Tdv_deinter>();
  std::shared_ptr<media::test::RecordingSink> sink = std::make_shared<media::test::RecordingSink>();
  bool connected = false;
};

// The stage finds the rows of the sample from the bottom up and pads them
// to 4 bytes: a 5-pixel-wide picture has 16-byte rows.
TEST(DeinterTest, WorksOnBottomUpPaddedRowsOfTheSample) {
  constexpr int kW = 5, kH = 7;
  constexpr std::ptrdiff_t kRow = 16;
  ASSERT_EQ(Dib24RowBytes(kW), kRow);
  const MediaType rgb = RgbVideoType(MEDIASUBTYPE_RGB24, kW, kH, 400000);

  DeinterChain c(rgb, std::int32_t(kRow * kH));
  ASSERT_TRUE(c.connected);
  Graph& g = c.g;
  Tdv_deinter* deinter = c.deinter.get();
  ASSERT_EQ(g.Pause(), S_OK);
  EXPECT_EQ(deinter->Width(), kW);
  EXPECT_EQ(deinter->Height(), kH);
  EXPECT_EQ(deinter->BitmapHeader().bitCount, 24);

  // Displayed row r is buffer row kH - 1 - r. Row 3 is combed white over its
  // whole width between grey rows; the padding bytes hold a marker.
  std::vector<std::uint8_t> buffer(std::size_t(kRow * kH), 0x5A);
  for (int r = 0; r < kH; ++r)
    for (int x = 0; x < kW * 3; ++x) buffer[std::size_t((kH - 1 - r) * kRow + x)] = r == 3 ? 230 : 100;
  MediaSample sample(nullptr, buffer.data(), std::int32_t(buffer.size()));
  ASSERT_EQ(sample.SetActualDataLength(std::int32_t(buffer.size())), S_OK);
  ASSERT_EQ(deinter->Transform(sample), S_OK);
  for (int r = 0; r < kH; ++r) {
    for (int x = 0; x < kW * 3; ++x) EXPECT_EQ(buffer[std::size_t((kH - 1 - r) * kRow + x)], 100) << r << "," << x;
    for (int x = kW * 3; x < kRow; ++x) EXPECT_EQ(buffer[std::size_t((kH - 1 - r) * kRow + x)], 0x5A);
  }

  // A sample too short for the picture fails.
  ASSERT_EQ(sample.SetActualDataLength(std::int32_t(kRow * kH - 1)), S_OK);
  EXPECT_EQ(deinter->Transform(sample), E_FAIL);
  ASSERT_EQ(g.Stop(), S_OK);
}

// The stage says it writes nothing, yet it does: a read-only picture (one
// a tee also hands to another branch) is deinterlaced in a copy and stays
// as it was decoded.
TEST(DeinterTest, AReadOnlyPictureIsDeinterlacedInACopy) {
  constexpr int kW = 4, kH = 6;
  const std::int32_t size = Dib24RowBytes(kW) * kH;
  DeinterChain c(RgbVideoType(MEDIASUBTYPE_RGB24, kW, kH, 400000), size);
  ASSERT_TRUE(c.connected);
  Graph& g = c.g;
  Tdv_deinter* deinter = c.deinter.get();
  media::test::PushSource* source = c.source.get();
  media::test::RecordingSink* sink = c.sink.get();
  ASSERT_FALSE(deinter->ModifiesData());
  ASSERT_EQ(g.Pause(), S_OK);

  // Displayed row 3 is combed white between grey rows.
  std::vector<std::uint8_t> picture(std::size_t(size), 100);
  std::fill_n(picture.begin() + (kH - 1 - 3) * Dib24RowBytes(kW), kW * 3, std::uint8_t(230));
  const std::uint8_t* pushed = nullptr;
  EXPECT_EQ(source->Push([&](MediaSample& s) {
              std::copy(picture.begin(), picture.end(), s.GetPointer());
              s.SetReadOnly(true);
              pushed = s.GetPointer();
            }),
            S_OK);
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), pushed));
  ASSERT_EQ(g.Stop(), S_OK);
  ASSERT_EQ(sink->Samples().size(), 1u);
  EXPECT_EQ(sink->Samples()[0].bytes, std::vector<std::uint8_t>(std::size_t(size), 100));
}

// Without a format block the stage cannot know the picture: it keeps the
// sizes it had and lets pictures by.
TEST(DeinterTest, WithoutAFormatBlockPicturesPassUnchanged) {
  MediaType bare;
  bare.majorType = MEDIATYPE_Video;
  bare.subtype = MEDIASUBTYPE_RGB24;
  bare.formatType = FORMAT_None;
  DeinterChain c(bare, 64);
  ASSERT_TRUE(c.connected);
  Graph& g = c.g;
  Tdv_deinter* deinter = c.deinter.get();
  media::test::PushSource* source = c.source.get();
  media::test::RecordingSink* sink = c.sink.get();
  ASSERT_EQ(deinter->StartStreaming(), S_FALSE);
  ASSERT_EQ(g.Pause(), S_OK);
  EXPECT_EQ(deinter->Width(), 0);
  EXPECT_EQ(source->Push([](MediaSample&) {}), S_OK);
  ASSERT_EQ(g.Stop(), S_OK);
  EXPECT_EQ(sink->Samples().size(), 1u);
}

TEST(DeinterTest, IdentityAndAcceptedTypes) {
  Tdv_deinter deinter;
  EXPECT_EQ(deinter.ClassId(), kDeinterIdentity.classId);
  EXPECT_TRUE(deinter.HasInterface(kOwnFilterInterface));
  EXPECT_FALSE(deinter.ModifiesData());
  EXPECT_EQ(deinter.CheckInputType(RgbVideoType(MEDIASUBTYPE_RGB24, 720, 576, 400000)), S_OK);
  EXPECT_EQ(deinter.CheckInputType(RgbVideoType(MEDIASUBTYPE_RGB32, 720, 576, 400000)), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(deinter.CheckInputType(DvVideoType(DvSystem::System625_50, std::nullopt)), VFW_E_TYPE_NOT_ACCEPTED);
}

}  // namespace
}  // namespace tavrin::filters
