#pragma once
// The detail texts and picture of a scene, taken from its first frame.
#include "dv/DvPacks.h"

#include <QString>

namespace tavrin {

class FrameAccess;
struct SceneContext;
struct TSceneClass;

enum class ScenePicture {
  Take,  // the picture is taken too (the scene list and the picture exports)
  Skip,  // texts only (the text export)
};

// Fills Datecode and the datecode, timecode, start and end texts from the
// scene's first frame, takes the picture of frame FirstFrame + ThumbOffset
// into Thumbnail (scaled to ThumbnailSize, or fitted into the thumbnail box
// when the scene has no size yet) and sets Computed. A frame that cannot be
// read, or no frame access at all, gives "N/A" datecode and timecode texts
// and leaves the picture as it was.
void ComputeSceneDetails(TSceneClass& scene, const SceneContext& context, FrameAccess* frames,
                         ScenePicture picture = ScenePicture::Take);

// Takes the picture of the frame `frames` is positioned on into the scene's
// Thumbnail (see above for its size). False when none could be taken.
bool TakeScenePicture(TSceneClass& scene, FrameAccess& frames);

// The end text of a scene: the position of its last frame.
QString SceneEndText(const TSceneClass& scene, double frameRate);

// The datecode as the scene texts show it: "N/A" when the pattern cannot
// format it.
QString SceneDatecodeText(double datecode, const SceneContext& context);

// "01.02.03.04": hours, minutes, seconds, frames.
QString SceneTimecodeText(const TTimecodeFields& timecode);

}  // namespace tavrin
