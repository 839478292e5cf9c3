// --qc [--format text|json] FILE...: the capture report of each file, what
// the packs of its frames show went wrong between tape and file (qc/
// CaptureCheck.h). Only the packs are read, straight from the splitter's
// samples: no picture or sound is decoded. Findings do not change the exit
// status; a file that cannot be read does.
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"
#include "cli/ReaderWarnings.h"
#include "cli/ReportFormat.h"
#include "commands/PipelineRun.h"
#include "commands/ViewGraphs.h"
#include "media/Graph.h"
#include "media/TransInPlaceFilter.h"
#include "qc/CaptureCheck.h"

#include <QByteArray>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace tavrin::cli {
namespace {

using namespace tavrin::media;

class CaptureTap final : public TransInPlaceFilter {
 public:
  CaptureTap() : TransInPlaceFilter(false) {}
  HRESULT CheckInputType(const MediaType&) override { return S_OK; }
  HRESULT Transform(MediaSample& sample) override {
    if (qc::ReadFrameFacts(sample.Data(), facts_)) checker_.Add(facts_);
    return S_OK;
  }
  qc::CaptureChecker& Checker() { return checker_; }

 private:
  qc::DvFrameFacts facts_;
  qc::CaptureChecker checker_;
};

using Text = std::array<char, 32>;

Text TimecodeText(const TTimecodeFields& t) {
  Text text{};
  std::snprintf(text.data(), text.size(), "%02u:%02u:%02u:%02u", unsigned(t.Hours), unsigned(t.Minutes),
                unsigned(t.Seconds), unsigned(t.Frames));
  return text;
}

Text DateText(std::int64_t seconds) {
  const TDatecodeFields d = qc::DateFromSeconds(seconds);
  Text text{};
  std::snprintf(text.data(), text.size(), "%04d-%02u-%02u %02u:%02u:%02u", int(d.Year), unsigned(d.Month),
                unsigned(d.Day), unsigned(d.Hour), unsigned(d.Minute), unsigned(d.Second));
  return text;
}

Text AudioText(const TDvAudioInfo& a) {
  Text text{};
  std::snprintf(text.data(), text.size(), "%u/%u/%u", unsigned(a.SampleRate), unsigned(a.Bits), unsigned(a.Channels));
  return text;
}

// What an event changed from and to, as text; empty for the types that
// carry a count only.
std::pair<Text, Text> Change(const qc::CaptureEvent& e) {
  switch (e.type) {
    case qc::CaptureEventType::NoAaux: return {};
    case qc::CaptureEventType::AudioMode: return {AudioText(e.fromAudio), AudioText(e.toAudio)};
    case qc::CaptureEventType::DateBack: return {DateText(e.fromDate), DateText(e.toDate)};
    default: return {TimecodeText(e.fromTimecode), TimecodeText(e.toTimecode)};
  }
}

bool HasCount(const qc::CaptureEvent& e) {
  return e.type == qc::CaptureEventType::Dropped || e.type == qc::CaptureEventType::NoAaux;
}

void PrintText(const qc::CaptureChecker& checker) {
  for (const qc::CaptureEvent& e : checker.Events()) {
    std::fprintf(stdout, "%lld\t%s\t", static_cast<long long>(e.frame), qc::CaptureEventName(e.type));
    const auto [from, to] = Change(e);
    if (HasCount(e)) std::fprintf(stdout, "count=%lld%s", static_cast<long long>(e.count), from[0] ? " " : "");
    if (e.type == qc::CaptureEventType::Repeated) std::fputs(to.data(), stdout);
    else if (from[0]) std::fprintf(stdout, "%s -> %s", from.data(), to.data());
    std::fputc('\n', stdout);
  }
}

void PrintJson(const QString& file, const qc::CaptureChecker& checker) {
  const QByteArray name = JsonString(file);
  std::fprintf(stdout, "{\"file\": %s, \"system\": ", name.constData());
  if (const std::optional<DvSystem> system = checker.System())
    std::fprintf(stdout, "\"%s\"", SystemName(*system == DvSystem::System525_60));
  else
    std::fputs("null", stdout);
  std::fprintf(stdout, ", \"frames\": %lld, \"events\": [", static_cast<long long>(checker.Frames()));
  bool first = true;
  for (const qc::CaptureEvent& e : checker.Events()) {
    std::fprintf(stdout, "%s\n{\"frame\": %lld, \"type\": \"%s\"", first ? "" : ",", static_cast<long long>(e.frame),
                 qc::CaptureEventName(e.type));
    if (HasCount(e)) std::fprintf(stdout, ", \"count\": %lld", static_cast<long long>(e.count));
    const auto [from, to] = Change(e);
    if (from[0]) std::fprintf(stdout, ", \"from\": \"%s\", \"to\": \"%s\"", from.data(), to.data());
    std::fputc('}', stdout);
    first = false;
  }
  std::fputs(first ? "]}\n" : "\n]}\n", stdout);
}

// Runs the check over `file`; null, with the reason printed, when the file
// cannot be read to its end.
std::shared_ptr<CaptureTap> Check(const QString& file) {
  if (!QFileInfo(file).isFile()) {
    PrintErr(QStringLiteral("%1: no such file").arg(file));
    return nullptr;
  }
  const std::unique_ptr<Graph> graph = commands::NewGraph();
  auto tap = std::make_shared<CaptureTap>();
  const commands::DvSourceHead head = commands::BuildDateSceneGraph(*graph, file, nullptr, tap);
  if (!head) {
    PrintFailure(head.failure);
    return nullptr;
  }
  PrintReaderWarnings(file, head);
  if (const StageFailure failure = commands::RunToEnd(*graph)) {
    PrintFailure(failure);
    return nullptr;
  }
  tap->Checker().Finish();
  return tap;
}

}  // namespace

int RunQcCommand(const CliArgs& args) {
  const std::optional<QcFormat> format = QcFormatOf(args);
  if (!format) return kExitUsage;  // main checks it before anything runs
  const QStringList& files = args.positional;
  if (files.isEmpty()) {
    PrintErr(QStringLiteral("--qc needs FILE"));
    return kExitUsage;
  }
  // Several files: in JSON one array of their documents, in text each
  // file's findings after a line naming it.
  const bool several = files.size() > 1;
  const bool json = *format == QcFormat::Json;
  if (json && several) std::fputs("[\n", stdout);
  int status = kExitDone;
  bool documents = false;
  for (const QString& file : files) {
    const std::shared_ptr<CaptureTap> tap = Check(file);
    if (!tap) {
      status = kExitFailed;
      continue;
    }
    if (json) {
      if (documents) std::fputs(",\n", stdout);
      PrintJson(file, tap->Checker());
    } else {
      if (several) std::fprintf(stdout, "# %s\n", file.toUtf8().constData());
      PrintText(tap->Checker());
    }
    documents = true;
    std::fflush(stdout);
  }
  if (json && several) std::fputs("]\n", stdout);
  std::fflush(stdout);
  return status;
}

}  // namespace tavrin::cli
