/*
 * Builds the graph that writes the first sound of a file as a WAV file. The source and splitter
 * come first; a type 1 interleaved stream gets a DV splitter so that video and sound missing from
 * the AVI splitter can be taken from it. The sound goes into the WAV stage through the converter
 * when that connects, else straight; the video, or a tee's second output when there is no video,
 * feeds a null renderer. The WAV stage writes into a file writer that overwrites `to`. Failures
 * are reported in the returned head's `failure`.
 */
#include "commands/AudioGraph.h"

#include "filters/Tdv_WaveDest.h"
#include "media/Graph.h"
#include "stages/AudioConverter.h"
#include "stages/AviSplitter.h"
#include "stages/DvSplitter.h"
#include "stages/FileWriter.h"
#include "stages/InfinitePinTee.h"
#include "stages/NullRenderer.h"

namespace tavrin::commands {

using namespace tavrin::media;

namespace {

bool IsVideo(const MediaType& t) { return t.majorType == MEDIATYPE_Video; }
bool IsAudio(const MediaType& t) { return t.majorType == MEDIATYPE_Audio; }

}  // namespace

DvSourceHead BuildAudioGraph(Graph& graph, const QString& from, const QString& to,
                             const std::shared_ptr<filters::Tdv_WaveDest>& wave) {
  // A head that already failed is returned untouched, before any other filter is added.
  DvSourceHead head = AddAviSource(graph, from);
  if (!head) return head;
  // The first video and the first audio, each kind taken once: from the
  // splitter, else out of its first interleaved stream.
  OutputPin* video = FirstOutputOffering(*head.splitter, IsVideo);
  OutputPin* audio = FirstOutputOffering(*head.splitter, IsAudio);
  // Found even when video and audio already came from the splitter, so the DV splitter is added
  // whenever a type 1 stream exists.
  OutputPin* interleaved = FirstOutputOffering(
      *head.splitter, [](const MediaType& t) { return DvLayoutOfStream(t) == DvLayout::Type1; });
  if (interleaved) {
    auto dvsplitter = std::make_shared<DvSplitter>();
    graph.AddFilter(dvsplitter, QStringLiteral("dvsplitter"));
    // The DV splitter fills only the kinds still missing, and only when it connects.
    if (graph.ConnectDirect(interleaved, dvsplitter->Input()) == S_OK) {
      if (!video) video = FirstOutputOffering(*dvsplitter, IsVideo);
      if (!audio) audio = FirstOutputOffering(*dvsplitter, IsAudio);
    }
  }
  // With no sound from either splitter the graph is left partly built and the head carries the
  // failure.
  if (!audio) {
    head.failure = {QStringLiteral("%1: the file has no sound").arg(from), QStringLiteral("AVI splitter")};
    return head;
  }
  auto destination = std::make_shared<FileWriter>();
  auto renderer = std::make_shared<NullRenderer>();
  graph.AddFilter(destination, QStringLiteral("destination"));
  graph.AddFilter(renderer, QStringLiteral("nullrender"));
  graph.AddFilter(wave, QStringLiteral("dv_WaveDest"));
  destination->SetFileName(to);
  // An existing file at `to` is overwritten.
  destination->SetMode(AM_FILE_OVERWRITE);
  bool connected = false;
  if (video) {
    graph.ConnectDirect(video, renderer->Input());
    auto acm1 = std::make_shared<AudioConverter>();
    graph.AddFilter(acm1, QStringLiteral("acm1"));
    connected = graph.ConnectDirect(audio, acm1->Input()) == S_OK &&
                graph.ConnectDirect(acm1->Output(), wave->Input()) == S_OK;
    if (!connected) {
      // The converter that did not connect is taken out before the direct connection is tried.
      graph.RemoveFilter(acm1.get());
      connected = graph.ConnectDirect(audio, wave->Input()) == S_OK;
    }
  } else {
    // With no video, output 0 feeds the WAV stage and output 1 the null renderer, so the renderer
    // still has an input.
    auto infinite = std::make_shared<InfinitePinTee>();
    graph.AddFilter(infinite, QStringLiteral("infinite"));
    connected = graph.ConnectDirect(audio, infinite->Input()) == S_OK &&
                graph.ConnectDirect(infinite->Output(0), wave->Input()) == S_OK &&
                graph.ConnectDirect(infinite->Output(1), renderer->Input()) == S_OK;
  }
  // The WAV stage's own output is connected only after its input connected; either failure gives
  // the same message.
  if (!connected || graph.ConnectDirect(wave->Output(), destination->Input()) != S_OK)
    head.failure = {QStringLiteral("%1: the sound cannot be written as WAV").arg(from),
                    QStringLiteral("WAV writer: connecting")};
  return head;
}

}  // namespace tavrin::commands
