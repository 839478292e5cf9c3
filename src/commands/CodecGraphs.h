#pragma once
// DV pictures decoded, and encoded again.
#include "commands/DvSource.h"
#include "dv/DvSystem.h"

namespace tavrin::commands {

// A DV decoder ("DVdecoder") on `video`; its output (bottom-up RGB24, or
// with `planar` DV's own planar YUV, for chains that encode DV again), or
// null when it does not take the stream. `threads`: libavcodec's codec
// threads, 0 for as many as it likes.
media::OutputPin* AddDecoder(media::Graph& graph, media::OutputPin* video, int threads = 0, bool planar = false);
// A DV encoder ("DVenc") of `system` on `picture`; its output (DV video), or
// null when it does not take the pictures.
media::OutputPin* AddDvEncoder(media::Graph& graph, media::OutputPin* picture, DvSystem system, int threads = 0);

// Why no decoder could be had for `file`'s video, naming the FFmpeg library
// that is missing when one is.
media::StageFailure NoDecoder(const QString& file);

// Source, splitter, the DV video decoded into `sink`: the decode chain.
DvSourceHead BuildDecodeGraph(media::Graph& graph, const QString& file, const std::shared_ptr<media::Filter>& sink,
                              int threads = 0);

// The DV video decoded and encoded again in its own system, written with
// the first sound as it is into the type 2 file `to`.
DvSourceHead BuildRecodeGraph(media::Graph& graph, const QString& from, const QString& to, int threads = 0);

}  // namespace tavrin::commands
