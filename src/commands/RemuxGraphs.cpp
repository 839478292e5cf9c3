/*
 * Builds the graphs that copy a DV AVI file into the other DV type, or rewrite its headers or
 * streams, and runs a remux. Each builder starts with StartWriterGraph (source, AVI splitter, AVI
 * mux, destination), puts its own stages between the splitter and the mux, and ends with Finish.
 * Many of the middle connections go unchecked. Remux checks the source before it runs anything, so
 * a refused file is never written.
 */
#include "commands/RemuxGraphs.h"

#include "commands/PinOrder.h"
#include "commands/PipelineRun.h"
#include "filters/Tdv_DVheader.h"
#include "media/Graph.h"
#include "stages/AudioConverter.h"
#include "stages/AviMux.h"
#include "stages/AviSplitter.h"
#include "stages/DvMuxer.h"
#include "stages/DvSplitter.h"
#include "stages/FileWriter.h"

#include <QFileInfo>

namespace tavrin::commands {

using namespace tavrin::media;

namespace {


// Source, splitter and destination: the frame of every writing graph. The
// head's layout is that of the source's first DV stream, if any.
WriterGraph StartWriterGraph(Graph& graph, const QString& from, const QString& to) {
  WriterGraph out;
  out.head = AddDvSource(graph, from);
  // Whether the source opened is judged by the splitter's input being connected; when it is not,
  // the head's failure becomes the graph's.
  if (!out.head.splitter->Input()->IsConnected()) {
    out.failure = out.head.failure;
    return out;
  }
  out.destination = std::make_shared<FileWriter>();
  out.avimux = std::make_shared<AviMux>();
  graph.AddFilter(out.destination, QStringLiteral("destination"));
  graph.AddFilter(out.avimux, QStringLiteral("avimux"));
  out.destination->SetFileName(to);
  out.destination->SetMode(AM_FILE_OVERWRITE);
  // Fewer than two pins leaves the splitter only its input, so there is no stream to copy.
  if (out.head.splitter->PinCount() < 2)
    out.failure = {QStringLiteral("%1: the file has no stream").arg(from), QStringLiteral("AVI splitter")};
  return out;
}

// The AVI mux into the destination, the last connection of a writing graph.
WriterGraph Finish(Graph& graph, WriterGraph out, const QString& to) {
  // Builders reach this only while no failure is set, so a refusal here is the graph's first
  // failure.
  if (graph.ConnectDirect(Out(*out.avimux, 0), out.destination->Input()) != S_OK)
    out.failure = {QStringLiteral("%1: nothing of the source can be written").arg(to), QStringLiteral("AVI mux")};
  return out;
}

}  // namespace

WriterGraph BuildType1Graph(Graph& graph, const QString& from, const QString& to) {
  WriterGraph out = StartWriterGraph(graph, from, to);
  if (out.failure) return out;
  AviSplitter& splitter = *out.head.splitter;
  auto dvmuxer = std::make_shared<DvMuxer>();
  auto acm1 = std::make_shared<AudioConverter>();
  auto acm2 = std::make_shared<AudioConverter>();
  graph.AddFilter(dvmuxer, QStringLiteral("dvmuxer"));
  graph.AddFilter(acm1, QStringLiteral("acm1"));
  graph.AddFilter(acm2, QStringLiteral("acm2"));
  // One of the splitter's pins is its input, so three pins give two streams, k 0 and 1.
  const int outputs = splitter.PinCount() - 1;
  // The video: DV video as it is; an interleaved stream's through a DV splitter.
  for (int k = 0; k < outputs; ++k) {
    MediaType type;
    Out(splitter, k)->GetMediaType(0, &type);
    const DvLayout layout = DvLayoutOfStream(type);
    if (layout == DvLayout::NotDv) continue;
    OutputPin* video = AddDvVideo(graph, Out(splitter, k), layout);
    if (video && graph.ConnectDirect(video, In(*dvmuxer, 0)) == S_OK) break;
  }
  // Each converter takes the first output that accepts it. The slot advances even when acm1 found
  // nothing, so acm2 always feeds muxer input 2.
  int slot = 1;
  for (AudioConverter* acm : {acm1.get(), acm2.get()}) {
    for (int k = 0; k < outputs; ++k) {
      if (graph.ConnectDirect(Out(splitter, k), acm->Input()) != S_OK) continue;
      graph.ConnectDirect(acm->Output(), In(*dvmuxer, slot));
      break;
    }
    ++slot;
  }
  graph.ConnectDirect(DvMuxerOutput(*dvmuxer), In(*out.avimux, 1));
  return Finish(graph, out, to);
}

WriterGraph BuildType2Graph(Graph& graph, const QString& from, const QString& to) {
  WriterGraph out = StartWriterGraph(graph, from, to);
  if (out.failure) return out;
  auto dvsplitter = std::make_shared<DvSplitter>();
  auto acm1 = std::make_shared<AudioConverter>();
  auto acm2 = std::make_shared<AudioConverter>();
  graph.AddFilter(dvsplitter, QStringLiteral("dvsplitter"));
  graph.AddFilter(acm1, QStringLiteral("acm1"));
  graph.AddFilter(acm2, QStringLiteral("acm2"));
  // The DV splitter's outputs are counted only after this connection.
  graph.ConnectDirect(Out(*out.head.splitter, 0), In(*dvsplitter, 0));
  int slot = 1;
  // acm1 and then acm2 each take the first output they accept. A refused output goes straight into
  // the mux, and the same converter is offered the next one. Example: outputs 1, 2 and 3, all
  // accepted, go through acm1, acm2, then direct.
  for (int k = 1; k < dvsplitter->PinCount(); ++k) {
    OutputPin* sound = Out(*dvsplitter, k);
    AudioConverter* acm = slot == 1 ? acm1.get() : slot == 2 ? acm2.get() : nullptr;
    if (acm && graph.ConnectDirect(sound, acm->Input()) == S_OK) {
      graph.ConnectDirect(acm->Output(), FreeMuxInput(*out.avimux));
      ++slot;
    } else {
      graph.ConnectDirect(sound, FreeMuxInput(*out.avimux));
    }
  }
  return Finish(graph, out, to);
}

WriterGraph BuildHeaderGraph(Graph& graph, const QString& from, const QString& to,
                             const std::shared_ptr<filters::Tdv_DVheader>& rewriter) {
  WriterGraph out = StartWriterGraph(graph, from, to);
  if (out.failure) return out;
  graph.AddFilter(rewriter, QStringLiteral("dv_DVHeader"));
  AviSplitter& splitter = *out.head.splitter;
  // Without an output the rewriter accepts, there is no DV stream to rewrite.
  if (!ConnectFirstOutput(graph, splitter, rewriter->Input())) {
    out.failure = {QStringLiteral("%1: no DV stream").arg(from), QStringLiteral("DV header rewriter: connecting")};
    return out;
  }
  graph.ConnectDirect(rewriter->Output(), In(*out.avimux, 1));
  // The sound after the DV stream, each converter taking the first free
  // stream it accepts.
  const int outputs = splitter.PinCount() - 1;
  // Each converter is added even when no stream takes it. Output 0 is never offered, and a stream
  // already connected, such as the rewriter's, is skipped.
  for (const char* name : {"acm1", "acm2"}) {
    auto acm = std::make_shared<AudioConverter>();
    graph.AddFilter(acm, QString::fromLatin1(name));
    for (int k = 1; k < outputs; ++k) {
      if (Out(splitter, k)->IsConnected() || graph.ConnectDirect(Out(splitter, k), acm->Input()) != S_OK) continue;
      graph.ConnectDirect(acm->Output(), FreeMuxInput(*out.avimux));
      break;
    }
  }
  return Finish(graph, out, to);
}

WriterGraph BuildFixType2Graph(Graph& graph, const QString& from, const QString& to) {
  WriterGraph out = StartWriterGraph(graph, from, to);
  if (out.failure) return out;
  AviSplitter& splitter = *out.head.splitter;
  auto dvsplitter = std::make_shared<DvSplitter>();
  graph.AddFilter(dvsplitter, QStringLiteral("dvsplitter"));
  const MediaType video = MediaType::Major(MEDIATYPE_Video), sound = MediaType::Major(MEDIATYPE_Audio),
                  interleaved = MediaType::Major(MEDIATYPE_Interleaved);
  bool dvVideo = false;
  // Each of the first two streams is tried with a fixed type: first as video into the mux, then as
  // sound, then as interleaved into the DV splitter, which takes only one.
  const int streams = std::min(splitter.PinCount() - 1, 2);
  for (int k = 0; k < streams; ++k) {
    OutputPin* stream = Out(splitter, k);
    if (graph.ConnectDirect(stream, FreeMuxInput(*out.avimux), &video) == S_OK) {
      // Video counts only when it is the head's DV frames stream.
      dvVideo = dvVideo || stream == out.head.frames;
    } else if (graph.ConnectDirect(stream, FreeMuxInput(*out.avimux), &sound) == S_OK) {
    } else if (!In(*dvsplitter, 0)->IsConnected() &&
               graph.ConnectDirect(stream, In(*dvsplitter, 0), &interleaved) == S_OK) {
      // Example: a file whose one interleaved stream is refused as video and as sound ends up
      // here.
      dvVideo = graph.ConnectDirect(Out(*dvsplitter, 1), FreeMuxInput(*out.avimux)) == S_OK || dvVideo;
    }
  }
  // Without its DV video the copy would not be the video it stands for.
  if (!dvVideo) {
    out.failure = {QStringLiteral("%1: no DV video among its first two streams").arg(from),
                   QStringLiteral("DV splitter: connecting")};
    return out;
  }
  return Finish(graph, out, to);
}

StageFailure CutShort(const DvSourceHead& head, const QString& file) {
  const AviReader& reader = head.splitter->Reader();
  // Example: a header declaring 1000000 bytes over 600000 on disk fails; equal sizes pass.
  if (reader.DeclaredSize() <= reader.FileSize()) return {};
  return {QStringLiteral("%1: the file ends at byte %2, before the end its header declares (byte %3): it was cut short")
              .arg(file)
              .arg(reader.FileSize())
              .arg(reader.DeclaredSize()),
          QStringLiteral("AVI splitter: opening the file")};
}

StageFailure Remux(const QString& from, const QString& to, DvLayout layout) {
  // canonicalFilePath is empty for a missing path, so two missing paths compare equal; the exists
  // check keeps that from refusing a new output.
  if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath() && QFileInfo::exists(to))
    return {QStringLiteral("%1: the output would replace its own source").arg(to), QStringLiteral("remux")};
  std::unique_ptr<Graph> graph = NewGraph();
  // `layout` is the wanted result: Type1 builds the type 1 graph, and any other value builds the
  // type 2 graph.
  const WriterGraph built =
      layout == DvLayout::Type1 ? BuildType1Graph(*graph, from, to) : BuildType2Graph(*graph, from, to);
  // Nothing is written while building: what the source is decides first.
  if (!built.head) return built.head.failure;
  if (const StageFailure cut = CutShort(built.head, from)) return cut;
  // A source already in the wanted layout has nothing to convert.
  if (built.head.layout == layout)
    return {QStringLiteral("%1: the file is DV type %2 already").arg(from).arg(layout == DvLayout::Type1 ? 1 : 2),
            QStringLiteral("remux")};
  if (!built) return built.failure;
  // `to` is passed so that a failed run removes the partial output.
  return RunToEnd(*graph, {to});
}

}  // namespace tavrin::commands
