// --snapshot N OUT FILE [--no-inlay] [--inlay-...]: frame N of FILE
// decoded, with the inlay drawn as the burn-in would draw it with the
// current settings (the --inlay-* options override them for this run),
// saved as a picture (PNG for a ".png" name) of the stored picture size.
#include "app/TFontAction.h"
#include "app/TDoubleAction.h"
#include "app/TIntegerAction.h"
#include "app/TWidestringAction.h"
#include "cli/CliArgs.h"
#include "commands/PipelineRun.h"
#include "commands/ViewGraphs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"
#include "cli/HeadlessActions.h"
#include "app/CommandSettingsOf.h"
#include "filters/BurnInInlay.h"
#include "filters/InlaySettings.h"
#include "filters/Tdv_Superposer.h"
#include "files/AviFichier.h"
#include "files/VideoSceneContext.h"
#include "media/Graph.h"
#include "media/RendererBase.h"

#include <QFileInfo>
#include <QImage>
#include <cstring>
#include <memory>
#include <optional>

namespace tavrin::cli {
namespace {

using namespace tavrin::media;
using namespace tavrin::filters;

// Keeps the picture of one frame, found by its media time (the frame
// number the splitter gives every sample).
class FrameGrabber final : public RendererBase {
 public:
  // Each sample whose media time differs from `frame` is ignored.
  explicit FrameGrabber(std::int64_t frame) : RendererBase(QStringLiteral("In"), false), frame_(frame) {}
  const QImage& Picture() const { return picture_; }

