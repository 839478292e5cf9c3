#pragma once
// Scene files made while a video streams: the date detector's scenes, or the
// content detector's cuts, written into the video's ".scn" file one scene at
// a time, so that a run stopped early leaves the scenes found so far.
#include "commands/DvSource.h"

namespace tavrin {
class TwriteScene;
}

namespace tavrin::filters {
class TDV_MediaStamper;
class TSceneDetectContenu;
class Tdv_sceneDetect;
}  // namespace tavrin::filters

namespace tavrin::commands {

// Has `detector` write each scene into `writer` as it ends (from the scene's
// first frame to the frame that breaks it, the last one to the end of the
// stream) and close it at the end of the stream.
void WriteDateScenes(filters::Tdv_sceneDetect& detector, std::shared_ptr<TwriteScene> writer);

// Source, splitter, then every picture through the media stamper
// ("MediaStamper") and the decoders the graph inserts into the content
// detector ("scenedetectContenu"), and a null renderer. `detector` is given
// the stamper, so that its cuts carry the frame numbers of the file.
DvSourceHead BuildContentSceneGraph(media::Graph& graph, const QString& file,
                                    const std::shared_ptr<filters::TSceneDetectContenu>& detector,
                                    const std::shared_ptr<filters::TDV_MediaStamper>& stamper);

// Has `detector` write a scene from the previous cut (frame 0 at first) to
// each cut it reports, and close `writer` at the end of the stream.
void WriteContentScenes(filters::TSceneDetectContenu& detector, std::shared_ptr<TwriteScene> writer);

}  // namespace tavrin::commands
