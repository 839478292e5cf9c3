#include "commands/RecompressGraph.h"

#include "commands/AudioGraph.h"
#include "commands/CodecGraphs.h"
#include "commands/CommandCatalogue.h"
#include "commands/ConversionModule.h"
#include "commands/PinOrder.h"
#include "commands/RemuxGraphs.h"
#include "files/AviFichier.h"
#include "filters/Tdv_DVheader.h"
#include "filters/Tdv_WaveDest.h"
#include "media/Graph.h"
#include "stages/AudioConverter.h"
#include "stages/AviMux.h"
#include "stages/AviSplitter.h"
#include "stages/DvMuxer.h"
#include "stages/DvSplitter.h"
#include "ffmpeg/FfmpegLibs.h"
#include "stages/FileWriter.h"
#include "stages/InfinitePinTee.h"
#include "stages/PictureFitter.h"

namespace tavrin::commands {

using namespace tavrin::media;

namespace {

bool IsAudio(const MediaType& t) { return t.majorType == MEDIATYPE_Audio; }

StageFailure NoPictures(const QString& file) {
  QString text = QStringLiteral("%1: no video stream that can be decoded").arg(file);
  if (const std::string& missing = Ff().missing; !missing.empty())
    text += QStringLiteral(" (%1)").arg(QString::fromStdString(missing));
  return {text, QStringLiteral("DV encoder: connecting")};
}

// `sound`, decoded when it must be, made 16-bit stereo at its own rate by a
// format step, then through `converter` (the one whose rate SetAudioRate
// sets) at `rate`: its output, or null, with nothing of it left in the
// graph, when any step refuses. Keeping the two apart leaves the rate change
// to one resampling, and the converter's input in the one form the DV muxer
// takes.
OutputPin* AddSound(TCdm& cdm, Graph& graph, OutputPin* sound, const std::shared_ptr<AudioConverter>& converter,
                    const QString& name, int rate) {
  auto format = std::make_shared<AudioConverter>();
  graph.AddFilter(format, name + QStringLiteral(" format"));
  graph.AddFilter(converter, name);
  bool ok = graph.Connect(sound, format->Input()) == S_OK;
  const std::optional<avi::WaveFormatEx> wave = ok ? format->Input()->ConnectionType().WaveFormat() : std::nullopt;
  ok = wave && wave->samplesPerSec > 0 && Succeeded(format->SetFormat(PcmAudioType(wave->samplesPerSec, 2, 16))) &&
       graph.ConnectDirect(format->Output(), converter->Input()) == S_OK && cdm.SetAudioRate(*converter, rate);
  if (ok) return converter->Output();
  // A decoder the rendered connection put in front is of no use either.
  if (auto* peer = static_cast<InputPin*>(sound->ConnectedTo()); peer && peer->Owner() != format.get())
    graph.RemoveFilter(peer->Owner());
  graph.RemoveFilter(converter.get());
  graph.RemoveFilter(format.get());
  return nullptr;
}

}  // namespace

int DvAudioRate(int frequenceDV) {
  switch (frequenceDV) {
    case 0: return 32000;
    case 1: return 44100;
    default: return 48000;
  }
}

RecompressGraph BuildRecompressGraph(TCdm& cdm, const QString& from, const QString& to,
                                     const RecompressSettings& settings) {
  Graph& graph = cdm.ResetGraph();
  RecompressGraph built;
  built.head = AddAviSource(graph, from);
  if (!built.head) {
    built.failure = built.head.failure;
    return built;
  }
  const DvSystem system = settings.standardDV == 0 ? DvSystem::System625_50 : DvSystem::System525_60;
  const bool wide = settings.ratioDV == 1;

  // The pictures: the first splitter output that decodes into them.
  auto fitter = std::make_shared<PictureFitter>();
  fitter->SetFrame(system, wide);
  graph.AddFilter(fitter, QStringLiteral("fitter"));
  bool pictures = false;
  for (int i = 0; !pictures && i < built.head.splitter->PinCount(); ++i) {
    Pin* pin = built.head.splitter->GetPin(i);
    if (pin->Direction() != PinDirection::Output || pin->IsConnected()) continue;
    pictures = graph.Connect(static_cast<OutputPin*>(pin), fitter->Input()) == S_OK;
  }
  OutputPin* encoded = pictures ? AddDvEncoder(graph, fitter->Output(), system, settings.threads) : nullptr;
  // A file without pictures is refused rather than written as sound alone.
  if (!encoded) {
    built.failure = NoPictures(from);
    return built;
  }
  auto dvmuxer = std::make_shared<DvMuxer>();
  graph.AddFilter(cdm.DVHeader, QStringLiteral("dv_DVHeader"));
  graph.AddFilter(dvmuxer, QStringLiteral("dvmuxer"));
  if (graph.ConnectDirect(encoded, cdm.DVHeader->Input()) != S_OK ||
      graph.ConnectDirect(cdm.DVHeader->Output(), static_cast<InputPin*>(dvmuxer->GetPin(0))) != S_OK) {
    built.failure = {QStringLiteral("%1: the DV frames cannot be muxed").arg(to), QStringLiteral("DV muxer: connecting")};
    return built;
  }
  cdm.DVHeader->CopyHeads = false;
  cdm.DVHeader->SetAspect = true;
  cdm.DVHeader->AspectWide = wide;

  // The sound: the first audio output that can be made DV sound, then at
  // 32 kHz a second one. Each goes into the frames and, through a tee, into
  // the file as its own stream: the DV splitter below cannot tell from the
  // muxer's stream what sound its frames carry.
  const int rate = DvAudioRate(settings.frequenceDV);
  const char* names[] = {"acm1", "acm2"};
  std::vector<OutputPin*> soundStreams;
  for (int slot = 0; slot < 2; ++slot) {
    if (slot == 1 && rate != 32000) break;
    auto converter = std::make_shared<AudioConverter>();
    OutputPin* converted = nullptr;
    for (int i = 0; !converted && i < built.head.splitter->PinCount(); ++i) {
      Pin* pin = built.head.splitter->GetPin(i);
      MediaType offered;
      if (pin->Direction() != PinDirection::Output || pin->IsConnected() ||
          static_cast<OutputPin*>(pin)->GetMediaType(0, &offered) != S_OK || !IsAudio(offered))
        continue;
      converted = AddSound(cdm, graph, static_cast<OutputPin*>(pin), converter, QLatin1String(names[slot]), rate);
    }
    if (!converted) break;
    auto tee = std::make_shared<InfinitePinTee>();
    graph.AddFilter(tee, QStringLiteral("infinite"));
    auto* into = FreeDvMuxerInput(*dvmuxer);
    if (graph.ConnectDirect(converted, tee->Input()) != S_OK || graph.ConnectDirect(tee->Output(0), into) != S_OK) {
      built.failure = {QStringLiteral("%1: the sound cannot be put into the DV frames").arg(from),
                       QStringLiteral("DV muxer: connecting")};
      return built;
    }
    soundStreams.push_back(tee->Output(1));
    (slot == 0 ? built.acm1 : built.acm2) = converter;
  }

  // The interleaved frames split again into DV video, the type 2 file's
  // first stream, with the sound streams after it.
  auto dvsplitter = std::make_shared<DvSplitter>();
  built.avimux = std::make_shared<AviMux>();
  built.destination = std::make_shared<FileWriter>();
  graph.AddFilter(dvsplitter, QStringLiteral("dvsplitter"));
  graph.AddFilter(built.avimux, QStringLiteral("avimux"));
  graph.AddFilter(built.destination, QStringLiteral("destination"));
  built.destination->SetFileName(to);
  built.destination->SetMode(AM_FILE_OVERWRITE);
  auto* muxed = DvMuxerOutput(*dvmuxer);
  bool written = graph.ConnectDirect(muxed, static_cast<InputPin*>(dvsplitter->GetPin(0))) == S_OK &&
                 dvsplitter->PinCount() > 1 &&
                 graph.ConnectDirect(static_cast<OutputPin*>(dvsplitter->GetPin(1)), built.avimux->Input(0)) == S_OK;
  for (std::size_t k = 0; written && k < soundStreams.size(); ++k)
    written = graph.ConnectDirect(soundStreams[k], built.avimux->Input(int(k) + 1)) == S_OK;
  written = written && graph.ConnectDirect(built.avimux->Output(), built.destination->Input()) == S_OK;
  if (!written)
    built.failure = {QStringLiteral("%1: the DV frames cannot be written").arg(to), QStringLiteral("AVI mux: connecting")};
  return built;
}

void AddRecompressAndAudioHandlers(CommandCatalogue& c) {
  c.Get<TGraphCmd>(QStringLiteral("RecompresserDV2")).OnBuildGraph =
      [&c](TaviFichier* f, const QString& dest, const Params&, int) -> std::optional<PipelineJob> {
    const RecompressSettings settings{c.Settings.StandardDV, c.Settings.RatioDV, c.Settings.FrequenceDV};
    const RecompressGraph built = BuildRecompressGraph(c.Cdm, f->FullName, dest, settings);
    StageFailure failure = built.head.failure;
    // A copy cut short is refused before anything is written.
    if (!failure) failure = CutShort(built.head, f->FullName);
    if (!failure) failure = built.failure;
    if (failure) throw CommandFailure(failure.Report());
    return BuiltJob(c.Cdm, {}, {dest});
  };

  c.Get<TGraphCmd>(QStringLiteral("ExtraireAudio")).OnBuildGraph =
      [&c](TaviFichier* f, const QString& dest, const Params&, int) -> std::optional<PipelineJob> {
    TCdm& cdm = c.Cdm;
    const DvSourceHead head = BuildAudioGraph(cdm.ResetGraph(), f->FullName, dest, cdm.WaveDest);
    StageFailure failure = head.splitter ? CutShort(head, f->FullName) : StageFailure{};
    if (!failure) failure = head.failure;
    PipelineJob job = BuiltJob(cdm, failure, {dest});
    // The converter keeps the sound's own rate, as the record reads it.
    cdm.SetAudioRates(f->AudioText);
    return job;
  };
}

}  // namespace tavrin::commands
