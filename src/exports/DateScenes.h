#pragma once
// The date scenes of a DV file, as the date detector breaks them (the same
// scenes `--frames --breaks` lists): where each starts and the recording
// date it starts with.
#include "base/DateTime.h"
#include "dv/DvSoundRuns.h"
#include "media/Filter.h"
#include "scenes/SubtitleCues.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace tavrin::filters {
class Tdv_sceneDetect;
}

namespace tavrin::exports {

struct DateScene {
  std::int64_t firstFrame = 0;  // DV frames before it
  bool hasDatecode = false;
  TDateTime datecode = 0;       // its first frame's, whole seconds
};

struct DateScenes {
  std::vector<DateScene> scenes;  // in file order
  std::int64_t frames = 0;        // DV frames the detector saw
  // The caption texts as subtitle cues, the cues the subtitle files get.
  std::vector<SubtitleCue> cues;
  // The sound's runs of one audio mode over the same frames; none without
  // sound.
  std::vector<DvSoundRun> soundRuns;
  media::StageFailure failure;
};

// Runs the date detector over `file` once, and the sound's run scanner
// beside it; `captions` sets what it shows
// (commands::ApplySubtitleCaptions), else it shows nothing and no cue is made.
DateScenes FindDateScenes(const QString& file, const std::function<void(filters::Tdv_sceneDetect&)>& captions = {});

// "2006-08-12 14:03:21", or "No recording date" for a scene without one.
QString SceneTitle(const DateScene& scene);

}  // namespace tavrin::exports
