#pragma once
// The sound of a video as a WAV file.
#include "commands/DvSource.h"

namespace tavrin::filters {
class Tdv_WaveDest;
}

namespace tavrin::commands {

// Source, splitter and the first sound of the file into `wave` ("dv_WaveDest")
// and on into `to`: type 2's first audio stream, type 1's first channel pair
// through a DV splitter, any other AVI's first audio stream. The sound passes
// the sound converter ("acm1") when it takes it, else goes straight to the
// WAV writer; the video is consumed by a null renderer, and a file without
// video has its sound run through a tee ("infinite") into the null renderer
// as well. Fails for a file without sound.
DvSourceHead BuildAudioGraph(media::Graph& graph, const QString& from, const QString& to,
                             const std::shared_ptr<filters::Tdv_WaveDest>& wave);

}  // namespace tavrin::commands
