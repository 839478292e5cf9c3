/*
 * Builds the pipeline that copies one DV scene into its own AVI file, and limits a pipeline to a
 * scene's frames. BuildCutGraph adds the DV source, the AVI mux and the file writer, then wires
 * the middle by layout: type 1 through ConnectThroughTee, type 2 through CutType2's DV muxer and
 * splitter. Failures travel in WriterGraph.failure, each made by Refused with the file and the
 * stage, and the first one set ends the build.
 */
#include "commands/CutGraphs.h"

#include "commands/PinOrder.h"
#include "media/Graph.h"
#include "stages/AudioConverter.h"
#include "stages/AviMux.h"
#include "stages/AviSplitter.h"
#include "stages/DvMuxer.h"
#include "stages/DvSplitter.h"
#include "stages/FileWriter.h"
#include "stages/InfinitePinTee.h"
#include "stages/NullRenderer.h"

namespace tavrin::commands {

using namespace tavrin::media;

namespace {


// Only the output's first offered media type is checked; a stream whose first type is not audio is
// not taken as a sound.
bool IsSound(OutputPin* pin) {
  MediaType type;
  return pin->GetMediaType(0, &type) == S_OK && type.majorType == MEDIATYPE_Audio;
}

StageFailure Refused(const QString& file, const char* what, const char* stage) {
  return {QStringLiteral("%1: %2").arg(file, QLatin1String(what)), QLatin1String(stage)};
}

// Copies `from` into `into` and into a null renderer through a tee; the
// copy that goes on is the tee's first output. Null when `into` refuses.
std::shared_ptr<InfinitePinTee> ConnectThroughTee(Graph& graph, OutputPin* from, InputPin* into) {
  auto tee = std::make_shared<InfinitePinTee>();
  graph.AddFilter(tee, QStringLiteral("infinite"));
  // When either the copy into the tee or the tee's output into `into` fails, the tee is taken out
  // again so that no half-connected stage stays in the pipeline.
  if (graph.ConnectDirect(from, In(*tee, 0)) != S_OK || graph.ConnectDirect(Out(*tee, 1), into) != S_OK) {
    graph.RemoveFilter(tee.get());
    return nullptr;
  }
  auto renderer = std::make_shared<NullRenderer>();
  graph.AddFilter(renderer, QStringLiteral("nullrender"));
  graph.ConnectDirect(Out(*tee, 2), renderer->Input());
  return tee;
}

void CutType1(Graph& graph, WriterGraph& out, const QString& from) {
  if (!ConnectThroughTee(graph, out.head.frames, In(*out.avimux, 1)))
    out.failure = Refused(from, "the DV stream cannot be written", "AVI mux: connecting");
}

void CutType2(Graph& graph, WriterGraph& out, const QString& from) {
  AviSplitter& splitter = *out.head.splitter;
  auto dvmuxer = std::make_shared<DvMuxer>();
  auto dvsplitter = std::make_shared<DvSplitter>();
  auto acm1 = std::make_shared<AudioConverter>();
  auto acm2 = std::make_shared<AudioConverter>();
  graph.AddFilter(dvmuxer, QStringLiteral("dvmuxer"));
  graph.AddFilter(dvsplitter, QStringLiteral("dvsplitter"));
  graph.AddFilter(acm1, QStringLiteral("acm1"));
  graph.AddFilter(acm2, QStringLiteral("acm2"));
  if (graph.ConnectDirect(out.head.frames, In(*dvmuxer, 0)) != S_OK) {
    out.failure = Refused(from, "the DV video cannot be muxed", "DV muxer: connecting");
    return;
  }
  // Each sound in stream order: the first two through the converters into
  // the muxer's sound inputs; one the muxer refuses is left out, as it
  // would be by any DV muxer.
  const int outputs = splitter.PinCount() - 1;
  // slot moves on only after a sound reached its converter, so a sound acm1 refuses leaves acm1
  // for the next one. Example: sounds at 1, 2 and 3 go to acm1 through the tee, to acm2, then
  // straight into a free muxer input.
  int slot = 1;
  for (int k = 0; k < outputs; ++k) {
    OutputPin* stream = Out(splitter, k);
    if (stream == out.head.frames || !IsSound(stream)) continue;
    AudioConverter* acm = slot == 1 ? acm1.get() : slot == 2 ? acm2.get() : nullptr;
    InputPin* target = acm ? acm->Input() : FreeDvMuxerInput(*dvmuxer);
    // The second stream of the file passes the tee; a single-stream file
    // never gets here.
    const bool connected = k == 1 ? ConnectThroughTee(graph, stream, target) != nullptr
                                  : graph.ConnectDirect(stream, target) == S_OK;
    if (!connected || !acm) continue;
    graph.ConnectDirect(acm->Output(), FreeDvMuxerInput(*dvmuxer));
    ++slot;
  }
  // The muxer's last pin is taken as its output of muxed frames.
  if (graph.ConnectDirect(Out(*dvmuxer, dvmuxer->PinCount() - 1), dvsplitter->Input()) != S_OK) {
    out.failure = Refused(from, "the muxed DV frames cannot be split", "DV splitter: connecting");
    return;
  }
  // Every splitter stream from pin 1 on is offered to the next free AVI mux input.
  for (int k = 1; k < dvsplitter->PinCount(); ++k) graph.ConnectDirect(Out(*dvsplitter, k), FreeMuxInput(*out.avimux));
}

}  // namespace

WriterGraph BuildCutGraph(Graph& graph, const QString& from, const QString& to) {
  WriterGraph out;
  out.head = AddDvSource(graph, from);
  if (!out.head) {
    out.failure = out.head.failure;
    return out;
  }
  // A copy cut short would give scenes that stop early or not at all.
  if ((out.failure = CutShort(out.head, from))) return out;
  out.destination = std::make_shared<FileWriter>();
  out.avimux = std::make_shared<AviMux>();
  graph.AddFilter(out.destination, QStringLiteral("destination"));
  graph.AddFilter(out.avimux, QStringLiteral("avimux"));
  out.destination->SetFileName(to);
  out.destination->SetMode(AM_FILE_OVERWRITE);
  if (out.head.layout == DvLayout::Type1)
    CutType1(graph, out, from);
  else
    CutType2(graph, out, from);
  if (out.failure) return out;
  if (graph.ConnectDirect(Out(*out.avimux, 0), out.destination->Input()) != S_OK)
    out.failure = Refused(to, "nothing of the source can be written", "AVI mux");
  return out;
}

SceneSpan RestrictToFrames(MediaSeeking& seeking, std::uint32_t first, std::uint32_t end) {
  SceneSpan span;
  std::int64_t frames = 0;
  // Frames are set as the time format so that the positions below count frames; GetDuration then
  // gives the frame count.
  if (seeking.SetTimeFormat(TimeFormat::Frame) != S_OK || Failed(seeking.GetDuration(&frames))) {
    span.failure = {QStringLiteral("the video cannot be read frame by frame"), QStringLiteral("AVI splitter: seeking")};
    return span;
  }
  // Examples: first 100 with end 100, or first 500 in a 400-frame video, are refused; before
  // returning, the format goes back to 100-ns units as it does on success.
  if (first >= end || first >= frames) {
    seeking.SetTimeFormat(TimeFormat::MediaTime);
    span.failure = {QStringLiteral("the scene [%1, %2) holds no frame of the video's %3").arg(first).arg(end).arg(frames),
                    QStringLiteral("scene cutter")};
    return span;
  }
  // An end past the video is clamped: first 300, end 1000 in a 400-frame video gives [300, 400).
  std::int64_t start = first, stop = std::min<std::int64_t>(end, frames);
  const HRESULT hr =
      seeking.SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning);
  // Positions are read back, and progress is measured, in 100-ns units.
  seeking.SetTimeFormat(TimeFormat::MediaTime);
  // Read back after the switch to MediaTime, start and stop come out in 100-ns units, ready for
  // progress.
  if (Failed(hr) || Failed(seeking.GetPositions(&span.start, &span.stop)))
    span.failure = {QStringLiteral("the scene [%1, %2) cannot be reached").arg(first).arg(end),
                    QStringLiteral("AVI splitter: seeking")};
  return span;
}

}  // namespace tavrin::commands
