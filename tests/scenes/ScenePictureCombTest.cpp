// Scene pictures of interlaced DV: the two fields of a frame are 1/50 s
// apart, so every moving edge shows a comb of alternate rows. Scene pictures
// are taken as the overlay takes its snapshot, deinterlaced before they are
// scaled; ffmpeg's own decode of the same frame is the combed reference.
#include "SceneTestSupport.h"
#include "scenes/SceneClass.h"
#include "scenes/SceneDetails.h"
#include "scenes/VideoFrameAccess.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

namespace tavrin {
namespace {

constexpr int kWidth = 720, kHeight = 576;
constexpr int kFrame = 5;

// ffmpeg's moving test picture at 50 pictures a second, woven into 25
// interlaced frames a second and encoded as PAL DV.
QString InterlacedClip(const QString& folder) {
  const QString path = folder + QStringLiteral("/interlaced.avi");
  const test::ProcessResult r = test::RunProgram(
      QStringLiteral("ffmpeg"),
      {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=720x576:rate=50", "-vf", "interlace",
       "-t", "0.4", "-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-an", "-f", "avi", path});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return path;
}

// The frame as ffmpeg decodes it, whole and untouched.
QImage FfmpegFrame(const QString& path, int frame) {
  const test::ProcessResult r = test::RunProgram(
      QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", path, "-vf", QStringLiteral("select=eq(n\\,%1)").arg(frame),
                                 "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  if (r.out.size() != kWidth * kHeight * 3) return {};
  QImage image(kWidth, kHeight, QImage::Format_RGB888);
  for (int y = 0; y < kHeight; ++y) std::memcpy(image.scanLine(y), r.out.constData() + y * kWidth * 3, kWidth * 3);
  return image;
}

// The share of pixels of the odd rows that stand out from both rows around
// them in the same direction, by more than a small step: the comb.
double CombShare(const QImage& image) {
  const auto green = [&](int x, int y) { return int(image.constScanLine(y)[x * 3 + 1]); };
  int combed = 0, counted = 0;
  for (int y = 1; y + 1 < image.height(); y += 2) {
    for (int x = 0; x < image.width(); ++x) {
      const int up = green(x, y) - green(x, y - 1), down = green(x, y) - green(x, y + 1);
      ++counted;
      if ((up > 0) == (down > 0) && std::abs(up) > 20 && std::abs(down) > 20) ++combed;
    }
  }
  return counted ? double(combed) / counted : 0;
}

TEST(ScenePictures, AnInterlacedFrameIsPicturedWithoutItsComb) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString clip = InterlacedClip(dir.path());
  const QImage decoded = FfmpegFrame(clip, kFrame);
  ASSERT_FALSE(decoded.isNull());
  const double combedShare = CombShare(decoded);
  // The moving shapes of the test picture comb about 1 pixel in 70.
  ASSERT_GT(combedShare, 0.005);

  VideoFrameAccess frames;
  ASSERT_TRUE(frames.Open(clip)) << frames.ErrorText().toStdString();

  // At full size nothing hides the comb: the picture keeps almost none.
  ASSERT_TRUE(frames.Seek(kFrame));
  QImage whole(kWidth, kHeight, QImage::Format_RGB888);
  whole.fill(Qt::black);
  ASSERT_TRUE(frames.GrabPicture(whole));
  EXPECT_LT(CombShare(whole), combedShare / 10) << "reference " << combedShare;

  // A scene's picture is taken the same way.
  SceneContext context = test::PalContext();
  context.Video->FullName = clip;
  TSceneClass scene(kFrame, kFrame + 3, context);
  scene.ThumbnailSize = QSize(kWidth, kHeight);
  ComputeSceneDetails(scene, context, &frames);
  ASSERT_EQ(scene.Thumbnail.size(), QSize(kWidth, kHeight));
  EXPECT_LT(CombShare(scene.Thumbnail), combedShare / 10) << "reference " << combedShare;
}

}  // namespace
}  // namespace tavrin
