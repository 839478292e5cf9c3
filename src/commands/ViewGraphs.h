#pragma once
// The chains that read a DV file without writing one: the date detector over
// every frame, and one frame drawn with the inlay.
#include "commands/DvSource.h"

namespace tavrin::filters {
class Tdv_sceneDetect;
class Tdv_Superposer;
}  // namespace tavrin::filters

namespace tavrin::commands {

// Source, splitter, the date detector ("scenedetect") on the DV stream of
// either layout, then `tap` when given (a stage that looks at every frame
// after the detector), then a null renderer ("nullrender"). The detector's
// callbacks are the caller's to set. Without a detector the tap reads the
// splitter's frames itself: the quickest way through every frame's packs.
DvSourceHead BuildDateSceneGraph(media::Graph& graph, const QString& file,
                                 const std::shared_ptr<filters::Tdv_sceneDetect>& detector,
                                 const std::shared_ptr<media::Filter>& tap = nullptr);

// Source, splitter, the date detector ("dv_SceneDetect") on the DV stream,
// the DV video (through a DV splitter for type 1) decoded, the overlay
// ("dv_Superposer", constructed with that detector) and `sink`. A decoder
// that cannot be had says which of FFmpeg's libraries is missing.
DvSourceHead BuildSnapshotGraph(media::Graph& graph, const QString& file,
                                const std::shared_ptr<filters::Tdv_sceneDetect>& detector,
                                const std::shared_ptr<filters::Tdv_Superposer>& overlay,
                                const std::shared_ptr<media::Filter>& sink);

}  // namespace tavrin::commands
