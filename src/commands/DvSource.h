#pragma once
// The head of every chain that reads a DV file: the file source, the AVI
// splitter, and the splitter's output that carries whole DV frames; and the
// one rule that tells the two DV layouts apart.
#include "media/Filter.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace tavrin::media {
class AsyncFileSource;
class AviSplitter;
class Graph;
struct MediaType;
}  // namespace tavrin::media

namespace tavrin::commands {

// How DV is stored in an AVI file. Type 1 keeps whole frames, sound
// included, as one interleaved ("iavs") stream; type 2 has a DV video stream
// and the sound again as PCM streams of its own.
enum class DvLayout : std::uint8_t { NotDv, Type1, Type2 };

// The layout a splitter's stream of type `type` stands for: interleaved DV
// is type 1, DV video type 2, anything else no DV.
DvLayout DvLayoutOfStream(const media::MediaType& type);

struct DvSourceHead {
  std::shared_ptr<media::AsyncFileSource> source;  // "source"
  std::shared_ptr<media::AviSplitter> splitter;    // "avisplitter"
  // The first splitter output that carries DV frames: type 1's interleaved
  // stream, type 2's video. Not connected yet.
  media::OutputPin* frames = nullptr;
  DvLayout layout = DvLayout::NotDv;
  // Why the head could not be built: the file cannot be read, is not an AVI
  // file that can be read, or has no DV stream.
  media::StageFailure failure;
  explicit operator bool() const { return !failure; }
};

// Adds the source and the AVI splitter of `file` to `graph` and finds its DV
// stream.
DvSourceHead AddDvSource(media::Graph& graph, const QString& file);
// Adds the source and the AVI splitter of any AVI file; `frames` stays null.
DvSourceHead AddAviSource(media::Graph& graph, const QString& file);

// The DV video of the head: type 2's video output as it is, type 1's
// through a DV splitter ("dvsplitter") connected to `frames`, which is then
// connected and null when the DV splitter does not take it.
media::OutputPin* AddDvVideo(media::Graph& graph, media::OutputPin* frames, DvLayout layout);

// The first output of `from`, in pin order, whose offered type `wanted`
// takes; null when none.
media::OutputPin* FirstOutputOffering(const media::Filter& from,
                                      const std::function<bool(const media::MediaType&)>& wanted);

// Connects the first output of `from` that `to` accepts, in pin order;
// false when none does.
bool ConnectFirstOutput(media::Graph& graph, media::Filter& from, media::InputPin* to);

}  // namespace tavrin::commands
