#pragma once
// The scene context of a video of the file list: what the scene texts need
// of its record, with the default display settings.
#include "scenes/SceneContext.h"

namespace tavrin {

class TaviFichier;

CurrentVideo CurrentVideoOf(const TaviFichier& video);
SceneContext SceneContextOf(const TaviFichier& video);

}  // namespace tavrin
