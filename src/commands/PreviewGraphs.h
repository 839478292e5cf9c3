#pragma once
// The preview's chains: a DV file with every frame through the date
// detector and every picture through the overlay, or any other video that
// FFmpeg decodes with the overlay before the picture sink; the sound, when
// there is any, into sound sinks the caller makes.
#include "media/Filter.h"

#include <QString>
#include <functional>
#include <memory>

namespace tavrin::media {
class Graph;
}
namespace tavrin::filters {
class Tdv_sceneDetect;
class Tdv_Superposer;
}  // namespace tavrin::filters

namespace tavrin::commands {

// The reasons a preview cannot show its file, as the player numbers them.
enum PreviewCode : int {
  kPreviewNotFound = 1,
  kPreviewBadDvCodec = 2,
  kPreviewAudioOnly = 3,
  kPreviewBadAvi = 4,
  kPreviewBadDv = 5,
  kPreviewAudioNoCodec = 6,
  kPreviewUnknownAudio = 7,
  kPreviewNoAudio = 8,
  kPreviewCommandBreak = 9,
};

struct PreviewChain {
  bool built = false;
  // Why it was not built; the step reached last.
  int messageCode = kPreviewNotFound;
  bool videoRendered = false;
  bool audioRendered = false;
  media::StageFailure failure;
};

// Makes one sound sink (16-bit PCM in); null when the preview plays no
// sound.
using SoundSinkFactory = std::function<std::shared_ptr<media::Filter>()>;

// Source ("source"), AVI splitter ("avisplitter"), type 1's DV splitter
// ("dvsplitter"), the date detector ("vScenedetect") on the DV video, the
// video decoded at full resolution ("DVdecoder"), the overlay
// ("superposer") and `pictures`. The first sound, type 2's first audio
// stream or type 1's first channel pair, into a sink of `sound`.
PreviewChain BuildDvPreviewGraph(media::Graph& graph, const QString& file,
                                 const std::shared_ptr<filters::Tdv_sceneDetect>& detector,
                                 const std::shared_ptr<filters::Tdv_Superposer>& overlay,
                                 const std::shared_ptr<media::Filter>& pictures, const SoundSinkFactory& sound);

// Source, AVI splitter, the first video stream rendered (a decoder
// inserted) through the overlay into `pictures`, the first audio stream
// rendered into a sink of `sound`.
PreviewChain BuildGenericPreviewGraph(media::Graph& graph, const QString& file,
                                      const std::shared_ptr<filters::Tdv_Superposer>& overlay,
                                      const std::shared_ptr<media::Filter>& pictures, const SoundSinkFactory& sound);

}  // namespace tavrin::commands
