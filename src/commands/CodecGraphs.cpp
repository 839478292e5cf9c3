/*
 * Builds graph chains that decode DV video and encode it back to DV. AddDecoder and AddDvEncoder
 * each take a pin and return the new stage's output, or null when the pin is null or the
 * connection fails, so they chain and a failure anywhere ends as null. BuildDecodeGraph sends
 * decoded pictures into a caller's sink. BuildRecodeGraph decodes to planar pictures, re-encodes
 * them in the source's DV system, and muxes them with the first sound into an AVI file writer.
 * Each builder reports failure through the returned head.
 */
#include "commands/CodecGraphs.h"

#include "media/Graph.h"
#include "stages/AviMux.h"
#include "stages/AviSplitter.h"
#include "stages/DvEncoderFilter.h"
#include "ffmpeg/FfmpegLibs.h"
#include "stages/FileWriter.h"
#include "stages/VideoDecoderFilter.h"

namespace tavrin::commands {

using namespace tavrin::media;

StageFailure NoDecoder(const QString& file) {
  QString text = QStringLiteral("%1: no DV video that can be decoded").arg(file);
  // The missing FFmpeg library names are appended in brackets only when there are any.
  if (const std::string& missing = Ff().missing; !missing.empty())
    text += QStringLiteral(" (%1)").arg(QString::fromStdString(missing));
  return {text, QStringLiteral("DV decoder: connecting")};
}

OutputPin* AddDecoder(Graph& graph, OutputPin* video, int threads, bool planar) {
  // A null pin passes straight through, so a failed earlier stage gives null here too.
  if (!video) return nullptr;
  auto decoder = std::make_shared<VideoDecoderFilter>();
  // Zero or fewer threads leave the decoder's own setting.
  if (threads > 0) decoder->SetThreads(threads);
  decoder->SetPlanarOutput(planar);
  graph.AddFilter(decoder, QStringLiteral("DVdecoder"));
  // The decoder stays in the graph even when the connection fails; only null is returned.
  return graph.ConnectDirect(video, decoder->Input()) == S_OK ? decoder->Output() : nullptr;
}

OutputPin* AddDvEncoder(Graph& graph, OutputPin* picture, DvSystem system, int threads) {
  if (!picture) return nullptr;
  auto encoder = std::make_shared<DvEncoderFilter>();
  // Only the NTSC or PAL format follows `system`; the other arguments are the same for both.
  encoder->SetFormatResolution(system == DvSystem::System525_60 ? DVENCODERVIDEOFORMAT_NTSC : DVENCODERVIDEOFORMAT_PAL,
                               DVENCODERFORMAT_DVSD, DVENCODERRESOLUTION_720x480, false);
  if (threads > 0) encoder->SetThreads(threads);
  graph.AddFilter(encoder, QStringLiteral("DVenc"));
  return graph.ConnectDirect(picture, encoder->Input()) == S_OK ? encoder->Output() : nullptr;
}

DvSourceHead BuildDecodeGraph(Graph& graph, const QString& file, const std::shared_ptr<Filter>& sink, int threads) {
  DvSourceHead head = AddDvSource(graph, file);
  if (!head) return head;
  // The sink is added before the chain is tried, so it is in the graph even when no decoder
  // connects.
  graph.AddFilter(sink, QStringLiteral("sink"));
  OutputPin* picture = AddDecoder(graph, AddDvVideo(graph, head.frames, head.layout), threads);
  // A null picture pin and a refused sink give the same failure, naming the decoder.
  if (!picture || graph.ConnectDirect(picture, sink->Input()) != S_OK) head.failure = NoDecoder(file);
  return head;
}

DvSourceHead BuildRecodeGraph(Graph& graph, const QString& from, const QString& to, int threads) {
  DvSourceHead head = AddDvSource(graph, from);
  if (!head) return head;
  // The sound: type 2's first audio stream, type 1's first channel pair.
  OutputPin* video = AddDvVideo(graph, head.frames, head.layout);
  // For type 1 the sound is looked for on the filter that produced the video pin; otherwise, or
  // with no video, on the AVI splitter.
  const Filter& soundFrom = head.layout == DvLayout::Type1 && video ? *video->Owner() : *head.splitter;
  OutputPin* sound = FirstOutputOffering(soundFrom, [](const MediaType& t) { return t.majorType == MEDIATYPE_Audio; });
  // A system that cannot be read from the video type falls back to 625/50 below.
  const std::optional<DvSystem> system = video ? DvSystemOfType(video->ConnectionType()) : std::nullopt;
  // Planar output is asked for because these pictures go to the DV encoder.
  OutputPin* encoded = AddDvEncoder(graph, AddDecoder(graph, video, threads, true), system.value_or(DvSystem::System625_50),
                                    threads);
  if (!encoded) {
    head.failure = NoDecoder(from);
    return head;
  }
  auto avimux = std::make_shared<AviMux>();
  auto destination = std::make_shared<FileWriter>();
  graph.AddFilter(avimux, QStringLiteral("avimux"));
  graph.AddFilter(destination, QStringLiteral("destination"));
  destination->SetFileName(to);
  destination->SetMode(AM_FILE_OVERWRITE);
  // A file without sound is written with video alone: input 1 of the mux is then left unconnected.
  const bool written = graph.ConnectDirect(encoded, avimux->Input(0)) == S_OK &&
                       (!sound || graph.ConnectDirect(sound, avimux->Input(1)) == S_OK) &&
                       graph.ConnectDirect(avimux->Output(), destination->Input()) == S_OK;
  if (!written)
    head.failure = {QStringLiteral("%1: the pictures cannot be written").arg(to), QStringLiteral("AVI mux: connecting")};
  return head;
}

}  // namespace tavrin::commands
