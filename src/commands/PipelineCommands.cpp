// The commands whose work is a pipeline: conversions, scene files and
// subtitles made while the video streams, the scene cutter, the sound.
#include "base/Paths.h"
#include "commands/CommandCatalogue.h"
#include "commands/CommandParams.h"
#include "commands/CutGraphs.h"
#include "commands/HeaderConversions.h"
#include "commands/RecompressGraph.h"
#include "commands/RemuxGraphs.h"
#include "commands/SceneFileGraphs.h"
#include "commands/StandardGraphs.h"
#include "commands/ViewGraphs.h"
#include "files/AviFichier.h"
#include "filters/TSceneDetectContenu.h"
#include "filters/Tdv_sceneDetect.h"
#include "media/Graph.h"
#include "scenes/WriteScene.h"

namespace tavrin::commands {
namespace {

using Condition = std::function<void(const TaviFichier&, bool& visible, bool& enabled)>;

// True for a DV file of either type.
bool Dv(const TaviFichier& f) { return f.IsDv; }
// A file whose DV the conversions can read: type 2, or type 1 with the
// FourCC they know.
bool DvReadable(const TaviFichier& f) { return f.IsDv && (f.DvType == 2 || f.Codec == QLatin1String("dvsd")); }
// A file whose picture text is "N/A" counts as having no picture.
bool HasPicture(const TaviFichier& f) { return f.ImageText != QLatin1String("N/A"); }

// Sets only `enabled`, so the command stays shown but greyed; BothWhen also hides it.
Condition EnabledWhen(bool (*test)(const TaviFichier&)) {
  return [test](const TaviFichier& f, bool&, bool& enabled) { enabled = test(f); };
}
Condition BothWhen(bool (*test)(const TaviFichier&)) {
  return [test](const TaviFichier& f, bool& visible, bool& enabled) { visible = enabled = test(f); };
}

// One row per command: its name, caption, how the display and file list are updated, and its start
// and error messages with their printf-style placeholders.
struct GraphCommand {
  const char* name;
  const char* caption;
  TUpdateDisplay display;
  TUpdateFile update;
  const char* start;
  const char* error;
};

// Every command added here goes into the "Conversion" category and shows progress.
TGraphCmd& AddGraph(CommandCatalogue& c, const GraphCommand& row, Condition condition) {
  TGraphCmd& command = c.Add<TGraphCmd>(QLatin1String(row.name));
  command.Caption = QLatin1String(row.caption);
  command.Category = QStringLiteral("Conversion");
  command.UpdateDisplay = row.display;
  command.UpdateFile = row.update;
  command.ShowProgress = true;
  // The row's texts are read as Latin-1, so they must stay single-byte literals.
  command.StartMessage = QLatin1String(row.start);
  command.ErrorMessage = QLatin1String(row.error);
  command.OnFileCondition = std::move(condition);
  return command;
}

// The destination in the output folder, with `suffix`.
void InOutputFolder(CommandCatalogue& c, TGraphCmd& command, const char* suffix) {
  // Captures the catalogue by reference, so it must outlive the command; `suffix` must point to a
  // string that lives as long.
  command.OnDestination = [&c, suffix](TaviFichier* f, const Params&, int) {
    return c.OutputDestination(f->FullName, QLatin1String(suffix));
  };
}

// The destination beside the video, with `extension`.
void BesideVideo(TGraphCmd& command, const char* extension) {
  // The destination comes from the video's full name, with its extension changed.
  command.OnDestination = [extension](TaviFichier* f, const Params&, int) {
    return ChangeFileExt(f->FullName, QLatin1String(extension));
  };
}

// The remux into the other layout; a source cut short is refused before
// anything is written.
TGraphCmd::TBuildGraphEvent RemuxJob(TCdm& cdm, WriterGraph (*build)(media::Graph&, const QString&, const QString&)) {
  // ResetGraph gives each run a fresh graph from the shared TCdm; a build failure takes priority,
  // and the source is checked for being cut short only when the build succeeded.
  return [&cdm, build](TaviFichier* f, const QString& dest, const Params&, int) -> std::optional<PipelineJob> {
    const WriterGraph built = build(cdm.ResetGraph(), f->FullName, dest);
    media::StageFailure failure = built.failure;
    if (!failure) failure = CutShort(built.head, f->FullName);
    return BuiltJob(cdm, failure, {dest});
  };
}

void AddRemuxes(CommandCatalogue& c) {
  TGraphCmd& type1 = AddGraph(c,
                              {"ConvertirDV1", "Convert in type 1", udFinal, ufAdd, "Converting %s into type 1",
                               "An error occured while converting %s in type 1"},
                              [](const TaviFichier& f, bool&, bool& enabled) {
                                // Only a type 2 DV file with a positive duration can be made type
                                // 1.
                                enabled = f.IsDv && f.DvType == 2 && f.Duration > 0;
                              });
  InOutputFolder(c, type1, "_type1.avi");
  type1.OnBuildGraph = RemuxJob(c.Cdm, BuildType1Graph);

  TGraphCmd& type2 = AddGraph(c,
                              {"ConvertirDV2", "Convert in type 2", udFinal, ufAdd, "Converting %s in type 2",
                               "An error occured while converting %s in type 2"},
                              [](const TaviFichier& f, bool&, bool& enabled) {
                                enabled = f.IsDv && f.DvType == 1 && f.Duration > 0;
                              });
  InOutputFolder(c, type2, "_type2.avi");
  type2.OnBuildGraph = RemuxJob(c.Cdm, BuildType2Graph);
}

void AddSceneFiles(CommandCatalogue& c) {
  TGraphCmd& byDate = AddGraph(c,
                               {"CreerScnByDate", "Create a scn file by datecode", udFinal, ufReload,
                                "Creating a scn file for %s by datecode", "Error while creating a scn file for %s"},
                               BothWhen(Dv));
  BesideVideo(byDate, ".scn");
  // The destination argument is unused: the scene writer is made from the video's name.
  byDate.OnBuildGraph = [&c](TaviFichier* f, const QString&, const Params&, int) -> std::optional<PipelineJob> {
    TCdm& cdm = c.Cdm;
    // The graph is built before its detector is handed to WriteDateScenes, so the writer attaches
    // to the detector that the new graph uses.
    const DvSourceHead head = BuildDateSceneGraph(cdm.ResetGraph(), f->FullName, cdm.SceneDetect);
    PipelineJob job = BuiltJob(cdm, head.failure);
    // The scene file is complete after every scene: a stopped run keeps the
    // scenes found so far.
    WriteDateScenes(*cdm.SceneDetect, std::make_shared<TwriteScene>(f->FullName));
    return job;
  };

  // Its scene file is the video's own, beside it, like the one by datecode:
  // the overwrite question asks about the file that is written.
  TGraphCmd& byContent = AddGraph(c,
                                  {"CreerScnByContenu", "Create a scn file with content", udEach, ufReload,
                                   "Creating a scn file by content for %s",
                                   "An error occured while creating a scn file for %s"},
                                  EnabledWhen(HasPicture));
  BesideVideo(byContent, ".scn");
  byContent.OnBuildGraph = [&c](TaviFichier* f, const QString&, const Params&, int) -> std::optional<PipelineJob> {
    TCdm& cdm = c.Cdm;
    const DvSourceHead head =
        BuildContentSceneGraph(cdm.ResetGraph(), f->FullName, cdm.SceneDetectContenu, cdm.MediaStamper);
    PipelineJob job = BuiltJob(cdm, head.failure);
    WriteContentScenes(*cdm.SceneDetectContenu, std::make_shared<TwriteScene>(f->FullName));
    return job;
  };
}

void AddAudio(CommandCatalogue& c) {
  TGraphCmd& audio = AddGraph(c,
                              {"ExtraireAudio", "Extract audio", udNone, ufNone, "Extracting audio from %s",
                               "An error occured while extracting audio from %s"},
                              [](const TaviFichier& f, bool& visible, bool& enabled) {
                                // Hidden for a type 1 DV file with a codec other than dvsd;
                                // otherwise shown, and enabled only when the file has sound.
                                visible = !(f.IsDv && f.DvType == 1 && f.Codec != QLatin1String("dvsd"));
                                enabled = f.AudioText != QLatin1String("N/A");
                              });
  InOutputFolder(c, audio, ".wav");
}

// The conversions whose pipelines are built with the conversion module:
// their conditions and destinations are the table's.
void AddConversions(CommandCatalogue& c) {
  // Shown for any file with a picture but enabled only for a non-DV file with a duration, so a DV
  // file sees it greyed.
  InOutputFolder(c,
                 AddGraph(c,
                          {"RecompresserDV2", "Recompress into DV type 2", udFinal, ufAdd, "Compressing %s in DV type 2",
                           "An error occured while compressing %s in DV type 2"},
                          [](const TaviFichier& f, bool& visible, bool& enabled) {
                            visible = HasPicture(f);
                            enabled = !f.IsDv && f.Duration > 0;
                          }),
                 "_dvtype2.avi");
  // Offered only for a type 2 DV file that has the IavsType2 flag set.
  InOutputFolder(c,
                 AddGraph(c,
                          {"CorrigerType2", "Fix the DV type 2", udFinal, ufAdd, "Fixing %s as video of type 2",
                           "An error occured while fixing %s as video of type 2"},
                          BothWhen([](const TaviFichier& f) { return f.IsDv && f.DvType == 2 && f.IavsType2; })),
                 "_fixed.avi");
  // Each of the two standard conversions requires a different Standard value, so a file is offered
  // at most one of them.
  InOutputFolder(c,
                 AddGraph(c,
                          {"ConvertirNTSC", "Convert in NTSC", udFinal, ufAdd, "Converting %s in NTSC",
                           "An error occured while converting %s in NTSC"},
                          BothWhen([](const TaviFichier& f) { return DvReadable(f) && f.Standard == 0; })),
                 "_ntsc.avi");
  InOutputFolder(c,
                 AddGraph(c,
                          {"ConvertirPal", "Convert in Pal", udFinal, ufAdd, "While converting %s in Pal",
                           "An error occured while converting %s in Pal"},
                          BothWhen([](const TaviFichier& f) { return DvReadable(f) && f.Standard == 1; })),
                 "_pal.avi");
  InOutputFolder(c,
                 AddGraph(c,
                          {"Incruster", "Inlay in the video", udFinal, ufAdd, "Inlaying in %s",
                           "An error occured while inlaying in %s"},
                          EnabledWhen(DvReadable)),
                 "_in.avi");
  // Its destination depends on the parameter: the suffix comes from the number of days, or from 0
  // when the parameter is no number.
  TGraphCmd& shift = AddGraph(c,
                              {"DecalerHoraire", "Fix a time difference", udFinal, ufAdd,
                               "Setting a time difference in %s",
                               "An eror occured while setting a time difference in %s"},
                              EnabledWhen(Dv));
  shift.OnDestination = [&c](TaviFichier* f, const Params& params, int) {
    return c.OutputDestination(f->FullName, TimeShiftSuffix(ParamNumber(params).value_or(0)));
  };
  // Split on Wide: a DV file gets exactly one of the two aspect conversions enabled, and a non-DV
  // file neither.
  InOutputFolder(c,
                 AddGraph(c,
                          {"Convertir16x9", "Convert to 16x9", udFinal, ufAdd, "Converting %s to 16x9",
                           "An error occured while converting %s to 16x9"},
                          EnabledWhen([](const TaviFichier& f) { return f.IsDv && !f.Wide; })),
                 "_16x9.avi");
  InOutputFolder(c,
                 AddGraph(c,
                          {"Convertir4x3", "Convert to 4x3", udFinal, ufAdd, "Converting %s to 4x3",
                           "Error while converting %s to 4x3"},
                          EnabledWhen([](const TaviFichier& f) { return f.IsDv && f.Wide; })),
                 "_4x3.avi");
  InOutputFolder(c,
                 AddGraph(c,
                          {"IntroduireDatecode", "Overwrite a datecode", udFinal, ufAdd,
                           "while overwriting a datecode in %s", "Error while overwriting a datecode in %s"},
                          EnabledWhen(Dv)),
                 "_datecode.avi");
  // Both subtitle files go beside the video, and the display is updated after each file.
  BesideVideo(AddGraph(c,
                       {"CreerSrt", "Create a srt file with subtitles", udEach, ufReload, "Creating a srt file for %s",
                        "An error occured while creating a srt file for %s"},
                       EnabledWhen(Dv)),
              ".srt");
  BesideVideo(AddGraph(c,
                       {"CreerVtt", "Create a WebVTT file with subtitles", udEach, ufReload,
                        "Creating a WebVTT file for %s", "An error occurred while creating a WebVTT file for %s"},
                       EnabledWhen(Dv)),
              ".vtt");
  // Needs a DV file that already has a scene file.
  TGraphCmd& cutter = AddGraph(c,
                               {"CutScenes", "Split in scenes", udNone, ufAdd, "Extracting from %s the scene %d ",
                                "Error while extracting scenes from %s"},
                               EnabledWhen([](const TaviFichier& f) { return f.IsDv && f.HasScn; }));
  // The pass number names each scene's file: pass 3 gives "_scene_3.avi".
  cutter.OnDestination = [&c](TaviFichier* f, const Params&, int pass) {
    return c.OutputDestination(f->FullName, QStringLiteral("_scene_%1.avi").arg(pass));
  };
}

}  // namespace

// AddConversions must run before AddHeaderConversions, which looks up the commands it adds and
// sets their pipeline handlers.
void AddPipelineCommands(CommandCatalogue& c) {
  AddRemuxes(c);
  AddSceneFiles(c);
  AddAudio(c);
  AddConversions(c);
  AddHeaderConversions(c);
  AddCutterAndSubtitleHandlers(c);
  AddRecompressAndAudioHandlers(c);
  AddStandardCommands(c);
}

}  // namespace tavrin::commands
