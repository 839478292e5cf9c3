#pragma once
// The graphs that write a DV file again with every picture as it is: the
// remux between the two layouts (type 2 to type 1 puts the sound back into
// the frames, type 1 to type 2 takes it out into PCM streams), and the
// header rewrite, which keeps the layout.
#include "commands/DvSource.h"

namespace tavrin::filters {
class Tdv_DVheader;
}

namespace tavrin::media {
class AviMux;
class FileWriter;
}  // namespace tavrin::media

namespace tavrin::commands {

struct WriterGraph {
  DvSourceHead head;                               // the source's, with its layout
  std::shared_ptr<media::AviMux> avimux;           // "avimux"
  std::shared_ptr<media::FileWriter> destination;  // "destination"
  // Why the graph could not be built (then nothing has been written).
  media::StageFailure failure;
  explicit operator bool() const { return !failure; }
};

// Type 2 to type 1 into `to`: the DV video into the DV muxer (through a DV
// splitter when the stream is already interleaved), the first and second
// sound through the sound converters into the muxer's sound inputs, the
// muxer into the AVI mux.
WriterGraph BuildType1Graph(media::Graph& graph, const QString& from, const QString& to);
// Type 1 to type 2 into `to`: the interleaved stream into the DV splitter,
// its video straight to the AVI mux, its first two sounds through the sound
// converters, a third as it is.
WriterGraph BuildType2Graph(media::Graph& graph, const QString& from, const QString& to);

// The DV stream of either layout through `rewriter` ("dv_DVHeader") into the
// AVI mux's first input, the first and second sound after it through the
// sound converters into the next ones: the file keeps its layout. The
// rewriter's settings are the caller's.
WriterGraph BuildHeaderGraph(media::Graph& graph, const QString& from, const QString& to,
                             const std::shared_ptr<filters::Tdv_DVheader>& rewriter);

// A type 2 file whose DV video stream is declared interleaved ("iavs")
// rewritten into `to` as a proper type 2: the first two streams in order,
// each taken as video, else as sound, else as interleaved DV whose DV video
// the DV splitter ("dvsplitter") hands on; further streams are left out.
WriterGraph BuildFixType2Graph(media::Graph& graph, const QString& from, const QString& to);

// Why `file`, read by `head`, must not be converted: it ends before the end
// its RIFF header declares (a copy cut short). Empty when it is whole.
media::StageFailure CutShort(const DvSourceHead& head, const QString& file);

// The remux of `from` into `to` in `layout`, run to its end: empty when
// done, else why not, with no output left behind. A source already in that
// layout, not DV, cut short, or the same file as `to` is refused before
// anything is written.
media::StageFailure Remux(const QString& from, const QString& to, DvLayout layout);

}  // namespace tavrin::commands
