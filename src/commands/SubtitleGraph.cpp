/*
 * Runs the date detector over every frame of a file and turns its caption texts into subtitle
 * cues. BuildSubtitleGraph reuses the date-scene chain and then checks the source for being cut
 * short. ApplySubtitleCaptions sets what the detector shows. WriteSubtitles wires the detector's
 * text callback and its end-of-stream hook to the writer, which both lambdas share, so the writer
 * lives as long as the detector keeps them.
 */
#include "commands/SubtitleGraph.h"

#include "base/IoError.h"
#include "commands/RemuxGraphs.h"
#include "commands/ViewGraphs.h"
#include "filters/BurnInInlay.h"
#include "filters/InlaySettings.h"
#include "filters/Tdv_sceneDetect.h"
#include "media/Graph.h"
#include "scenes/WriteSrt.h"
#include "stages/AviSplitter.h"

namespace tavrin::commands {

using namespace tavrin::media;

DvSourceHead BuildSubtitleGraph(Graph& graph, const QString& file,
                                const std::shared_ptr<filters::Tdv_sceneDetect>& detector) {
  DvSourceHead head = BuildDateSceneGraph(graph, file, detector);
  // The cut-short check runs only on a head that was built without failure, so a build failure is
  // the one reported.
  if (head && !head.failure) head.failure = CutShort(head, file);
  return head;
}

void ApplySubtitleCaptions(filters::Tdv_sceneDetect& detector, const filters::TInlaySettings& settings,
                           double displayShift, const filters::TInlayFileFacts* file) {
  detector.SetCaptionSettings(filters::InlayCaptionSettings(settings, displayShift, file));
  // Any WhenIncrust value above EachDay is used as EachDay.
  detector.SetWhenMode(filters::TWhenMode(std::min<int>(settings.WhenIncrust, int(filters::TWhenMode::EachDay))));
  detector.SetDurationSeconds(settings.DureeIncrustation);
}

void WriteSubtitles(filters::Tdv_sceneDetect& detector, std::shared_ptr<TWriteSubtitles> writer,
                    const std::shared_ptr<Graph>& graph) {
  detector.SetTextCallback([writer](const filters::TDVFrameInfo& info, const QString& line1, const QString& line2) {
    // Each cue is keyed by the number of the frame where the texts changed.
    writer->Event(info.FrameNumber, line1, line2);
  });
  // Held weakly so that the callback stored in the detector does not keep the graph alive; if the
  // graph is already gone when the stream ends, the write failure is not recorded.
  std::weak_ptr<Graph> run = graph;
  detector.OnStreamEnd = [writer, run] {
    try {
      writer->Close();
    } catch (const IoError& e) {
      // Thrown here it would leave the pipeline half stopped.
      if (const std::shared_ptr<Graph> g = run.lock()) g->RecordFailure({e.Text(), QStringLiteral("subtitle writer")});
    }
  };
}

}  // namespace tavrin::commands
