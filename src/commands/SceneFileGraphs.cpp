/*
 * Connects scene detectors to a scene writer so that a video's scenes are written while it
 * streams. The date detector's callbacks each add one scene and close the writer at the end of the
 * stream. The content graph runs source, splitter, stamper, detector and null renderer. Its cuts
 * pass through a shared record that holds each cut until the next one arrives. The writer stays
 * alive through the callbacks' shared_ptr copies.
 */
#include "commands/SceneFileGraphs.h"

#include "filters/TDV_MediaStamper.h"
#include "filters/TSceneDetectContenu.h"
#include "filters/Tdv_sceneDetect.h"
#include "media/Graph.h"
#include "scenes/SceneClass.h"
#include "scenes/WriteScene.h"
#include "stages/AviSplitter.h"
#include "stages/NullRenderer.h"

#include <optional>

namespace tavrin::commands {

using namespace tavrin::media;

void WriteDateScenes(filters::Tdv_sceneDetect& detector, std::shared_ptr<TwriteScene> writer) {
  detector.OnSceneBreak = [writer](const filters::TDVFrameInfo& start, const filters::TDVFrameInfo& current) {
    writer->AddScene(TSceneClass(start.FrameNumber, current.FrameNumber, SceneContext{}));
  };
  detector.OnStreamEnd = [writer] { writer->Close(); };
}

DvSourceHead BuildContentSceneGraph(Graph& graph, const QString& file,
                                    const std::shared_ptr<filters::TSceneDetectContenu>& detector,
                                    const std::shared_ptr<filters::TDV_MediaStamper>& stamper) {
  DvSourceHead head = AddAviSource(graph, file);
  if (!head) return head;
  auto renderer = std::make_shared<NullRenderer>();
  graph.AddFilter(stamper, QStringLiteral("MediaStamper"));
  graph.AddFilter(detector, QStringLiteral("scenedetectContenu"));
  graph.AddFilter(renderer, QStringLiteral("nullrender"));
  // The detector gets a raw pointer, so the stamper must stay alive as long as the detector uses
  // it.
  detector->Stamper = stamper.get();
  if (graph.RenderStream(nullptr, static_cast<Filter*>(head.splitter.get()), stamper.get(), detector.get()) != S_OK) {
    head.failure = {QStringLiteral("%1: no video that can be decoded").arg(file),
                    QStringLiteral("content detector: connecting")};
    return head;
  }
  // When rendering from the detector fails, a direct pin connection is tried before the failure is
  // set.
  if (graph.RenderStream(nullptr, static_cast<Filter*>(detector.get()), nullptr, renderer.get()) != S_OK &&
      graph.ConnectDirect(detector->Output(), renderer->Input()) != S_OK)
    head.failure = {QStringLiteral("%1: the pictures cannot be read").arg(file),
                    QStringLiteral("null renderer: connecting")};
  return head;
}

void WriteContentScenes(filters::TSceneDetectContenu& detector, std::shared_ptr<TwriteScene> writer) {
  // The detector's last call, at stop, names the last frame seen rather
  // than a cut: the scene it closes must take that frame too. Which call is
  // the last is known only at the end, so each cut is written when the next
  // one comes.
  struct Cuts {
    std::int32_t previous = 0;  // where the scene being found starts
    std::optional<std::int32_t> pending;
  };
  auto cuts = std::make_shared<Cuts>();
  const auto addScene = [writer, cuts](std::int64_t end) {
    // For example, cuts 50 and 120 and then 300 at stop give scenes 0–50 and 50–120 as the later
    // cuts arrive, and 120–301 at the end. An end not past `previous` writes nothing.
    if (end <= cuts->previous) return;
    writer->AddScene(TSceneClass(std::uint32_t(cuts->previous), std::uint32_t(end), SceneContext{}));
    cuts->previous = std::int32_t(end);
  };
  detector.OnCut = [cuts, addScene](std::int32_t frame) {
    if (cuts->pending) addScene(*cuts->pending);
    cuts->pending = frame;
  };
  detector.OnContentEnd = [writer, cuts, addScene] {
    // The frame is widened before adding one, so a last frame of INT32_MAX cannot overflow.
    if (cuts->pending) addScene(std::int64_t(*cuts->pending) + 1);
    cuts->pending.reset();
    writer->Close();
  };
}

}  // namespace tavrin::commands
