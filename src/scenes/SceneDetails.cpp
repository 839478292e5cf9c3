/*
 * Fills a scene's detail texts and picture from its first frame through FrameAccess.
 * ComputeSceneDetails seeks to the first frame once and reads its datecode and timecode. It then
 * builds the position texts from the context's frame rate, and seeks to the picture frame for
 * TakeScenePicture.
 */
#include "scenes/SceneDetails.h"

#include "base/DateFormat.h"
#include "base/TextFormat.h"
#include "scenes/FrameAccess.h"
#include "scenes/SceneClass.h"
#include "scenes/SceneTimeTexts.h"

namespace tavrin {
namespace {

const QString kNotAvailable = QStringLiteral("N/A");

}  // namespace

bool TakeScenePicture(TSceneClass& scene, FrameAccess& frames) {
  // An existing picture is redrawn in place at its own size. It is left as it was when the grab
  // fails.
  if (!scene.Thumbnail.isNull()) return frames.GrabPicture(scene.Thumbnail);
  QSize size = scene.ThumbnailSize;
  if (size.isEmpty()) {
    const QSize picture = frames.PictureSize();
    size = FitThumbnail(picture.width(), picture.height());
  }
  if (size.isEmpty()) return false;
  QImage image(size, QImage::Format_RGB888);
  // A null image means the allocation failed. The scene's Thumbnail is only replaced after a
  // successful grab.
  if (image.isNull() || !frames.GrabPicture(image)) return false;
  scene.Thumbnail = std::move(image);
  return true;
}

// Example: a scene [10, 20) shows the position of frame 19.
QString SceneEndText(const TSceneClass& scene, double frameRate) {
  // An empty scene at frame 0 (the error item) has no last frame; it shows
  // the start rather than a negative position.
  return ScenePositionText(scene.EndFrame > 0 ? scene.EndFrame - 1 : 0, frameRate);
}

QString SceneDatecodeText(double datecode, const SceneContext& context) {
  return FormatDateTime(context.DatecodeFormat, datecode).value_or(kNotAvailable);
}

QString SceneTimecodeText(const TTimecodeFields& t) {
  return Format(QStringLiteral("%.2d.%.2d.%.2d.%.2d"), {t.Hours, t.Minutes, t.Seconds, t.Frames});
}

void ComputeSceneDetails(TSceneClass& scene, const SceneContext& context, FrameAccess* frames,
                         ScenePicture picture) {
  const bool positioned = frames && frames->Seek(scene.FirstFrame);
  // Without a datecode, only the text changes to N/A; the scene's Datecode field keeps its earlier
  // value.
  const std::optional<TDateTime> datecode = positioned ? frames->Datecode() : std::nullopt;
  if (datecode) {
    scene.Datecode = *datecode;
    scene.DatecodeText = SceneDatecodeText(*datecode, context);
  } else {
    scene.DatecodeText = kNotAvailable;
  }
  const std::optional<TTimecodeFields> timecode = positioned ? frames->Timecode() : std::nullopt;
  scene.TimecodeText = timecode ? SceneTimecodeText(*timecode) : kNotAvailable;

  const double rate = context.FrameRate();
  scene.StartText = ScenePositionText(scene.FirstFrame, rate);
  scene.EndText = SceneEndText(scene, rate);

  if (picture == ScenePicture::Take && positioned) {
    const std::int64_t shown = std::int64_t(scene.FirstFrame) + scene.ThumbOffset;
    // An offset of 0 reuses the first frame already positioned on. Otherwise the picture frame
    // must fit in 32 bits: FirstFrame 100 with offset -150 gives -50, and so no picture.
    const bool atPicture = scene.ThumbOffset == 0 ||
                           (shown >= 0 && shown <= std::int64_t(UINT32_MAX) && frames->Seek(std::uint32_t(shown)));
    if (atPicture) TakeScenePicture(scene, *frames);
  }
  // Set even when nothing could be read, so the N/A texts count as the scene's details.
  scene.Computed = true;
}

}  // namespace tavrin
