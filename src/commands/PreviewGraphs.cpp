#include "commands/PreviewGraphs.h"

#include "commands/CodecGraphs.h"
#include "commands/DvSource.h"
#include "filters/Tdv_Superposer.h"
#include "filters/Tdv_sceneDetect.h"
#include "media/Graph.h"
#include "stages/AsyncFileSource.h"
#include "stages/AviSplitter.h"
#include "stages/VideoDecoderFilter.h"

namespace tavrin::commands {

using namespace tavrin::media;

namespace {

bool IsAudio(const MediaType& t) { return t.majorType == MEDIATYPE_Audio; }
bool IsVideo(const MediaType& t) { return t.majorType == MEDIATYPE_Video; }

int OutputCount(const Filter& filter) {
  int n = 0;
  for (int k = 0; k < filter.PinCount(); ++k) n += filter.GetPin(k)->Direction() == PinDirection::Output;
  return n;
}

// The head of both chains. Code 1 when the file cannot be read, 4 when it
// is no AVI file with a stream in it.
DvSourceHead AddPreviewSource(Graph& graph, const QString& file, PreviewChain& chain) {
  chain.messageCode = kPreviewNotFound;
  DvSourceHead head = AddAviSource(graph, file);
  if (!graph.FindFilterByName(u"source")) {
    chain.failure = head.failure;
    return head;
  }
  chain.messageCode = kPreviewBadAvi;
  if (head && OutputCount(*head.splitter) == 0)
    head.failure = {QStringLiteral("%1: no stream").arg(file), QStringLiteral("AVI splitter")};
  chain.failure = head.failure;
  return head;
}

// Only the first sound that can be played is rendered: the sinks of one
// preview share one sound device.
bool RenderFirstSound(Graph& graph, const Filter& from, const SoundSinkFactory& sound) {
  if (!sound) return false;
  for (int k = 0; k < from.PinCount(); ++k) {
    Pin* pin = from.GetPin(k);
    MediaType type;
    if (pin->Direction() != PinDirection::Output || pin->IsConnected() || pin->GetMediaType(0, &type) != S_OK ||
        !IsAudio(type))
      continue;
    std::shared_ptr<Filter> sink = sound();
    if (!sink) return false;
    graph.AddFilter(sink, QStringLiteral("soundout"));
    if (graph.Connect(static_cast<OutputPin*>(pin), sink->Input()) == S_OK) return true;
    graph.RemoveFilter(sink.get());
  }
  return false;
}

}  // namespace

PreviewChain BuildDvPreviewGraph(Graph& graph, const QString& file,
                                 const std::shared_ptr<filters::Tdv_sceneDetect>& detector,
                                 const std::shared_ptr<filters::Tdv_Superposer>& overlay,
                                 const std::shared_ptr<Filter>& pictures, const SoundSinkFactory& sound) {
  PreviewChain chain;
  DvSourceHead head = AddPreviewSource(graph, file, chain);
  if (!head) return chain;

  chain.messageCode = kPreviewBadDv;
  graph.AddFilter(detector, QStringLiteral("vScenedetect"));
  head.frames = FirstOutputOffering(*head.splitter, [&head](const MediaType& type) {
    head.layout = DvLayoutOfStream(type);
    return head.layout != DvLayout::NotDv;
  });
  // Type 1's frames go through the DV splitter first: it reads the sound's
  // format from the file's first frame, which it can only do straight
  // after the AVI splitter. The detector then sees its video output.
  OutputPin* frames = head.frames ? AddDvVideo(graph, head.frames, head.layout) : nullptr;
  if (!frames || graph.ConnectDirect(frames, detector->Input()) != S_OK) {
    chain.failure = {QStringLiteral("%1: no DV stream").arg(file), QStringLiteral("date detector: connecting")};
    return chain;
  }
  OutputPin* video = detector->Output();
  const Filter& soundFrom = head.layout == DvLayout::Type1 ? *frames->Owner() : *head.splitter;

  chain.messageCode = kPreviewBadDvCodec;
  auto decoder = std::make_shared<VideoDecoderFilter>();
  decoder->SetDisplay(DVRESOLUTION_FULL);
  graph.AddFilter(decoder, QStringLiteral("DVdecoder"));
  graph.AddFilter(overlay, QStringLiteral("superposer"));
  if (graph.ConnectDirect(video, decoder->Input()) != S_OK ||
      graph.ConnectDirect(decoder->Output(), overlay->Input()) != S_OK) {
    chain.failure = NoDecoder(file);
    return chain;
  }
  graph.AddFilter(pictures, QStringLiteral("renderer"));
  chain.videoRendered = graph.Connect(overlay->Output(), pictures->Input()) == S_OK;

  // Type 2 keeps its sound in streams of its own; type 1 in the frames,
  // which the DV splitter takes out.
  chain.audioRendered = RenderFirstSound(graph, soundFrom, sound);
  chain.built = true;
  chain.failure = {};
  return chain;
}

PreviewChain BuildGenericPreviewGraph(Graph& graph, const QString& file,
                                      const std::shared_ptr<filters::Tdv_Superposer>& overlay,
                                      const std::shared_ptr<Filter>& pictures, const SoundSinkFactory& sound) {
  PreviewChain chain;
  DvSourceHead head = AddPreviewSource(graph, file, chain);
  if (!head) return chain;

  if (OutputPin* video = FirstOutputOffering(*head.splitter, IsVideo)) {
    graph.AddFilter(overlay, QStringLiteral("superposer"));
    graph.AddFilter(pictures, QStringLiteral("renderer"));
    chain.videoRendered = graph.Connect(video, overlay->Input()) == S_OK &&
                          graph.Connect(overlay->Output(), pictures->Input()) == S_OK;
    if (!chain.videoRendered) {
      // Nothing of a picture that cannot be decoded stays in the chain.
      graph.RemoveFilter(pictures.get());
      graph.RemoveFilter(overlay.get());
      for (Filter* f : graph.Filters())
        if (f != head.source.get() && f != head.splitter.get() && !f->IsRenderer()) graph.RemoveFilter(f);
    }
  }
  chain.audioRendered = RenderFirstSound(graph, *head.splitter, sound);
  chain.built = true;
  return chain;
}

}  // namespace tavrin::commands
