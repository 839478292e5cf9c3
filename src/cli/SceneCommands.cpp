/*
 * Lists or exports the scenes of each video the arguments open. Both commands first read the scene
 * settings from the headless actions, then open the files with those display settings. For each
 * record, --scenes loads the scene list and prints one line per scene with computed details.
 * --export-scenes instead writes a text or office file, placed from the same-folder and
 * output-folder settings. A missing argument or a failing file raises the status, and the commands
 * combine the statuses by taking the highest.
 */
#include "app/TCheckAction.h"
#include "app/TIntegerAction.h"
#include "app/TWidestringAction.h"
#include "base/IoError.h"
#include "base/Paths.h"
#include "base/TextFormat.h"
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"
#include "cli/HeadlessActions.h"
#include "cli/OpenedFiles.h"
#include "files/AviFichier.h"
#include "office/OfficeConverter.h"
#include "scenes/OfficeSceneExport.h"
#include "scenes/ReadScnFile.h"
#include "scenes/SceneDetails.h"
#include "scenes/VideoFrameAccess.h"
#include "files/VideoSceneContext.h"
#include "scenes/WriteScnText.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <optional>

namespace tavrin::cli {
namespace {

// The settings the scene texts and exports follow, as the preferences (and
// --set) hold them.
struct SceneSettings {
  bool sameFolder = true;
  QString outputFolder;
  int durationFormat = 0;
  TDisplaySettings display;
};

// Each setting keeps its default when its action is not found or has another type. A duration
// format outside kDurationFormats is ignored, and 0 is kept.
SceneSettings ReadSceneSettings() {
  SceneSettings s;
  const HeadlessActions& actions = Headless();
  if (const auto* a = dynamic_cast<const TCheckAction*>(actions.FindByScriptName(QStringLiteral("SameFolder"))))
    s.sameFolder = a->Checked();
  if (const auto* a = dynamic_cast<const TWidestringAction*>(actions.FindByScriptName(QStringLiteral("DossierSave"))))
    s.outputFolder = a->Value();
  if (const auto* a = dynamic_cast<const TIntegerAction*>(actions.FindByScriptName(QStringLiteral("FormatDuree"))))
    if (kDurationFormats.Contains(a->Value())) s.durationFormat = a->Value();
  s.display = actions.Display();
  return s;
}

// Starts from the video's own context and overrides its duration and datecode formats with the
// settings.
SceneContext ContextOf(const TaviFichier& video, const SceneSettings& settings) {
  SceneContext context = SceneContextOf(video);
  context.DurationFormat = settings.durationFormat;
  context.DatecodeFormat = settings.display.DatecodeFormat;
  return context;
}

// The frames of a video for its scene details; none (details "N/A") when it
// cannot be read, which is said once.
std::unique_ptr<VideoFrameAccess> OpenFrames(const QString& path) {
  auto frames = std::make_unique<VideoFrameAccess>();
  // A null result is passed on as it is: the details are then computed without frames.
  if (frames->Open(path)) return frames;
  PrintErr(QStringLiteral("%1: %2").arg(path, frames->ErrorText()));
  return nullptr;
}

int PrintScenes(const TaviFichier& video, const SceneSettings& settings) {
  const SceneContext context = ContextOf(video, settings);
  SceneList scenes;
  LoadVideoScenes(video.FullName, scenes, context);
  const std::unique_ptr<VideoFrameAccess> frames = OpenFrames(video.FullName);
  QString text = video.FullName + u'\n';
  int status = kExitDone;
  int counter = 0;
  for (const SceneItem& item : scenes) {
    // An error item marks where the scene file stopped being readable. It is printed as it is,
    // without a number, and it makes the status failed while the remaining items are still
    // handled.
    if (item.Text == QLatin1String(kScnErrorItemText)) {
      PrintErr(QStringLiteral("%1: the scene file is damaged; the scenes before the fault are shown")
                   .arg(ChangeFileExt(video.FullName, QStringLiteral(".scn"))));
      text += QStringLiteral("  ") + item.Text + u'\n';
      status = kExitFailed;
      continue;
    }
    // Pictures are skipped because only text is printed, and the counter numbers the real scenes
    // only, starting from 1.
    ComputeSceneDetails(*item.Scene, context, frames.get(), ScenePicture::Skip);
    text += ScnTextLine(++counter, *item.Scene) + u'\n';
  }
  PrintOut(text);
  return status;
}

// One row per --export-scenes word: the office kind (none meaning text), the suffix the
// destination is named with, and the message format whose %s takes the video's path.
struct ExportKind {
  const char* word;
  std::optional<SceneOfficeKind> office;  // none for the text export
  const char* suffix;
  const char* error;  // the command's error message
};
const ExportKind kExportKinds[] = {
    {"txt", std::nullopt, "_scn.txt", "Error while exporting the scenes of %s in text"},
    {"ods", SceneOfficeKind::Calc, ".ods", "Error while exporting the scenes of %s to OOo.Calc"},
    {"odt", SceneOfficeKind::Writer, ".odt", "Error while exporting the scenes of  %s to OOo.Writer"},
    {"xls", SceneOfficeKind::Excel, ".xls", "Error while exporting the scenes of %s in Excel"},
    {"doc", SceneOfficeKind::Word, ".doc", "Error while exporting the scenes of %s in Word"},
};

int ExportScenes(const ExportKind& kind, const TaviFichier& video, const SceneSettings& settings) {
  const QString& path = video.FullName;
  // A video without a .scn beside it is reported but leaves the status unchanged.
  if (!QFileInfo::exists(ChangeFileExt(path, QStringLiteral(".scn")))) {
    // The export needs a scene file, as the command's condition says.
    PrintErr(QStringLiteral("%1: no scene file, skipped").arg(path));
    return kExitDone;
  }
  const QString destination =
      SceneExportPath(path, QLatin1String(kind.suffix), settings.sameFolder, settings.outputFolder);
  const SceneContext context = ContextOf(video, settings);
  const std::unique_ptr<VideoFrameAccess> frames = OpenFrames(path);
  // Both kinds of failure end in the same two messages: the kind's format filled with the path,
  // then the reason.
  QString reason;
  try {
    if (kind.office)
      ExportScenesOffice(*kind.office, path, destination, context, frames.get());
    else
      ExportScenesText(path, destination, context, frames.get());
    // On success, only the destination path is printed.
    PrintOut(destination + u'\n');
    return kExitDone;
  } catch (const IoError& e) {
    reason = e.Text();
  } catch (const OfficeUnavailable& e) {
    reason = QString::fromUtf8(e.what());
  }
  PrintErr(Format(QString::fromLatin1(kind.error), {path}));
  PrintErr(reason);
  return kExitFailed;
}

}  // namespace

int RunScenesCommand(const CliArgs& args) {
  const auto order = SortOption(args);
  if (!order) return kExitUsage;
  const SceneSettings settings = ReadSceneSettings();
  const OpenedFiles files(args.positional, *order, settings.display);
  // Missing arguments already make the run fail, but the listed files are still handled.
  int status = files.Missing().isEmpty() ? kExitDone : kExitFailed;
  for (const TaviFichier* video : files.Records()) status = std::max(status, PrintScenes(*video, settings));
  return status;
}

int RunExportScenesCommand(const CliArgs& args) {
  const QString word = args.Value("--export-scenes");
  // The kind word is checked before any file is opened, so a wrong word fails at once.
  const auto kind = std::find_if(std::begin(kExportKinds), std::end(kExportKinds),
                                 [&](const ExportKind& k) { return word == QLatin1String(k.word); });
  if (kind == std::end(kExportKinds)) {
    PrintErr(QStringLiteral("--export-scenes: unknown kind '%1' (one of txt, ods, odt, xls, doc)").arg(word));
    return kExitUsage;
  }
  const auto order = SortOption(args);
  if (!order) return kExitUsage;
  const SceneSettings settings = ReadSceneSettings();
  const OpenedFiles files(args.positional, *order, settings.display);
  int status = files.Missing().isEmpty() ? kExitDone : kExitFailed;
  for (const TaviFichier* video : files.Records()) status = std::max(status, ExportScenes(*kind, *video, settings));
  return status;
}

}  // namespace tavrin::cli
