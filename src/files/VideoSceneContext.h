#pragma once
// What the scene texts and the inlay templates need of a video of the file
// list: its scene context (with the default display settings) and the facts
// personalized inlay templates show.
#include "filters/InlaySettings.h"
#include "scenes/SceneContext.h"

namespace tavrin {

class TaviFichier;

CurrentVideo CurrentVideoOf(const TaviFichier& video);
SceneContext SceneContextOf(const TaviFichier& video);
filters::TInlayFileFacts InlayFactsOf(const TaviFichier& video);

}  // namespace tavrin
