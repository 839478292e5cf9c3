/*
 * Finds a DV file's scenes with their recording dates, optional caption cues, and the sound's runs
 * of one audio mode, all in one pass of a media graph. FindDateScenes wires a scene detector's
 * callbacks into the result and places a tap after the detector that feeds DV-sized frames to a
 * DvSoundRunScanner. It then runs the graph to its end and gathers what the callbacks collected.
 * SceneTitle turns a scene's datecode into a display title.
 */
#include "exports/DateScenes.h"

#include "commands/PipelineRun.h"
#include "dv/DvSystem.h"
#include "media/MediaSample.h"
#include "media/TransInPlaceFilter.h"
#include "commands/ViewGraphs.h"
#include "filters/Tdv_sceneDetect.h"
#include "media/Graph.h"

#include <memory>

namespace tavrin::exports {
namespace {

// Sits after the detector and hands every DV frame to the sound's run
// scanner, so that one pass over the file gives both.
class SoundRunTap final : public media::TransInPlaceFilter {
 public:
  SoundRunTap() : TransInPlaceFilter(false) {}
  media::HRESULT CheckInputType(const media::MediaType&) override { return media::S_OK; }
  media::HRESULT Transform(media::MediaSample& sample) override {
    const std::span<const std::uint8_t> frame = sample.Data();
    // Frames whose size matches neither DV system pass through unscanned and take no part in the
    // runs.
    if (DvSystemForFrameSize(frame.size())) scanner.Frame(frame);
    return media::S_OK;
  }
  DvSoundRunScanner scanner;
};

}  // namespace

DateScenes FindDateScenes(const QString& file, const std::function<void(filters::Tdv_sceneDetect&)>& captions) {
  DateScenes out;
  const std::unique_ptr<media::Graph> graph = commands::NewGraph();
  auto detector = std::make_shared<filters::Tdv_sceneDetect>();
  // A scene is recorded at its first frame; one without a datecode stores 0 in its place.
  detector->OnSceneBreak = [&out](const filters::TDVFrameInfo& start, const filters::TDVFrameInfo&) {
    out.scenes.push_back({start.FrameNumber, start.HasDatecode, start.HasDatecode ? start.Datecode : 0});
  };
  SubtitleCueBuilder builder;
  if (captions) {
    // The caller sets up the detector before the text callback is installed; the builder yields a
    // cue only on some events, and only those cues are kept.
    captions(*detector);
    detector->SetTextCallback([&out, &builder](const filters::TDVFrameInfo& info, const QString& line1, const QString& line2) {
      if (std::optional<SubtitleCue> cue = builder.Event(info.FrameNumber, line1, line2)) out.cues.push_back(std::move(*cue));
    });
  }
  auto tap = std::make_shared<SoundRunTap>();
  // When the graph cannot be built, the result holds only the failure.
  if (const commands::DvSourceHead head = commands::BuildDateSceneGraph(*graph, file, detector, tap); !head) {
    out.failure = head.failure;
    return out;
  }
  // A failure while running is stored, but the scenes, frame count and sound runs gathered up to
  // that point are still returned.
  out.failure = commands::RunToEnd(*graph);
  // Counted by the detector itself: the record of the last frame holds the
  // frames before it.
  if (!out.scenes.empty()) out.frames = std::int64_t(detector->LastFrameInfo().FrameNumber) + 1;
  out.soundRuns = tap->scanner.Finish();
  return out;
}

QString SceneTitle(const DateScene& scene) {
  if (scene.hasDatecode) {
    if (const std::optional<DateTimeParts> p = DecodeDateTime(scene.datecode))
      return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", p->Date.Year, p->Date.Month, p->Date.Day, p->Time.Hour,
                               p->Time.Minute, p->Time.Second);
  }
  // A datecode that does not decode gets the same title as a scene without one.
  return QStringLiteral("No recording date");
}

}  // namespace tavrin::exports
