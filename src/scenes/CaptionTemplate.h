#pragma once
// Scene captions written through templates, and back. Placeholders (any
// letter case):
//   %N  the scene's number          %D  its datecode text
//   %T  its timecode text           %U  its duration text
//   %F  the video's name without folder and extension
//   %P  the video's folder          %E  the video's extension (".avi")
//   %C  the video's codec           %I  its image and aspect texts
//   %A  its audio text
#include <QString>

namespace tavrin {

struct SceneContext;
struct TSceneClass;

// The template with every placeholder replaced by the scene's and the
// current video's values. Refreshes the scene's DatecodeText in the
// datecode display format first when the scene has a datecode. Without a
// current video the template comes back unchanged.
QString ExpandCaption(const QString& templateText, TSceneClass& scene, const SceneContext& context);

// The caption with the scene's and the video's values replaced by their
// placeholders, so that it can be expanded again after the scene's number
// or the display format changed. The scene number only counts as a whole
// word ("Clip 12" keeps its 1); "Scene3", "Scene:3" and "Scene=3" become
// "Scene%N", "Scene:%N" and "Scene:%N". Unchanged without a scene or a
// current video.
QString CaptionToTemplate(const QString& caption, const TSceneClass* scene, const SceneContext& context);

}  // namespace tavrin
