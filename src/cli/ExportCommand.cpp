// --export-mkv, --export-mov, --export-mp4 [--tz ZONE] [--audio MODE]: each
// listed DV file written again into that container (MP4: H.264 and AAC) with its recording date as
// chapters, a subtitle track and the container's dates; one file per run of
// one audio mode, or one with the sound resampled to one rate.
#include "app/CommandSettingsOf.h"
#include "app/TCheckAction.h"
#include "app/TWidestringAction.h"
#include "base/Paths.h"
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleQuestions.h"
#include "cli/ConsoleText.h"
#include "cli/HeadlessActions.h"
#include "cli/OpenedFiles.h"
#include "commands/ReplaceQuestion.h"
#include "commands/SubtitleGraph.h"
#include "dv/DvSystem.h"
#include "exports/DvExport.h"
#include "exports/RecordingZone.h"
#include "files/AviFichier.h"
#include "files/ExportTarget.h"
#include "files/VideoSceneContext.h"
#include "filters/InlaySettings.h"

#include "cli/CommandWords.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <csignal>

namespace tavrin::cli {
namespace {

using exports::ExportContainer;

// Ctrl-C stops the export between two frames, so that its temporary file is
// removed instead of left behind by a killed process.
std::atomic<bool> g_stop{false};

void OnInterrupt(int) { g_stop.store(true); }

class InterruptScope {
 public:
  InterruptScope() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
  }
  ~InterruptScope() { sigaction(SIGINT, &previous_, nullptr); }
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  struct sigaction previous_ = {};
};

// The zone of --tz, else the system's, which is named once so that a date
// read in the wrong zone can be noticed.
std::optional<QTimeZone> ExportZone(const CliArgs& args, bool announce) {
  if (args.Has("--tz")) {
    const QString name = args.Value("--tz");
    std::optional<QTimeZone> zone = exports::ZoneByName(name);
    if (!zone) PrintErr(QStringLiteral("--tz: unknown time zone '%1' (an IANA name such as Europe/Paris, or UTC)").arg(name));
    return zone;
  }
  const QTimeZone system = QTimeZone::systemTimeZone();
  if (system.isValid()) {
    if (announce)
      PrintErr(QStringLiteral("recording dates are read in the system's time zone %1 (--tz ZONE to choose another)")
                   .arg(QString::fromUtf8(system.id())));
    return system;
  }
  if (announce) PrintErr(QStringLiteral("the system's time zone is unknown: recording dates are read as UTC (--tz ZONE to choose one)"));
  return QTimeZone::utc();
}

// --audio: 0 for "split" (one output per run of one audio mode), else the
// rate every run is resampled to; none for any other word.
std::optional<std::uint32_t> AudioRateOf(const CliArgs& args) {
  if (!args.Has("--audio")) return 0;
  const QString word = args.Value("--audio");
  if (word == QLatin1String("split")) return 0;
  for (const std::uint32_t rate : kDvSampleRates)
    if (word == QString::number(rate)) return rate;
  return std::nullopt;
}

// Where SameFolder and DossierSave put an export of `source`.
QString ExportPath(const QString& source, ExportContainer container, int part) {
  bool sameFolder = true;
  QString folder;
  const HeadlessActions& actions = Headless();
  if (const auto* a = dynamic_cast<const TCheckAction*>(actions.FindByScriptName(QStringLiteral("SameFolder"))))
    sameFolder = a->Checked();
  if (const auto* a = dynamic_cast<const TWidestringAction*>(actions.FindByScriptName(QStringLiteral("DossierSave"))))
    folder = a->Value();
  return exports::ExportDestination(source, container, part, sameFolder, folder);
}

// One output: `request` lacks only its destination.
int WriteExport(exports::ExportRequest request, int part) {
  const QString& source = request.source;
  const ExportTarget target =
      SettleExportTarget(ExportPath(source, request.container, part), [](const QString& question, const QString& path) {
        return commands::AskReplace([](const QString& text) { return AskQuestion(text, false); }, question, path);
      });
  if (target.outcome == ExportTarget::Outcome::Failed) PrintErr(target.error);
  if (target.outcome == ExportTarget::Outcome::Cancelled) PrintErr(QStringLiteral("%1: nothing was exported").arg(source));
  if (target.outcome != ExportTarget::Outcome::Write) return kExitFailed;
  request.destination = target.path;
  request.stop = &g_stop;
  const exports::ExportOutcome outcome = exports::ExportDv(request);
  for (const QString& warning : outcome.warnings) PrintErr(QStringLiteral("%1: %2").arg(source, warning));
  if (outcome.failure) {
    PrintFailure(outcome.failure);
    return outcome.stopped ? kExitInterrupted : kExitFailed;
  }
  PrintOut(target.path + u'\n');
  return kExitDone;
}

int ExportOne(const TaviFichier& video, ExportContainer container, const QTimeZone& zone, std::uint32_t audioRate) {
  exports::ExportRequest request;
  request.source = video.FullName;
  request.container = container;
  request.zone = zone;
  // The cues of the subtitle files: the inlay's texts, when and how long.
  const filters::TInlaySettings inlay = InlaySettingsOf(Headless().MainList());
  const filters::TInlayFileFacts facts = InlayFactsOf(video);
  request.scenes = exports::FindDateScenes(video.FullName, [&](filters::Tdv_sceneDetect& detector) {
    commands::ApplySubtitleCaptions(detector, inlay, video.DisplayShift, &facts);
  });
  if (request.scenes.failure) {
    PrintFailure(request.scenes.failure);
    return kExitFailed;
  }
  const std::vector<DvSoundRun>& runs = request.scenes.soundRuns;
  if (runs.empty()) return WriteExport(request, 1);
  if (audioRate != 0) {
    // One output at one rate; four channels when any run has them.
    request.sound = runs.front().mode;
    for (const DvSoundRun& run : runs)
      if (run.mode.channels == 4) request.sound = run.mode;
    request.outputRate = audioRate;
    return WriteExport(request, 1);
  }
  // Each run of one mode its own file, its sound labelled with its own rate.
  int status = kExitDone;
  for (std::size_t i = 0; i < runs.size() && !g_stop.load(); ++i) {
    request.sound = runs[i].mode;
    request.firstFrame = runs.size() > 1 ? runs[i].firstFrame : 0;
    request.endFrame = runs.size() > 1 ? runs[i].firstFrame + runs[i].frames : -1;
    status = std::max(status, WriteExport(request, int(i) + 1));
  }
  return status;
}

int RunExport(const CliArgs& args, ExportContainer container) {
  const auto policy = AnswerPolicyOf(args);
  if (!policy) return kExitUsage;
  SetAnswerPolicy(*policy);
  static bool announced = false;
  const std::optional<QTimeZone> zone = ExportZone(args, !announced);
  announced = true;
  if (!zone) return kExitUsage;
  const std::optional<std::uint32_t> audioRate = AudioRateOf(args);
  if (!audioRate) return kExitUsage;
  const OpenedFiles files(args.positional);
  int status = files.Missing().isEmpty() ? kExitDone : kExitFailed;
  if (files.Records().empty() && files.Missing().isEmpty()) {
    PrintErr(QStringLiteral("no file to export"));
    return kExitFailed;
  }
  const InterruptScope interrupts;
  for (const TaviFichier* record : files.Records()) {
    if (g_stop.load()) return kExitInterrupted;
    status = std::max(status, ExportOne(*record, container, *zone, *audioRate));
  }
  return status;
}

}  // namespace

int CheckExportOptions(const CliArgs& args) {
  if (!AudioRateOf(args)) {
    PrintErr(QStringLiteral("--audio takes split, 48000, 44100 or 32000, not '%1'").arg(args.Value("--audio")));
    return kExitUsage;
  }
  if (args.Has("--tz") && !exports::ZoneByName(args.Value("--tz"))) {
    ExportZone(args, false);
    return kExitUsage;
  }
  return kExitDone;
}

int RunExportMkvCommand(const CliArgs& args) { return RunExport(args, ExportContainer::Mkv); }
int RunExportMovCommand(const CliArgs& args) { return RunExport(args, ExportContainer::Mov); }
int RunExportMp4Command(const CliArgs& args) { return RunExport(args, ExportContainer::Mp4); }

}  // namespace tavrin::cli
