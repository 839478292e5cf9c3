/*
 * Builds the reading head of a DV graph: a file source loaded by absolute path feeds an AVI
 * splitter, whose first output the given DV input accepts is connected to it. Each failure returns
 * a message naming the file; an empty string means the chain is in place.
 */
#include "cli/DvSourceChain.h"

#include "stages/AsyncFileSource.h"
#include "stages/AviSplitter.h"
#include "media/Graph.h"

#include <QFileInfo>
#include <memory>

namespace tavrin::cli {

using namespace tavrin::media;

bool ConnectFirstOutput(Graph& graph, Filter& from, InputPin* to) {
  // Pins are tried in index order, so the first accepting output wins; input pins are skipped, and
  // a refused connection moves on to the next pin.
  for (int k = 0; k < from.PinCount(); ++k) {
    Pin* pin = from.GetPin(k);
    if (pin->Direction() == PinDirection::Output && graph.ConnectDirect(static_cast<OutputPin*>(pin), to) == S_OK)
      return true;
  }
  return false;
}

QString ConnectDvSource(Graph& graph, const QString& file, InputPin* dvInput) {
  auto source = std::make_shared<AsyncFileSource>();
  auto splitter = std::make_shared<AviSplitter>();
  // A file that cannot be loaded returns before either filter is added, so the graph is left as it
  // was.
  if (Failed(source->Load(QFileInfo(file).absoluteFilePath())))
    return QStringLiteral("%1: cannot be read").arg(file);
  graph.AddFilter(source, QStringLiteral("source"));
  graph.AddFilter(splitter, QStringLiteral("avisplitter"));
  if (graph.ConnectDirect(source->Output(), splitter->Input()) != S_OK)
    return QStringLiteral("%1: not an AVI file that can be read").arg(file);
  if (!ConnectFirstOutput(graph, *splitter, dvInput)) return QStringLiteral("%1: no DV stream").arg(file);
  return QString();
}

}  // namespace tavrin::cli
