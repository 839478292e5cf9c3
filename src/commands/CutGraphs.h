#pragma once
// Cutting one scene of a DV file into a file of its own, in the source's
// layout, and restricting a built pipeline to the scene's frames.
#include "commands/RemuxGraphs.h"

#include <cstdint>

namespace tavrin::media {
class MediaSeeking;
}

namespace tavrin::commands {

class CommandCatalogue;

// The pipeline that writes `from`'s frames into `to` in the same layout;
// the caller restricts it to a scene with RestrictToFrames.
//
// Type 1: the interleaved stream, unchanged, through a tee ("infinite") into
// the AVI mux, the tee's second copy into a null renderer ("nullrender").
// Type 2: the DV video and the sound (through "acm1" and "acm2") into the DV
// muxer ("dvmuxer"), its frames through a DV splitter ("dvsplitter") into
// the AVI mux, so that the pictures and the sound of the scene stay
// together; the splitter's second stream passes the tee on its way. A type 2
// file with a single stream has no second stream, and is cut without the
// tee.
//
// A source that is not DV, cannot be read or was cut short is refused with
// the reason, before anything is written.
WriterGraph BuildCutGraph(media::Graph& graph, const QString& from, const QString& to);

// The span a scene takes in a pipeline, in 100-ns units.
struct SceneSpan {
  std::int64_t start = 0;
  std::int64_t stop = 0;
  media::StageFailure failure;  // the scene lies outside the video
};

// Makes the pipeline read the frames [first, end) only: absolute start and
// stop positions on `seeking` (the whole pipeline's), given as frames so
// that no rounding of frame times can move a cut. An end after the last
// frame is taken as the end of the video; a scene that holds no frame of
// the video is refused.
SceneSpan RestrictToFrames(media::MediaSeeking& seeking, std::uint32_t first, std::uint32_t end);

// Gives "Split in scenes" and "Create a srt file with subtitles" their
// pipelines.
void AddCutterAndSubtitleHandlers(CommandCatalogue& catalogue);

}  // namespace tavrin::commands
