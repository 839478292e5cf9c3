/*
 * Fits scene pictures into the thumbnail box, constructs scenes with their duration text and
 * picture size, and builds list texts and caption parts.
 */
#include "scenes/SceneClass.h"

#include "base/TextFile.h"
#include "scenes/SceneTimeTexts.h"

namespace tavrin {

QSize FitThumbnail(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // 64-bit products: a damaged header may give sizes near the 32-bit limit.
  const std::int64_t w = width, h = height;
  // Comparing height * 320 with 240 * width avoids dividing. For 640 x 480 both sides are 153600,
  // so the picture gets the full 320 x 240 box.
  const std::int64_t tall = h * kThumbnailBoxWidth, box = std::int64_t(kThumbnailBoxHeight) * w;
  if (tall < box) return QSize(kThumbnailBoxWidth, int(tall / w));
  if (tall > box) return QSize(int(box / h), kThumbnailBoxHeight);
  return QSize(kThumbnailBoxWidth, kThumbnailBoxHeight);
}

TSceneClass::TSceneClass(std::uint32_t first, std::uint32_t end, const SceneContext& context)
    : FirstFrame(first), EndFrame(end), DurationText(SceneDurationText(end - first, context)) {
  if (context.Video) ThumbnailSize = FitThumbnail(context.Video->Width, context.Video->Height);
}

QString SceneItemText(const TSceneClass& scene) {
  return QStringLiteral("Scene ") + QString::number(scene.Number) + QStringLiteral(": ") + scene.Title;
}

std::pair<QString, QString> SplitCaption(const QString& text) {
  const QStringList lines = SplitLines(text);
  // QStringList::value gives an empty string for a line that is missing.
  return {lines.value(0), lines.value(1)};
}

}  // namespace tavrin
