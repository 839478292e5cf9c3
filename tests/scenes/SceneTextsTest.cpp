/*
 * Tests the text helpers behind scene details and ComputeSceneDetails. Durations come in three
 * formats, positions in h:mm:ss:ff, thumbnails are fitted to a 320×240 box, and captions are split
 * into title and subtitle. Each case table runs under SCOPED_TRACE. The last test reads datecodes,
 * timecodes and pictures from a TableFrames and records which frames were sought.
 */
#include "SceneTestSupport.h"
#include "scenes/SceneDetails.h"
#include "scenes/SceneTimeTexts.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

TEST(SceneTexts, DurationsInTheThreeFormats) {
  struct Case {
    std::uint32_t frames;
    double rate;
    const char* format0;
    const char* format1;
    const char* format2;
  };
  const Case cases[] = {
      {250, 25, "10.00", "10:00", "10s 00fr"},
      {12, 25, "00.12", "00:12", "12fr"},
      {0, 25, "00.00", "00:00", "0fr"},
      {90000, 25, "1:00:00.00", "1:00:00:00", "1h 00mn 00s 00fr"},
      {1537, 25, "01:01.12", "01:01:12", "1mn 01s 12fr"},
      {30, 29.97, "01.00", "01:00", "1s 00fr"},  // 30 - 29.97 leaves 0.03 of a frame
      {29, 29.97, "00.29", "00:29", "29fr"},
      {1800, 30000.0 / 1001, "01:00.02", "01:00:02", "1mn 00s 02fr"},
      {2, 0, "??", "??", "??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " at " << c.rate);
    EXPECT_EQ(SceneDurationText(c.frames, c.rate, 0), c.format0);
    EXPECT_EQ(SceneDurationText(c.frames, c.rate, 1), c.format1);
    EXPECT_EQ(SceneDurationText(c.frames, c.rate, 2), c.format2);
  }
  // Formats other than 0–2 give an empty text, and so does a context without a current video.
  EXPECT_EQ(SceneDurationText(250, 25, 3), "");
  EXPECT_EQ(SceneDurationText(250, SceneContext()), "");  // no current video
}

// The frame part is what is left after whole seconds. For example, 249 at 25 is 9 s and 24 frames,
// and 2997 at 30000/1001 stays at 99 s 29 fr.
TEST(SceneTexts, PositionsCutTheFramesAfterTheSeconds) {
  struct Case {
    std::uint32_t frame;
    double rate;
    const char* text;
  };
  const Case cases[] = {
      {0, 25, "0:00:00:00"},
      {249, 25, "0:00:09:24"},
      {90000, 25, "1:00:00:00"},
      {2998, 29.97, "0:01:40:01"},  // 2998 - 100 x 29.97 is a hair below 1 in floating point
      {2997, 30000.0 / 1001, "0:01:39:29"},
      {7, 0, "??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(ScenePositionText(c.frame, c.rate), c.text);
  }
}

// The box is 320×240. When h×320 > 240×w, the height is fixed first: for 720×576, width =
// 720×240/576 = 300. Otherwise the width is: 720×480 gives 480×320/720 = 213.3, cut to 213. A zero
// side gives an empty size.
TEST(SceneTexts, ThumbnailsFitTheBoxWithTheirProportions) {
  struct Case {
    int w, h;
    QSize size;
  };
  const Case cases[] = {
      {720, 576, {300, 240}},  // 576 x 320 > 240 x 720
      {720, 480, {320, 213}},
      {720, 540, {320, 240}},  // PAL 4:3 at its display height
      {720, 405, {320, 180}},  // 16:9
      {640, 480, {320, 240}},
      {0, 480, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    EXPECT_EQ(FitThumbnail(c.w, c.h), c.size);
  }
  // The constructor fits the thumbnail from the context video's 720×540, so it is 320×240. A
  // context without a video leaves the size empty.
  const SceneContext context = test::PalContext();
  const TSceneClass scene(0, 10, context);
  EXPECT_EQ(scene.ThumbnailSize, QSize(320, 240));
  EXPECT_TRUE(scene.Thumbnail.isNull());  // no pixels before a picture is taken
  EXPECT_TRUE(TSceneClass(0, 10, SceneContext()).ThumbnailSize.isEmpty());
}

// Any of CRLF, LF or CR ends a line. The first line is the title and the second the subtitle, and
// anything after the second line is dropped ("a\r\rb" keeps only "a").
TEST(SceneTexts, SplitCaptionKeepsTwoLines) {
  struct Case {
    const char* text;
    const char* title;
    const char* subTitle;
  };
  const Case cases[] = {
      {"Sea\r\n", "Sea", ""},    {"\r\nWaves", "", "Waves"}, {"a\nb\rc", "a", "b"},
      {"a\r\rb", "a", ""},       {"only", "only", ""},       {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto [title, subTitle] = SplitCaption(QString::fromUtf8(c.text));
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(subTitle, c.subTitle);
  }
}

// Frame 0 has a date and timecode 0; the entry at 100 has neither, so frames 100 and on read
// nothing.
TEST(SceneDetails, ComeFromTheFirstFrameAndThePictureFromTheOffset) {
  const SceneContext context = test::PalContext();
  test::TableFrames frames(400, {{0, {test::Date(2006, 8, 12, 14, 3, 21), TTimecodeFields{0, 0, 0, 0}}},
                                 {100, {std::nullopt, std::nullopt}}});
  TSceneClass first(0, 100, context);
  ComputeSceneDetails(first, context, &frames);
  EXPECT_TRUE(first.Computed);
  EXPECT_EQ(first.Datecode, test::Date(2006, 8, 12, 14, 3, 21));
  EXPECT_EQ(first.DatecodeText, " 12/08/2006 14:03:21");
  EXPECT_EQ(first.TimecodeText, "00.00.00.00");
  EXPECT_EQ(first.StartText, "0:00:00:00");
  EXPECT_EQ(first.EndText, "0:00:03:24");
  EXPECT_EQ(first.Thumbnail.size(), QSize(320, 240));
  EXPECT_EQ(first.Thumbnail.pixelColor(5, 5), QColor(0, 0, 0));  // frame 0

  TSceneClass second(100, 250, context);
  second.ThumbOffset = 50;
  // ThumbOffset 50 takes the picture from frame 150. The seeks, 0 then 100 and 150, show that
  // scene 0 seeks its first frame only once, since its offset is 0.
  ComputeSceneDetails(second, context, &frames);
  EXPECT_EQ(second.Datecode, 0);  // no datecode leaves it alone
  EXPECT_EQ(second.DatecodeText, "N/A");
  EXPECT_EQ(second.TimecodeText, "N/A");
  EXPECT_EQ(second.StartText, "0:00:04:00");
  EXPECT_EQ(second.EndText, "0:00:09:24");
  EXPECT_EQ(second.Thumbnail.pixelColor(5, 5), QColor(150, 150, 150));  // frame 150
  EXPECT_EQ(frames.seeks, (std::vector<std::uint32_t>{0, 100, 150}));

  // Past the end of the video: nothing to read, the picture is not made.
  TSceneClass beyond(500, 600, context);
  // 500 is past the table's 400 frames, so Seek fails: the texts become N/A and no picture is
  // made.
  ComputeSceneDetails(beyond, context, &frames);
  EXPECT_TRUE(beyond.Computed);
  EXPECT_EQ(beyond.DatecodeText, "N/A");
  EXPECT_TRUE(beyond.Thumbnail.isNull());

  // Without a current video the picture is fitted from the frame itself.
  TSceneClass unsized(0, 10, SceneContext());
  ComputeSceneDetails(unsized, SceneContext(), &frames);
  EXPECT_EQ(unsized.Thumbnail.size(), QSize(300, 240));
  EXPECT_EQ(unsized.StartText, "??");

  // The error item [0, 0) has no last frame.
  TSceneClass empty(0, 0, context);
  // With no frame access at all, the empty range [0,0) still gets its end text and N/A for the
  // datecode.
  ComputeSceneDetails(empty, context, nullptr);
  EXPECT_EQ(empty.EndText, "0:00:00:00");
  EXPECT_EQ(empty.DatecodeText, "N/A");
}

}  // namespace
}  // namespace tavrin
