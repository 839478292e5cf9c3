#include "commands/RemuxGraphs.h"

#include "commands/PipelineRun.h"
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

InputPin* In(Filter& f, int pin) { return static_cast<InputPin*>(f.GetPin(pin)); }
OutputPin* Out(Filter& f, int pin) { return static_cast<OutputPin*>(f.GetPin(pin)); }
// The AVI mux adds a free input after each connection, always as its last pin.
InputPin* FreeInput(Filter& f) { return In(f, f.PinCount() - 1); }

// Source, splitter and destination: the frame of every writing graph.
struct WriterFrame {
  DvSourceHead head;
  WriterGraph out;
};

WriterFrame StartWriterGraph(Graph& graph, const QString& from, const QString& to) {
  WriterFrame f;
  f.head = AddAviSource(graph, from);
  if (!f.head) {
    f.out.failure = f.head.failure;
    return f;
  }
  f.out.destination = std::make_shared<FileWriter>();
  f.out.avimux = std::make_shared<AviMux>();
  graph.AddFilter(f.out.destination, QStringLiteral("destination"));
  graph.AddFilter(f.out.avimux, QStringLiteral("avimux"));
  f.out.destination->SetFileName(to);
  f.out.destination->SetMode(AM_FILE_OVERWRITE);
  if (f.head.splitter->PinCount() < 2)
    f.out.failure = {QStringLiteral("%1: the file has no stream").arg(from), QStringLiteral("AVI splitter")};
  return f;
}

// The AVI mux into the destination, the last connection of a writing graph.
WriterGraph Finish(Graph& graph, WriterGraph out, const QString& to) {
  if (graph.ConnectDirect(Out(*out.avimux, 0), out.destination->Input()) != S_OK)
    out.failure = {QStringLiteral("%1: nothing of the source can be written").arg(to), QStringLiteral("AVI mux")};
  return out;
}

}  // namespace

WriterGraph BuildType1Graph(Graph& graph, const QString& from, const QString& to) {
  WriterFrame f = StartWriterGraph(graph, from, to);
  if (f.out.failure) return f.out;
  AviSplitter& splitter = *f.head.splitter;
  auto dvmuxer = std::make_shared<DvMuxer>();
  auto acm1 = std::make_shared<AudioConverter>();
  auto acm2 = std::make_shared<AudioConverter>();
  graph.AddFilter(dvmuxer, QStringLiteral("dvmuxer"));
  graph.AddFilter(acm1, QStringLiteral("acm1"));
  graph.AddFilter(acm2, QStringLiteral("acm2"));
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
  int slot = 1;
  for (AudioConverter* acm : {acm1.get(), acm2.get()}) {
    for (int k = 0; k < outputs; ++k) {
      if (graph.ConnectDirect(Out(splitter, k), acm->Input()) != S_OK) continue;
      graph.ConnectDirect(acm->Output(), In(*dvmuxer, slot));
      break;
    }
    ++slot;
  }
  graph.ConnectDirect(Out(*dvmuxer, dvmuxer->PinCount() - 1), In(*f.out.avimux, 1));
  return Finish(graph, f.out, to);
}

WriterGraph BuildType2Graph(Graph& graph, const QString& from, const QString& to) {
  WriterFrame f = StartWriterGraph(graph, from, to);
  if (f.out.failure) return f.out;
  auto dvsplitter = std::make_shared<DvSplitter>();
  auto acm1 = std::make_shared<AudioConverter>();
  auto acm2 = std::make_shared<AudioConverter>();
  graph.AddFilter(dvsplitter, QStringLiteral("dvsplitter"));
  graph.AddFilter(acm1, QStringLiteral("acm1"));
  graph.AddFilter(acm2, QStringLiteral("acm2"));
  graph.ConnectDirect(Out(*f.head.splitter, 0), In(*dvsplitter, 0));
  int slot = 1;
  for (int k = 1; k < dvsplitter->PinCount(); ++k) {
    OutputPin* out = Out(*dvsplitter, k);
    AudioConverter* acm = slot == 1 ? acm1.get() : slot == 2 ? acm2.get() : nullptr;
    if (acm && graph.ConnectDirect(out, acm->Input()) == S_OK) {
      graph.ConnectDirect(acm->Output(), FreeInput(*f.out.avimux));
      ++slot;
    } else {
      graph.ConnectDirect(out, FreeInput(*f.out.avimux));
    }
  }
  return Finish(graph, f.out, to);
}

StageFailure CutShort(const DvSourceHead& head, const QString& file) {
  const AviReader& reader = head.splitter->Reader();
  if (reader.DeclaredSize() <= reader.FileSize()) return {};
  return {QStringLiteral("%1: the file ends at byte %2, before the end its header declares (byte %3): it was cut short")
              .arg(file)
              .arg(reader.FileSize())
              .arg(reader.DeclaredSize()),
          QStringLiteral("AVI splitter: opening the file")};
}

StageFailure Remux(const QString& from, const QString& to, DvLayout layout) {
  if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath() && QFileInfo::exists(to))
    return {QStringLiteral("%1: the output would replace its own source").arg(to), QStringLiteral("remux")};
  // The source's layout decides before anything is written.
  {
    std::unique_ptr<Graph> probe = NewGraph();
    const DvSourceHead head = AddDvSource(*probe, from);
    if (!head) return head.failure;
    if (const StageFailure cut = CutShort(head, from)) return cut;
    if (head.layout == layout)
      return {QStringLiteral("%1: the file is DV type %2 already").arg(from).arg(layout == DvLayout::Type1 ? 1 : 2),
              QStringLiteral("remux")};
  }
  std::unique_ptr<Graph> graph = NewGraph();
  const WriterGraph built =
      layout == DvLayout::Type1 ? BuildType1Graph(*graph, from, to) : BuildType2Graph(*graph, from, to);
  if (!built) return built.failure;
  return RunToEnd(*graph, {to});
}

}  // namespace tavrin::commands
