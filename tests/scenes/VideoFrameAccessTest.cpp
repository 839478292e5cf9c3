// Scene details from real DV-in-AVI files made by ffmpeg and dvgrab (see
// tests/support/make_clips.sh), with a datecode jump patched into a copy.
#include "SceneTestSupport.h"
#include "base/ByteSource.h"
#include "base/Paths.h"
#include "dv/DvPacks.h"
#include "avi/AviReader.h"
#include "scenes/ReadScnFile.h"
#include "scenes/SceneDetails.h"
#include "scenes/VideoFrameAccess.h"
#include "scenes/WriteScene.h"
#include "scenes/WriteScnText.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace tavrin {
namespace {

// The datecode written into every patched frame.
constexpr TDatecodeFields kJumpDate{1998, 3, 7, 4, 5, 6};
constexpr std::uint32_t kJumpFrame = 10;

// A copy of the 25-frame PAL type 2 clip whose frames from kJumpFrame on
// were recorded on another day.
QString ClipWithDatecodeJump(const QString& folder) {
  const QString path = test::CopyClip(QStringLiteral("type2_pal.avi"), folder);
  // The file offset and byte size of each video frame, taken from the AVI index while the reader
  // is open. The reader closes at the end of the block, before the file is patched.
  std::vector<std::pair<std::int64_t, std::uint32_t>> frames;  // offset and size of each frame
  {
    AviReader reader;
    EXPECT_FALSE(reader.Open(path));
    for (const AviIndexEntry& e : reader.Samples(reader.VideoStream())) frames.emplace_back(e.offset, e.size);
  }
  FilePatcher patcher(path);
  std::vector<std::uint8_t> frame;
  FileSource source(path);
  // Frames kJumpFrame to the end are read, given the new datecode and written back in place, so
  // the first 10 frames keep their original datecode.
  for (std::size_t n = kJumpFrame; n < frames.size(); ++n) {
    frame.resize(frames[n].second);
    EXPECT_EQ(source.ReadAt(frames[n].first, frame.data(), frames[n].second), frames[n].second);
    WriteDatecode(frame, kJumpDate);
    patcher.WriteAt(frames[n].first, frame.data(), frames[n].second);
  }
  return path;
}

// What the video's record says of a PAL 4:3 DV file: its display height.
SceneContext DvPalContext(const QString& path, std::uint32_t frameCount) {
  // Starts from the shared PAL test context and points it at this clip and its frame count, so the
  // scene details use this file.
  SceneContext context = test::PalContext();
  context.Video->FullName = path;
  context.Video->FrameCount = frameCount;
  return context;
}

// True when at least one pixel, sampled every 7 pixels along the middle row, differs from the
// pixel at (2, 2). A picture of one flat colour fails.
bool HasDetail(const QImage& image) {
  const QColor corner = image.pixelColor(2, 2);
  for (int x = 0; x < image.width(); x += 7)
    if (image.pixelColor(x, image.height() / 2) != corner) return true;
  return false;
}

TEST(VideoFrameAccess, ReadsDatecodeTimecodeAndPictureOfClips) {
  struct Case {
    const char* clip;
    std::uint32_t frames;
    TDateTime datecode;
    TTimecodeFields timecode;
    QSize picture;
  };
  // The NTSC clip has 29 frames and the PAL clips 25. A picture's size is the decoded frame size,
  // 720 × 576 for PAL and 720 × 480 for NTSC.
  const Case cases[] = {
      {"type2_pal.avi", 25, test::Date(2025, 6, 14, 10, 20, 30), {1, 2, 3, 4}, {720, 576}},
      {"type1_pal.avi", 25, test::Date(2025, 6, 14, 10, 20, 30), {1, 2, 3, 4}, {720, 576}},
      {"type2_ntsc.avi", 29, test::Date(1999, 12, 31, 23, 59, 50), {0, 10, 20, 5}, {720, 480}},
      {"type2_pal_odml.avi", 25, test::Date(2025, 6, 14, 10, 20, 30), {1, 2, 3, 4}, {720, 576}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    VideoFrameAccess frames;
    ASSERT_TRUE(frames.Open(test::ClipPath(c.clip))) << frames.ErrorText().toStdString();
    EXPECT_EQ(frames.FrameCount(), c.frames);
    ASSERT_TRUE(frames.Seek(0));
    EXPECT_EQ(frames.Datecode(), c.datecode);
    EXPECT_EQ(frames.Timecode(), c.timecode);
    EXPECT_EQ(frames.PictureSize(), c.picture);
    QImage image(FitThumbnail(c.picture.width(), c.picture.height()), QImage::Format_RGB888);
    image.fill(Qt::black);
    ASSERT_TRUE(frames.GrabPicture(image));
    EXPECT_TRUE(HasDetail(image));  // ffmpeg's test pattern, not a flat picture

    // Seeking to the frame count is one past the last frame: it fails and leaves no datecode and
    // no picture.
    EXPECT_FALSE(frames.Seek(c.frames));  // past the end
    EXPECT_FALSE(frames.Datecode());
    EXPECT_FALSE(frames.GrabPicture(image));
  }
}

TEST(VideoFrameAccess, SceneDetailsOfAClipWithADatecodeJump) {
  QTemporaryDir dir;
  const QString video = ClipWithDatecodeJump(dir.path());
  VideoFrameAccess frames;
  ASSERT_TRUE(frames.Open(video));
  const SceneContext context = DvPalContext(video, frames.FrameCount());
  {
    TwriteScene writer(video);
    // The two scenes split the clip at the jump: frames 0 to 9 and frames 10 to 24. The second
    // scene takes its thumbnail 5 frames after its start.
    ASSERT_TRUE(writer.AddScene(TSceneClass(0, kJumpFrame, context)));
    TSceneClass second(kJumpFrame, 25, context);
    second.ThumbOffset = 5;
    ASSERT_TRUE(writer.AddScene(second));
  }
  SceneList scenes;
  ASSERT_TRUE(ReadScnFile(ChangeFileExt(video, ".scn"), scenes, context));
  ASSERT_EQ(scenes.size(), 2u);
  // The details come from the frames themselves, so the second scene must show the patched
  // datecode.
  for (SceneItem& item : scenes) ComputeSceneDetails(*item.Scene, context, &frames);

  const TSceneClass& first = *scenes[0].Scene;
  EXPECT_EQ(first.DatecodeText, " 14/06/2025 10:20:30");
  EXPECT_EQ(first.TimecodeText, "01.02.03.04");
  EXPECT_EQ(first.StartText, "0:00:00:00");
  EXPECT_EQ(first.EndText, "0:00:00:09");
  const TSceneClass& second = *scenes[1].Scene;
  EXPECT_EQ(second.Datecode, test::Date(1998, 3, 7, 4, 5, 6));
  EXPECT_EQ(second.DatecodeText, " 07/03/1998 04:05:06");
  // The timecode at frame 10 is the first frame's timecode plus 10 frames: frame 4 becomes frame
  // 14.
  EXPECT_EQ(second.TimecodeText, "01.02.03.14");
  EXPECT_EQ(second.StartText, "0:00:00:10");
  EXPECT_EQ(second.EndText, "0:00:00:24");
  // The record's 720 x 540 display size of PAL 4:3 fits the box exactly.
  EXPECT_EQ(first.Thumbnail.size(), QSize(320, 240));
  EXPECT_EQ(second.Thumbnail.size(), QSize(320, 240));
  EXPECT_TRUE(HasDetail(second.Thumbnail));

  // A scene made without a current video is fitted from the decoded 720 x
  // 576 frame instead.
  TSceneClass unsized(0, 10, SceneContext());
  ComputeSceneDetails(unsized, SceneContext(), &frames);
  // With no video record, the decoded 720 × 576 frame is fitted to a height of 240: 720 × 240 /
  // 576 = 300 wide.
  EXPECT_EQ(unsized.Thumbnail.size(), QSize(300, 240));

  const QString text = dir.filePath("clip_scn.txt");
  ExportScenesText(video, text, context, &frames);
  const QString lines = QString::fromUtf8(test::ReadBytes(text));
  // The durations read 00.10 and 00.15, that is 10 and 15 frames at 25 fps. The scenes have no
  // title or caption, so both fields are empty.
  EXPECT_TRUE(lines.contains("  1, 0:00:00:00, 0:00:00:09, 00.10,  14/06/2025 10:20:30, 01.02.03.04, , \r\n"));
  EXPECT_TRUE(lines.contains("  2, 0:00:00:10, 0:00:00:24, 00.15,  07/03/1998 04:05:06, 01.02.03.14, , \r\n"));
}

TEST(VideoFrameAccess, FilesWithoutVideoAreRefused) {
  QTemporaryDir dir;
  const QString garbage = dir.filePath("garbage.avi");
  // 4096 bytes of one repeated character, which contain no AVI structure.
  test::WriteBytes(garbage, QByteArray(4096, 'x'));
  VideoFrameAccess frames;
  EXPECT_FALSE(frames.Open(garbage));
  EXPECT_FALSE(frames.ErrorText().isEmpty());
  EXPECT_FALSE(frames.Seek(0));
  // A missing file is refused as well, and a refused open leaves a frame count of 0.
  EXPECT_FALSE(frames.Open(dir.filePath("missing.avi")));
  EXPECT_EQ(frames.FrameCount(), 0u);
}

}  // namespace
}  // namespace tavrin
