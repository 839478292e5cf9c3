/*
 * Makes pipelines that insert the standard converters, and runs one to its end with no clock.
 * RunToEnd runs, waits with no time limit and always stops, then keeps the first failure in this
 * order: a stage's own report, a failed start or wait, an end other than completion, a failed
 * stop. Any failure removes the outputs.
 */
#include "commands/PipelineRun.h"

#include "media/Graph.h"
#include "stages/StandardConverters.h"

#include <QFile>

namespace tavrin::commands {

using namespace tavrin::media;

std::unique_ptr<Graph> NewGraph() { return std::make_unique<Graph>(StandardConverters()); }

StageFailure RunToEnd(Graph& graph, const QStringList& outputs) {
  long code = 0;
  HRESULT hr = graph.SetSyncSource(nullptr);
  if (Succeeded(hr)) hr = graph.Run();
  if (Succeeded(hr)) hr = graph.WaitForCompletion(-1, &code);
  // Stopping finishes the writers, which may fail in turn (the last bytes
  // on a full disk).
  const HRESULT stopped = graph.Stop();
  StageFailure failure = graph.Failure();
  if (!failure && Failed(hr))
    failure = {QStringLiteral("the pipeline does not start (error 0x%1)").arg(quint32(hr), 8, 16, QLatin1Char('0')),
               QStringLiteral("graph: run")};
  if (!failure && code != EC_COMPLETE)
    failure = {QStringLiteral("the pipeline stopped before the end (event 0x%1)").arg(code, 0, 16),
               QStringLiteral("graph: run")};
  if (!failure && Failed(stopped))
    failure = {QStringLiteral("the pipeline did not stop cleanly (error 0x%1)").arg(quint32(stopped), 8, 16, QLatin1Char('0')),
               QStringLiteral("graph: stop")};
  if (failure)
    for (const QString& output : outputs) QFile::remove(output);
  return failure;
}

}  // namespace tavrin::commands
