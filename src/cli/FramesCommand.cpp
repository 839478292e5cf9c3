// --frames FILE [--breaks] [--format tsv|csv|json]: what every DV frame of a
// file says in its packs, one row per frame, with the frame's place in the
// file, the scene the date detector gives it and whether its codes carry on
// from the frame before; with --breaks only the first frame of each scene.
//
// The offset is where the frame's own bytes start in the file, by the
// reader's index (past a chunk's or block's header). Rows are written as the
// frames pass, so a capture of any length costs the same memory. An absent
// value is an empty cell (null in JSON).
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"
#include "cli/ReaderWarnings.h"
#include "cli/ReportFormat.h"
#include "commands/PipelineRun.h"
#include "commands/ViewGraphs.h"
#include "filters/Tdv_sceneDetect.h"
#include "media/Graph.h"
#include "qc/Continuity.h"
#include "qc/FrameFacts.h"
#include "stages/AviSplitter.h"

#include <QByteArray>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace tavrin::cli {
namespace {

using namespace tavrin::media;
using filters::Tdv_sceneDetect;

enum class Kind { Number, Text, Flag };

struct Column {
  const char* name;
  Kind kind;
};

constexpr std::array<Column, 11> kColumns = {{
    {"frame", Kind::Number},
    {"offset", Kind::Number},
    {"datecode", Kind::Text},
    {"timecode", Kind::Text},
    {"aspect", Kind::Text},
    {"audio", Kind::Text},
    {"scene", Kind::Number},
    {"rec_start", Kind::Flag},
    {"tc_break", Kind::Flag},
    {"date_break", Kind::Flag},
    {"no_aaux", Kind::Flag},
}};

// One row's cells as text, empty for an absent value; fixed buffers, so a
// row costs no allocation.
struct Row {
  std::array<std::array<char, 32>, kColumns.size()> cells{};  // room for any date the packs can give

  void Set(std::size_t column, const char* format, auto... values) {
    std::snprintf(cells[column].data(), cells[column].size(), format, values...);
  }
  void SetFlag(std::size_t column, const std::optional<bool>& flag) {
    Set(column, "%s", !flag ? "" : *flag ? "true" : "false");
  }
};

// Sits after the detector and writes the row of each frame that passes, on
// the streaming thread.
class FrameRowWriter final : public TransInPlaceFilter {
 public:
  FrameRowWriter(const Tdv_sceneDetect& detector, FramesFormat format, bool breaksOnly, QByteArray jsonHead)
      : TransInPlaceFilter(false),
        detector_(detector),
        format_(format),
        breaksOnly_(breaksOnly),
        jsonHead_(std::move(jsonHead)) {}

  void SceneBroken() { ++breaks_; }
  // Where the frames come from: their offsets are the index entries of
  // `stream` of that reader.
  void SetSource(const AviReader* reader, int stream) {
    reader_ = reader;
    stream_ = stream;
  }

  void WriteHead() {
    if (format_ == FramesFormat::Json) return;  // written with the first frame, which names the system
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      if (c) std::fputc(format_ == FramesFormat::Csv ? ',' : '\t', stdout);
      std::fputs(kColumns[c].name, stdout);
    }
    std::fputs(format_ == FramesFormat::Csv ? "\r\n" : "\n", stdout);
  }

  bool Started() const { return jsonStarted_; }

  void WriteTail() {
    if (format_ != FramesFormat::Json) return;
    if (!jsonStarted_) StartJson(nullptr);
    std::fputs(rows_ ? "\n]}\n" : "]}\n", stdout);
  }

  HRESULT CheckInputType(const MediaType&) override { return S_OK; }

  HRESULT Transform(MediaSample& sample) override {
    if (!qc::ReadFrameFacts(sample.Data(), facts_)) return S_OK;
    // Every frame steps the continuity, printed or not.
    const qc::ContinuityTracker::Steps steps =
        continuity_.Step(facts_.timecode, facts_.dateSeconds, qc::TimecodeFramesPerSecond(facts_.system));
    const int scene = breaks_ + 1;
    if (breaksOnly_ && scene == printedScene_) return S_OK;
    printedScene_ = scene;

    Row row;
    row.Set(0, "%u", unsigned(detector_.LastFrameInfo().FrameNumber));
    std::int64_t start = 0, stop = 0;
    if (reader_ && sample.GetMediaTime(&start, &stop) == S_OK && start >= 0 &&
        start < reader_->SampleCount(stream_))
      row.Set(1, "%lld", static_cast<long long>(reader_->Samples(stream_)[std::size_t(start)].offset));
    if (const auto& d = facts_.date)
      row.Set(2, "%04d-%02u-%02u %02u:%02u:%02u", int(d->Year), unsigned(d->Month), unsigned(d->Day),
              unsigned(d->Hour), unsigned(d->Minute), unsigned(d->Second));
    if (const auto& t = facts_.timecode)
      row.Set(3, "%02u:%02u:%02u:%02u", unsigned(t->Hours), unsigned(t->Minutes), unsigned(t->Seconds),
              unsigned(t->Frames));
    if (facts_.wide) row.Set(4, "%s", *facts_.wide ? "16:9" : "4:3");
    if (const auto& a = facts_.audio)
      row.Set(5, "%u/%u/%u", unsigned(a->SampleRate), unsigned(a->Bits), unsigned(a->Channels));
    row.Set(6, "%d", scene);
    row.SetFlag(7, facts_.recordingStart);
    if (steps.timecode) row.SetFlag(8, steps.timecode->step != qc::TimecodeStep::Continuous);
    if (steps.date) row.SetFlag(9, *steps.date != qc::DateStep::Continuous);
    row.SetFlag(10, !facts_.audio.has_value());
    WriteRow(row);
    return S_OK;
  }

