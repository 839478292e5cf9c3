// The work of "Split in scenes" (one pass per scene of the video's scene
// file, each writing one scene) and of "Create a srt file with subtitles" and of its WebVTT twin.
#include "base/IoError.h"
#include "base/Paths.h"
#include "commands/CommandCatalogue.h"
#include "commands/CutGraphs.h"
#include "commands/SubtitleGraph.h"
#include "files/AviFichier.h"
#include "files/VideoSceneContext.h"
#include "filters/Tdv_sceneDetect.h"
#include "media/Graph.h"
#include "scenes/ReadScnFile.h"
#include "scenes/WriteSrt.h"

namespace tavrin::commands {
namespace {

// The scenes of the file being cut, read on its first pass and kept until
// its last.
struct CutterScenes {
  QString video;
  SceneList scenes;
};

std::optional<PipelineJob> CutOneScene(TCdm& cdm, TGraphCmd& cutter, const TSceneClass& scene, const QString& video,
                                       const QString& dest, int pass) {
  const WriterGraph built = BuildCutGraph(cdm.ResetGraph(), video, dest);
  if (!built) {
    // What stops one scene stops them all: the file is refused once.
    cutter.NbPasses = pass;
    throw CommandFailure(built.failure.Report());
  }
  const SceneSpan span = RestrictToFrames(*cdm.Graph()->Seeking(), scene.FirstFrame, scene.EndFrame);
  if (span.failure) throw CommandFailure(span.failure.Report());
  cutter.Debut = span.start;
  cutter.Duree = span.stop - span.start;
  return BuiltJob(cdm, {}, {dest});
}

void HookCutter(CommandCatalogue& c) {
  auto& cutter = c.Get<TGraphCmd>(QStringLiteral("CutScenes"));
  auto kept = std::make_shared<CutterScenes>();
  cutter.OnBuildGraph = [&c, &cutter, kept](TaviFichier* f, const QString& dest, const Params&,
                                            int pass) -> std::optional<PipelineJob> {
    // A later pass of another file than the one read (its first pass
    // skipped) reads that file's scenes too.
    if (pass == 1 || kept->video != f->FullName) {
      kept->video = f->FullName;
      ReadScnFile(ChangeFileExt(f->FullName, QStringLiteral(".scn")), kept->scenes, SceneContextOf(*f));
      cutter.NbPasses = std::int32_t(kept->scenes.size());
    }
    struct FreeAfterLast {
      CutterScenes& kept;
      const std::int32_t& passes;
      int pass;
      ~FreeAfterLast() {
        if (pass >= passes) kept = {};
      }
    } freeAfterLast{*kept, cutter.NbPasses, pass};
    if (pass > int(kept->scenes.size())) return std::nullopt;  // no scene: nothing is built
    return CutOneScene(c.Cdm, cutter, *kept->scenes[std::size_t(pass - 1)].Scene, f->FullName, dest, pass);
  };
}

// The subtitle file of each video, of the kind `Writer` writes.
template <class Writer>
void HookSubtitles(CommandCatalogue& c, const char* command) {
  auto& cmd = c.Get<TGraphCmd>(QLatin1String(command));
  cmd.OnBuildGraph = [&c](TaviFichier* f, const QString&, const Params&, int) -> std::optional<PipelineJob> {
    TCdm& cdm = c.Cdm;
    if (!(f->FrameRate > 0))
      throw CommandFailure(QStringLiteral("%1: the frame rate is unknown, so subtitles cannot be timed").arg(f->FullName));
    const DvSourceHead head = BuildSubtitleGraph(cdm.ResetGraph(), f->FullName, cdm.SceneDetect);
    if (!head) throw CommandFailure(head.failure.Report());
    const filters::TInlayFileFacts facts = InlayFactsOf(*f);
    ApplySubtitleCaptions(*cdm.SceneDetect, c.Settings.Inlay, f->DisplayShift, &facts);
    std::shared_ptr<Writer> writer;
    try {
      writer = std::make_shared<Writer>(f->FullName, f->FrameRate);
    } catch (const IoError& e) {
      throw CommandFailure(e.Text());
    }
    WriteSubtitles(*cdm.SceneDetect, writer, cdm.Graph());
    return BuiltJob(cdm, {}, {writer->Path()});
  };
}

}  // namespace

void AddCutterAndSubtitleHandlers(CommandCatalogue& catalogue) {
  HookCutter(catalogue);
  HookSubtitles<TWriteSrt>(catalogue, "CreerSrt");
  HookSubtitles<TWriteVtt>(catalogue, "CreerVtt");
}

}  // namespace tavrin::commands
