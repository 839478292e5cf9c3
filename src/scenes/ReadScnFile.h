#pragma once
// Reading scene files, and the rules by which a video's scene list is made.
#include "scenes/SceneClass.h"

#include <QString>

namespace tavrin {

class ByteSource;

// Replaces the list's contents with the scenes of the file, in file order,
// numbered from 1, each with its SceneItemText. True when every scene the
// file announces was read whole; false for a missing, unreadable, short or
// damaged file, with the scenes read before the fault kept in the list.
// Never throws.
bool ReadScnFile(const QString& scnPath, SceneList& list, const SceneContext& context);
bool ReadScnFile(ByteSource& source, SceneList& list, const SceneContext& context);

// The item that follows what could be read of a damaged scene file.
inline constexpr const char* kScnErrorItemText = "1: Error in the scn file";
inline constexpr const char* kUniqueSceneTitle = "Unique Scene";
inline constexpr const char* kUniqueSceneSubTitle = "representing a video not yet analyzed";

// The scene list of a video: the scenes of its scene file (followed by the
// error item, a scene [0, 0), when the file is damaged); without a scene
// file, one scene over the whole video titled "Unique Scene".
void LoadVideoScenes(const QString& videoPath, SceneList& list, const SceneContext& context);

}  // namespace tavrin
