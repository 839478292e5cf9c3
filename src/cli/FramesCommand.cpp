// --frames FILE [--breaks]: what the date detector reads from every DV frame
// of a file, one tab-separated line per frame, with the scene each frame
// falls in; with --breaks only the first frame of each scene.
#include "base/DateTime.h"
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"
#include "cli/ReaderWarnings.h"
#include "dv/DvSystem.h"
#include "filters/Tdv_sceneDetect.h"
#include "commands/PipelineRun.h"
#include "commands/ViewGraphs.h"
#include "media/Graph.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace tavrin::cli {
namespace {

using namespace tavrin::media;
using filters::TDVFrameInfo;
using filters::Tdv_sceneDetect;

// The texts of a frame's datecode and timecode, "-" for what it lacks.
// Kept in fixed buffers: a tape has hundreds of thousands of frames, and
// the line of each costs no allocation.
struct FrameTexts {
  char datecode[32] = "-";
  char timecode[16] = "-";
  explicit FrameTexts(const TDVFrameInfo& info) {
    if (info.HasDatecode) {
      if (const std::optional<DateTimeParts> p = DecodeDateTime(info.Datecode))
        std::snprintf(datecode, sizeof datecode, "%04d-%02d-%02d %02d:%02d:%02d", p->Date.Year, p->Date.Month,
                      p->Date.Day, p->Time.Hour, p->Time.Minute, p->Time.Second);
    }
    if (info.HasTimecode) {
      const TTimecodeFields& t = info.Timecode;
      std::snprintf(timecode, sizeof timecode, "%02u:%02u:%02u:%02u", unsigned(t.Hours), unsigned(t.Minutes),
                    unsigned(t.Seconds), unsigned(t.Frames));
    }
  }
};

// Sits after the detector and prints the record the detector left for the
// frame that just passed it, on the streaming thread.
class FrameLinePrinter final : public TransInPlaceFilter {
 public:
  FrameLinePrinter(const Tdv_sceneDetect& detector, bool breaksOnly)
      : TransInPlaceFilter(false), detector_(detector), breaksOnly_(breaksOnly) {}

  void SceneBroken() { ++breaks_; }

  HRESULT CheckInputType(const MediaType&) override { return S_OK; }

  HRESULT Transform(MediaSample& sample) override {
    if (!DvSystemForFrameSize(std::size_t(sample.GetActualDataLength()))) return S_OK;
    const int scene = breaks_ + 1;
    if (breaksOnly_ && scene == printedScene_) return S_OK;
    printedScene_ = scene;
    const TDVFrameInfo& info = detector_.LastFrameInfo();
    const FrameTexts texts(info);
    std::fprintf(stdout, "%u\t%s\t%s\t%s\t%u/%u/%u\t%d\n", unsigned(info.FrameNumber), texts.datecode, texts.timecode,
                 info.WideScreen ? "16:9" : "4:3", unsigned(info.SampleRate), unsigned(info.Bits),
                 unsigned(info.Channels), scene);
    return S_OK;
  }

 private:
  const Tdv_sceneDetect& detector_;
  bool breaksOnly_;
  int breaks_ = 0;
  int printedScene_ = 0;
};

int PrintFrames(const QString& file, bool breaksOnly) {
  if (!QFileInfo(file).isFile()) {
    PrintErr(QStringLiteral("%1: no such file").arg(file));
    return kExitFailed;
  }
  const std::unique_ptr<Graph> graph = commands::NewGraph();
  auto detector = std::make_shared<Tdv_sceneDetect>();
  auto printer = std::make_shared<FrameLinePrinter>(*detector, breaksOnly);
  detector->OnSceneBreak = [p = printer.get()](const TDVFrameInfo&, const TDVFrameInfo&) { p->SceneBroken(); };
  if (const commands::DvSourceHead head = commands::BuildDateSceneGraph(*graph, file, detector, printer); !head) {
    PrintFailure(head.failure);
    return kExitFailed;
  } else {
    PrintReaderWarnings(file, head);
  }

  PrintOut(QStringLiteral("frame\tdatecode\ttimecode\taspect\taudio\tscene\n"));
  std::fflush(stdout);
  const StageFailure failure = commands::RunToEnd(*graph);
  std::fflush(stdout);
  if (failure) {
    PrintFailure(failure);
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace

int RunFramesCommand(const CliArgs& args) {
  const bool breaksOnly = args.Has("--breaks");
  int status = kExitDone;
  for (const QStringList& values : args.AllValues("--frames"))
    status = std::max(status, PrintFrames(values.first(), breaksOnly));
  return status;
}

}  // namespace tavrin::cli