 private:
  void StartJson(const bool* system525) {
    std::fwrite(jsonHead_.constData(), 1, std::size_t(jsonHead_.size()), stdout);
    std::fprintf(stdout, "\"system\": %s%s%s, \"frames\": [", system525 ? "\"" : "",
                 system525 ? SystemName(*system525) : "null", system525 ? "\"" : "");
    jsonStarted_ = true;
  }

  void WriteRow(const Row& row) {
    switch (format_) {
      case FramesFormat::Tsv:
        for (std::size_t c = 0; c < kColumns.size(); ++c) {
          if (c) std::fputc('\t', stdout);
          std::fputs(row.cells[c].data(), stdout);
        }
        std::fputc('\n', stdout);
        break;
      case FramesFormat::Csv:
        for (std::size_t c = 0; c < kColumns.size(); ++c) {
          if (c) std::fputc(',', stdout);
          PutCsvField(row.cells[c].data(), stdout);
        }
        std::fputs("\r\n", stdout);
        break;
      case FramesFormat::Json: {
        if (!jsonStarted_) {
          const bool system525 = facts_.system == DvSystem::System525_60;
          StartJson(&system525);
        }
        std::fputs(rows_ ? ",\n{" : "\n{", stdout);
        for (std::size_t c = 0; c < kColumns.size(); ++c) {
          const char* cell = row.cells[c].data();
          std::fprintf(stdout, "%s\"%s\": ", c ? ", " : "", kColumns[c].name);
          // The cells hold no quote or backslash: datecodes, timecodes,
          // formats, numbers and flags only.
          if (!*cell) std::fputs("null", stdout);
          else if (kColumns[c].kind == Kind::Text) std::fprintf(stdout, "\"%s\"", cell);
          else std::fputs(cell, stdout);
        }
        std::fputc('}', stdout);
        break;
      }
    }
    ++rows_;
  }

  const Tdv_sceneDetect& detector_;
  const FramesFormat format_;
  const bool breaksOnly_;
  const QByteArray jsonHead_;  // {"file": "...",
  const AviReader* reader_ = nullptr;
  int stream_ = -1;
  qc::DvFrameFacts facts_;
  qc::ContinuityTracker continuity_;
  int breaks_ = 0;
  int printedScene_ = 0;
  std::int64_t rows_ = 0;
  bool jsonStarted_ = false;
};

// The splitter stream behind one of its outputs: outputs come in stream order.
int StreamOfOutput(const Filter& splitter, const OutputPin* pin) {
  for (int n = 0; const OutputPin* out = splitter.Output(n); ++n)
    if (out == pin) return n;
  return -1;
}

// `documents`, for a JSON array of several files: whether one was written
// before this one; set once this one is started.
int PrintFrames(const QString& file, bool breaksOnly, FramesFormat format, bool* documents) {
  if (!QFileInfo(file).isFile()) {
    PrintErr(QStringLiteral("%1: no such file").arg(file));
    return kExitFailed;
  }
  const std::unique_ptr<Graph> graph = commands::NewGraph();
  auto detector = std::make_shared<Tdv_sceneDetect>();
  QByteArray jsonHead = "{\"file\": " + JsonString(file) + ", ";
  if (documents && *documents) jsonHead.prepend(",\n");
  auto writer = std::make_shared<FrameRowWriter>(*detector, format, breaksOnly, jsonHead);
  detector->OnSceneBreak = [w = writer.get()](const filters::TDVFrameInfo&, const filters::TDVFrameInfo&) {
    w->SceneBroken();
  };
  const commands::DvSourceHead head = commands::BuildDateSceneGraph(*graph, file, detector, writer);
  if (!head) {
    PrintFailure(head.failure);
    return kExitFailed;
  }
  PrintReaderWarnings(file, head);
  writer->SetSource(&head.splitter->Reader(), StreamOfOutput(*head.splitter, head.frames));

  writer->WriteHead();
  const StageFailure failure = commands::RunToEnd(*graph);
  if (!failure) writer->WriteTail();
  if (documents && writer->Started()) *documents = true;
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
  const std::optional<FramesFormat> format = FramesFormatOf(args);
  if (!format) return kExitUsage;  // main checks it before anything runs
  // Several files in JSON make one array of their documents, so that the
  // output stays one JSON text.
  const std::vector<QStringList> files = args.AllValues("--frames");
  const bool array = *format == FramesFormat::Json && files.size() > 1;
  if (array) std::fputs("[\n", stdout);
  int status = kExitDone;
  bool documents = false;  // one written already: the next needs a comma
  for (const QStringList& file : files)
    status = std::max(status, PrintFrames(file.first(), breaksOnly, *format, array ? &documents : nullptr));
  if (array) std::fputs("]\n", stdout);
  std::fflush(stdout);
  return status;
}

}  // namespace tavrin::cli
