#pragma once
// One scene of a video: a run of frames with an optional two-line caption, a
// picture and the datecode, timecode and position texts of its first frame;
// and the ordered list of scenes as the scene list shows it.
#include "base/DateTime.h"
#include "scenes/SceneContext.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tavrin {

// The box scene pictures are fitted into.
inline constexpr int kThumbnailBoxWidth = 320;
inline constexpr int kThumbnailBoxHeight = 240;

// A picture of width x height fitted into the thumbnail box with its
// proportions kept: 720 x 576 gives 300 x 240, 720 x 480 gives 320 x 213.
// An empty size for a picture without one.
QSize FitThumbnail(int width, int height);

struct TSceneClass {
  // The scene [first, end): its duration text follows the context, and its
  // picture will be fitted to the current video's size (empty without one).
  TSceneClass(std::uint32_t first, std::uint32_t end, const SceneContext& context);

  bool Computed = false;  // the detail texts and the picture were filled in
  std::uint32_t FirstFrame = 0;
  std::uint32_t EndFrame = 0;  // the first frame after the scene
  TDateTime Datecode = 0;      // 0 while the first frame's datecode is unknown
  QString DatecodeText;
  QString TimecodeText;
  QString StartText;
  QString EndText;
  // The size the picture is scaled to. The pixels are only allocated once a
  // picture is taken, so that long scene lists cost no memory for pictures
  // nobody looks at.
  QSize ThumbnailSize;
  QImage Thumbnail;  // 24 bits per pixel once taken; null before
  std::int32_t ThumbOffset = 0;  // frame of the picture, counted from FirstFrame
  QString Title;
  QString SubTitle;
  std::int32_t Number = 0;  // 1-based place in its list
  QString DurationText;
};

// "Scene 3: Beach".
QString SceneItemText(const TSceneClass& scene);

// The first line of a caption is the title, the second the subtitle; lines
// end at CR, LF or CR LF, and lines past the second are dropped.
std::pair<QString, QString> SplitCaption(const QString& text);

// One entry of a scene list: the text shown for it and the scene it owns.
struct SceneItem {
  QString Text;
  std::unique_ptr<TSceneClass> Scene;
};
using SceneList = std::vector<SceneItem>;

}  // namespace tavrin
