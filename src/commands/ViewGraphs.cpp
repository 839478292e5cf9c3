/*
 * Builds read-only chains from AddDvSource and returns its head, with failure set when a
 * connection fails, so callers must check failure even on a head that tests true.
 * BuildDateSceneGraph links the source frames, then the optional detector, then the optional tap,
 * then a null renderer, moving `last` forward as each stage connects. BuildSnapshotGraph links the
 * frames, the detector, the DV video, the decoder, the overlay and the sink, and reports any break
 * in that chain as a missing decoder.
 */
#include "commands/ViewGraphs.h"

#include "commands/CodecGraphs.h"
#include "filters/Tdv_Superposer.h"
#include "filters/Tdv_sceneDetect.h"
#include "media/Graph.h"
#include "stages/NullRenderer.h"

namespace tavrin::commands {

using namespace tavrin::media;

DvSourceHead BuildDateSceneGraph(Graph& graph, const QString& file, const std::shared_ptr<filters::Tdv_sceneDetect>& detector,
                                 const std::shared_ptr<Filter>& tap) {
  DvSourceHead head = AddDvSource(graph, file);
  // A head that tests false is returned as it is, with no filters added.
  if (!head) return head;
  auto renderer = std::make_shared<NullRenderer>();
  graph.AddFilter(renderer, QStringLiteral("nullrender"));
  OutputPin* last = head.frames;
  if (detector) {
    graph.AddFilter(detector, QStringLiteral("scenedetect"));
    // On failure this returns at once and the renderer is left unconnected.
    if (graph.ConnectDirect(head.frames, detector->Input()) != S_OK) {
      head.failure = {QStringLiteral("%1: no DV stream").arg(file), QStringLiteral("date detector: connecting")};
      return head;
    }
    last = detector->Output();
  }
  if (tap) {
    // A tap with an empty name is registered as "tap".
    graph.AddFilter(tap, tap->Name().isEmpty() ? QStringLiteral("tap") : tap->Name());
    // A tap that will not connect sets `last` to null, so the check below reports it as frames
    // that cannot be read.
    if (graph.ConnectDirect(last, tap->Input()) != S_OK) last = nullptr;
    else last = tap->Output();
  }
  if (!last || graph.ConnectDirect(last, renderer->Input()) != S_OK)
    head.failure = {QStringLiteral("%1: the frames cannot be read").arg(file), QStringLiteral("null renderer: connecting")};
  return head;
}

DvSourceHead BuildSnapshotGraph(Graph& graph, const QString& file, const std::shared_ptr<filters::Tdv_sceneDetect>& detector,
                                const std::shared_ptr<filters::Tdv_Superposer>& overlay,
                                const std::shared_ptr<Filter>& sink) {
  DvSourceHead head = AddDvSource(graph, file);
  if (!head) return head;
  // Unlike the date-scene chain, the detector, the overlay and the sink are all required here:
  // each is dereferenced without a check.
  graph.AddFilter(detector, QStringLiteral("dv_SceneDetect"));
  graph.AddFilter(overlay, QStringLiteral("dv_Superposer"));
  graph.AddFilter(sink, QStringLiteral("sink"));
  OutputPin* picture = nullptr;
  // `picture` stays null unless the detector connects and AddDecoder returns a pin; either
  // failure, like a failed overlay or sink connection, gives NoDecoder.
  if (graph.ConnectDirect(head.frames, detector->Input()) == S_OK)
    picture = AddDecoder(graph, AddDvVideo(graph, detector->Output(), head.layout));
  if (!picture || graph.ConnectDirect(picture, overlay->Input()) != S_OK ||
      graph.ConnectDirect(overlay->Output(), sink->Input()) != S_OK)
    head.failure = NoDecoder(file);
  return head;
}

}  // namespace tavrin::commands
