// The scene exports (text, spreadsheets, documents) and the scene file cut
// at fixed intervals.
#include "base/Paths.h"
#include "commands/CommandCatalogue.h"
#include "commands/CommandEngine.h"
#include "commands/CommandHost.h"
#include "commands/IntervalModel.h"
#include "files/AviFichier.h"
#include "files/VideoSceneContext.h"
#include "scenes/OfficeSceneExport.h"
#include "scenes/SceneClass.h"
#include "scenes/SceneDetails.h"
#include "scenes/VideoFrameAccess.h"
#include "scenes/WriteScene.h"
#include "scenes/WriteScnText.h"

#include <memory>

namespace tavrin::commands {
namespace {

// The context comes from the video, with its duration and datecode formats replaced by those of
// the command settings.
SceneContext ContextOf(const TaviFichier& video, const CommandSettings& settings) {
  SceneContext context = SceneContextOf(video);
  context.DurationFormat = settings.DurationFormat;
  context.DatecodeFormat = settings.DatecodeFormat;
  return context;
}

// The frames the scene details are read from; none (details "N/A") for a
// video that cannot be read.
std::unique_ptr<VideoFrameAccess> OpenFrames(const QString& path) {
  // A video that cannot be opened gives a null pointer, which the exporters and
  // ComputeSceneDetails receive as is.
  auto frames = std::make_unique<VideoFrameAccess>();
  if (!frames->Open(path)) return nullptr;
  return frames;
}

// One row per export command. The message texts carry a "%s" placeholder, and `suffix` is handed
// to OutputDestination to form the output name.
struct SceneExport {
  const char* name;
  const char* caption;
  const char* suffix;
  std::optional<SceneOfficeKind> office;  // none: the text export
  const char* start;
  const char* error;
};
const SceneExport kExports[] = {
    {"ExporterScenesTexte", "Export the scenes as text", "_scn.txt", std::nullopt,
     "Exporting the scenes of %s  in text", "Error while exporting the scenes of %s in text"},
    {"ExporterScenesExcel", "Export the scenes to Excel", ".xls", SceneOfficeKind::Excel,
     "Exporting the scenes of %s in Excel", "Error while exporting the scenes of %s in Excel"},
    {"ExporterScenesWord", "Export the scenes to Word", ".doc", SceneOfficeKind::Word,
     "Exorting the scenes of %s in Word", "Error while exporting the scenes of %s in Word"},
    {"ExporterScenesCalc", "Export the scenes to Libre Office Calc", ".ods", SceneOfficeKind::Calc,
     "Exporting the scenes of %s to OOo.Calc", "Error while exporting the scenes of %s to OOo.Calc"},
    {"ExporterScenesWriter", "Export the scenes to Libre Office Writer", ".odt", SceneOfficeKind::Writer,
     "Exporting the scenes of %s to Writer", "Error while exporting the scenes of  %s to OOo.Writer"},
};

// Does nothing when the scene editor is open, which is asked through OnMainThread. Otherwise it
// picks the office or the text exporter by whether `kind.office` holds a value.
void RunExport(const SceneExport& kind, const TaviFichier& video, const QString& destination,
               const CommandSettings& settings, TCommandEngine& ce) {
  bool editorOpen = false;
  ce.OnMainThread([&] { editorOpen = ce.Host().SceneEditorOpen(); });
  if (editorOpen) return;
  const SceneContext context = ContextOf(video, settings);
  const std::unique_ptr<VideoFrameAccess> frames = OpenFrames(video.FullName);
  bool started = false;
  // The progress bar starts at the exporter's first report, when the count is known. Each report
  // returns false once the run is aborted.
  const ExportProgress progress = [&](int index, int count) {
    if (!started) {
      ce.StartProgress(count);
      started = true;
    }
    ce.SetProgress(index);
    return !ce.Aborted();
  };
  try {
    if (kind.office) {
      ExportScenesOffice(*kind.office, video.FullName, destination, context, frames.get(), progress);
    } else {
      ExportScenesText(video.FullName, destination, context, frames.get(), progress);
    }
  } catch (...) {
    if (started) ce.EndProgress();
    throw;
  }
  if (started) ce.EndProgress();
}

void AddInterval(CommandCatalogue& c) {
  TCmd& interval = c.Add<TCmd>(QStringLiteral("CreerScnByIntervalle"));
  interval.Caption = QStringLiteral("Create a scn file with fixed durations");
  interval.Category = QStringLiteral("Conversion");
  interval.UpdateDisplay = udEach;
  interval.UpdateFile = ufReload;
  interval.ShowProgress = true;
  interval.StartMessage = QStringLiteral("Creating a scn file for %s with fixed durations");
  interval.ErrorMessage = QStringLiteral("Error while creating a scn file for %s");
  // The scene file always sits beside the video, with the same name and ".scn".
  interval.OnDestination = [](TaviFichier* f, const Params&, int) {
    return ChangeFileExt(f->FullName, QStringLiteral(".scn"));
  };
  interval.OnDestExecution = [&c](TaviFichier* f, const QString&, const Params& params, TCommandEngine& ce, int) {
    // A missing or unreadable first parameter becomes 0 seconds. A negative frame count is clamped
    // to 0 before the unsigned cast below.
    const int seconds = params.isEmpty() ? 0 : IntervalFromText(params.first()).value_or(0);
    // No scene shorter than a frame: a wrong length writes nothing rather
    // than a file that never ends.
    const auto scenes = FixedIntervalScenes(std::uint32_t(std::max(f->FrameCount, 0)), f->FrameRate, seconds);
    // Returning here, before the writer is made, means nothing is written at all.
    if (scenes.empty()) return;
    const SceneContext context = ContextOf(*f, c.Settings);
    const std::unique_ptr<VideoFrameAccess> frames = OpenFrames(f->FullName);
    TwriteScene writer(f->FullName);
    // Progress counts frames. Each scene reports its first frame, and the abort check comes before
    // the scene is computed, so an aborted run still closes the writer with the scenes already
    // added.
    ce.StartProgress(f->FrameCount);
    for (const auto& [first, end] : scenes) {
      ce.SetProgress(int(first));
      if (ce.Aborted()) break;
      TSceneClass scene(first, end, context);
      ComputeSceneDetails(scene, context, frames.get(), ScenePicture::Skip);
      // A scene the writer refuses stops the loop; its error comes out after Close through Ok and
      // ErrorText.
      if (!writer.AddScene(scene)) break;
    }
    ce.EndProgress();
    writer.Close();
    if (!writer.Ok()) throw CommandFailure(writer.ErrorText());
  };
}

}  // namespace

// Each row of kExports becomes one command, enabled only for videos with a scene file. The lambdas
// refer to the static row, which lives as long as the program.
void AddSceneCommands(CommandCatalogue& c) {
  for (const SceneExport& kind : kExports) {
    TCmd& command = c.Add<TCmd>(QLatin1String(kind.name));
    command.Caption = QLatin1String(kind.caption);
    command.Category = QStringLiteral("Scenes");
    command.UpdateDisplay = udEach;
    command.ShowProgress = true;
    command.StartMessage = QLatin1String(kind.start);
    command.ErrorMessage = QLatin1String(kind.error);
    command.OnFileCondition = [](const TaviFichier& f, bool&, bool& enabled) { enabled = f.HasScn; };
    command.OnDestination = [&c, &kind](TaviFichier* f, const Params&, int) {
      return c.OutputDestination(f->FullName, QLatin1String(kind.suffix));
    };
    command.OnDestExecution = [&c, &kind](TaviFichier* f, const QString& destination, const Params&,
                                          TCommandEngine& ce, int) {
      RunExport(kind, *f, destination, c.Settings, ce);
    };
  }
  AddInterval(c);
}

}  // namespace tavrin::commands