 protected:
  HRESULT CheckMediaType(const MediaType& type) override {
    return type.majorType == MEDIATYPE_Video && type.subtype == MEDIASUBTYPE_RGB24 && type.VideoInfo()
               ? S_OK
               : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT RenderSample(MediaSample& sample) override {
    std::int64_t start = -1, stop = -1;
    // Samples of other frames are accepted and dropped, so the stream keeps flowing until the
    // wanted frame arrives.
    if (Failed(sample.GetMediaTime(&start, &stop)) || start != frame_) return S_OK;
    const VideoInfoHeader info = *Input()->ConnectionType().VideoInfo();
    const int w = info.bmi.width, h = std::abs(info.bmi.height);
    // Rows of RGB24 are padded to a multiple of 4 bytes: width 3 gives 9 bytes, rounded to 12;
    // width 720 gives 2160, unchanged.
    const std::ptrdiff_t stride = (std::ptrdiff_t(w) * 3 + 3) & ~std::ptrdiff_t(3);
    // A sample shorter than the padded rows of the whole picture is refused rather than read past
    // its end.
    if (w <= 0 || h <= 0 || sample.GetActualDataLength() < stride * h) return E_FAIL;
    picture_ = QImage(w, h, QImage::Format_BGR888);
    for (int r = 0; r < h; ++r) {
      // A positive height is a bottom-up bitmap, so source row h-1-r becomes picture row r; a
      // negative height is already top-down.
      const int row = info.bmi.height < 0 ? r : h - 1 - r;
      // Copies only w*3 bytes per row, leaving the padding out of the picture.
      std::memcpy(picture_.scanLine(r), sample.GetPointer() + row * stride, std::size_t(w) * 3);
    }
    return S_OK;
  }

 private:
  std::int64_t frame_;
  QImage picture_;
};

// An integer option within `range`; false, with a message, otherwise.
bool IntegerOption(const CliArgs& args, const char* option, IntRange range, int* value) {
  // An absent option leaves `*value` as it was and succeeds.
  if (!args.Has(option)) return true;
  bool ok = false;
  const int v = args.Value(option).toInt(&ok);
  // toInt fails on empty or non-numeric text, which is refused like an out-of-range number.
  if (!ok || !range.Contains(v)) {
    PrintErr(QStringLiteral("%1 takes a whole number from %2 to %3, not '%4'")
                 .arg(QLatin1String(option))
                 .arg(range.min)
                 .arg(range.max)
                 .arg(args.Value(option)));
    return false;
  }
  *value = v;
  return true;
}

// The --inlay-* options of this run over the settings; false, with a
// message, for a value out of range. `border` is set only when asked for.
bool ApplyInlayOptions(const CliArgs& args, TInlaySettings* s, std::optional<int>* border) {
  if (args.Has("--inlay-what")) {
    const QString what = args.Value("--inlay-what");
    if (what == QLatin1String("datecode")) s->What = TWhatToInlay::Datecode;
    else if (what == QLatin1String("timecode")) s->What = TWhatToInlay::Timecode;
    else if (what == QLatin1String("custom")) s->What = TWhatToInlay::Personalized;
    else {
      PrintErr(QStringLiteral("--inlay-what takes datecode, timecode or custom, not '%1'").arg(what));
      return false;
    }
  }
  // The alignment passes through an int because IntegerOption writes an int, and is narrowed only
  // after its range check.
  int alignment = s->Alignment;
  if (!IntegerOption(args, "--inlay-x", kInlayPosition, &s->IncrustX) ||
      !IntegerOption(args, "--inlay-y", kInlayPosition, &s->IncrustY) ||
      !IntegerOption(args, "--inlay-align", kInlayAlignment, &alignment))
    return false;
  s->Alignment = std::uint8_t(alignment);
  if (args.Has("--inlay-font")) {
    if (args.Value("--inlay-font").trimmed().isEmpty()) {
      PrintErr(QStringLiteral("--inlay-font takes a font name"));
      return false;
    }
    // The name is stored as given, without the trimming used for the emptiness check.
    s->Font.Name = args.Value("--inlay-font");
  }
  // "auto" sets the size to -1; any other given value must be a point size within range.
  if (args.Value("--inlay-size") == QLatin1String("auto")) s->Font.Size = -1;
  else if (!IntegerOption(args, "--inlay-size", kInlayFontPoints, &s->Font.Size)) return false;
  if (args.Has("--inlay-border")) {
    int pixels = 0;
    if (!IntegerOption(args, "--inlay-border", kInlayBorder, &pixels)) return false;
    *border = pixels;
  }
  return true;
}

// `inlay`: the settings drawn, or none for no inlay; `border` an outline
// asked for this run.
int Snapshot(std::int64_t frame, const QString& out, const QString& file, const TInlaySettings* inlay,
             std::optional<int> border) {
  if (!QFileInfo(file).isFile()) {
    PrintErr(QStringLiteral("%1: no such file").arg(file));
    return kExitFailed;
  }
  // The absolute path is what the file facts for the inlay are read from; the graph is built from
  // the name as given.
  const QString path = QFileInfo(file).absoluteFilePath();
  const std::unique_ptr<Graph> graph = commands::NewGraph();
  auto detector = std::make_shared<Tdv_sceneDetect>();
  auto overlay = std::make_shared<Tdv_Superposer>(*detector);
  auto grabber = std::make_shared<FrameGrabber>(frame);
  if (const commands::DvSourceHead head = commands::BuildSnapshotGraph(*graph, file, detector, overlay, grabber); !head) {
    PrintFailure(head.failure);
    return kExitFailed;
  }
  std::int64_t frames = 0;
  // The frame must lie below the duration in frames: a file of 100 frames accepts 0 to 99.
  if (graph->SetTimeFormat(TimeFormat::Frame) != S_OK || graph->GetDuration(&frames) != S_OK || frame >= frames) {
    PrintErr(QStringLiteral("%1: no frame %2 (the file has %3)").arg(file).arg(frame).arg(frames));
    return kExitFailed;
  }
  if (inlay) {
    const TInlayFileFacts facts = InlayFactsOf(TaviFichier(path));
    // The display shift is 0.0 when no action of that script name exists or it holds no double.
    const auto* shift = dynamic_cast<const TDoubleAction*>(Headless().FindByScriptName(QStringLiteral("DecalageDisplay")));
    ApplyBurnInInlay(*overlay, *inlay, shift ? shift->Value() : 0.0, &facts);
    if (border) overlay->SetBorderSize(*border);
  } else {
    // With no inlay the overlay stays in the graph but draws no text.
    overlay->SetShowText(false);
  }
  std::int64_t start = frame, stop = frame + 1;
  // Plays just the span from frame to frame+1, so one frame passes the grabber.
  graph->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning);
  if (const StageFailure failure = commands::RunToEnd(*graph)) {
    PrintFailure(failure);
    return kExitFailed;
  }
  // A null picture means no sample carried the frame's media time, or its sample was refused.
  if (grabber->Picture().isNull()) {
    PrintErr(QStringLiteral("%1: frame %2 could not be decoded").arg(file).arg(frame));
    return kExitFailed;
  }
  // QImage picks the picture format from the suffix of `out`.
  if (!grabber->Picture().save(out)) {
    PrintErr(QStringLiteral("%1: cannot be written").arg(out));
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace

int RunSnapshotCommand(const CliArgs& args) {
  const QStringList values = args.Values("--snapshot");
  bool ok = false;
  // A missing first value is an empty string, which fails to parse and is reported as a usage
  // error.
  const qlonglong frame = values.value(0).toLongLong(&ok);
  if (!ok || frame < 0) {
    PrintErr(QStringLiteral("--snapshot takes a frame number from 0, not '%1'").arg(values.value(0)));
    return kExitUsage;
  }
  TInlaySettings settings = InlaySettingsOf(Headless().MainList());
  std::optional<int> border;
  if (!ApplyInlayOptions(args, &settings, &border)) return kExitUsage;
  // --no-inlay passes no settings at all, yet the --inlay-* options are still checked above.
  return Snapshot(frame, values.value(1), values.value(2), args.Has("--no-inlay") ? nullptr : &settings, border);
}

}  // namespace tavrin::cli
