#include "commands/StandardGraphs.h"

#include "commands/CodecGraphs.h"
#include "commands/CommandCatalogue.h"
#include "commands/PinOrder.h"
#include "files/AviFichier.h"
#include "files/VideoSceneContext.h"
#include "filters/BurnInInlay.h"
#include "filters/Tdv_DVheader.h"
#include "filters/Tdv_Superposer.h"
#include "filters/Tdv_deinter.h"
#include "filters/Tdv_sceneDetect.h"
#include "media/Graph.h"
#include "stages/AudioConverter.h"
#include "stages/AviMux.h"
#include "stages/AviSplitter.h"
#include "stages/DvMuxer.h"
#include "stages/DvSplitter.h"
#include "stages/FileWriter.h"
#include "stages/FrameRateConverter.h"
#include "stages/InfinitePinTee.h"

namespace tavrin::commands {

using namespace tavrin::media;

namespace {

QString SystemName(DvSystem system) {
  return system == DvSystem::System525_60 ? QStringLiteral("NTSC") : QStringLiteral("PAL");
}

// Frames per second as a fraction.
std::pair<std::int64_t, std::int64_t> RateOf(DvSystem system) {
  return system == DvSystem::System525_60 ? std::pair<std::int64_t, std::int64_t>{30000, 1001}
                                          : std::pair<std::int64_t, std::int64_t>{25, 1};
}

ReencodeGraph Failure(ReencodeGraph out, const QString& text, const char* detail) {
  out.failure = {text, QLatin1String(detail)};
  return out;
}

// The chain StandardGraphs.h describes, with `picture` ("dv_Deinter" or
// "dv_Superposer") as the picture stage.
ReencodeGraph BuildReencodeGraph(TCdm& cdm, const QString& from, const QString& to, DvSystem target,
                                 const std::shared_ptr<Filter>& picture, const QString& pictureName,
                                 bool refuseSameSystem, int threads) {
  Graph& graph = cdm.ResetGraph();
  ReencodeGraph out;
  out.target = target;
  out.head = AddDvSource(graph, from);
  if (!out.head) {
    out.failure = out.head.failure;
    return out;
  }
  out.destination = std::make_shared<FileWriter>();
  out.avimux = std::make_shared<AviMux>();
  out.acm1 = std::make_shared<AudioConverter>();
  out.acm2 = std::make_shared<AudioConverter>();
  auto dvmuxer = std::make_shared<DvMuxer>();
  graph.AddFilter(out.destination, QStringLiteral("destination"));
  graph.AddFilter(out.avimux, QStringLiteral("avimux"));
  graph.AddFilter(out.acm1, QStringLiteral("acm1"));
  graph.AddFilter(out.acm2, QStringLiteral("acm2"));
  graph.AddFilter(dvmuxer, QStringLiteral("dvmuxer"));
  graph.AddFilter(cdm.SceneDetect, QStringLiteral("dv_SceneDetect"));
  graph.AddFilter(picture, pictureName);
  graph.AddFilter(cdm.DVHeader, QStringLiteral("dv_DVHeader"));
  out.destination->SetFileName(to);
  out.destination->SetMode(AM_FILE_OVERWRITE);

  // The detector sees each source frame just before its picture is
  // decoded: the rewriter copies its blocks into the frame made of it.
  OutputPin* video = AddDvVideo(graph, out.head.frames, out.head.layout);
  if (!video || graph.ConnectDirect(video, cdm.SceneDetect->Input()) != S_OK)
    return Failure(std::move(out), QStringLiteral("%1: no DV video the date detector takes").arg(from),
                   "date detector: connecting");
  const std::optional<DvSystem> system = DvSystemOfType(cdm.SceneDetect->Input()->ConnectionType());
  if (!system)
    return Failure(std::move(out), QStringLiteral("%1: the DV video is neither PAL nor NTSC").arg(from),
                   "date detector: connecting");
  out.source = *system;
  if (refuseSameSystem && out.source == target)
    return Failure(std::move(out), QStringLiteral("%1: the video is %2 already").arg(from, SystemName(target)),
                   "standard conversion");

  // The inlay draws on the codec's own pictures, so the burn-in converts no
  // colours; the deinterlacer works on RGB.
  const bool planar = picture == cdm.Superposer;
  OutputPin* pictures = AddDecoder(graph, cdm.SceneDetect->Output(), threads, planar);
  if (!pictures) {
    out.failure = NoDecoder(from);
    return out;
  }
  if (graph.ConnectDirect(pictures, picture->Input()) != S_OK)
    return Failure(std::move(out), QStringLiteral("%1: the decoded pictures are refused by %2").arg(from, pictureName),
                   "connecting the pictures");
  OutputPin* last = picture->Output();
  if (RateOf(out.source) != RateOf(target)) {
    out.rate = std::make_shared<FrameRateConverter>();
    const auto [inNum, inDen] = RateOf(out.source);
    const auto [outNum, outDen] = RateOf(target);
    out.rate->SetRates(inNum, inDen, outNum, outDen);
    graph.AddFilter(out.rate, QStringLiteral("framerate"));
    last = graph.ConnectDirect(last, out.rate->Input()) == S_OK ? out.rate->Output() : nullptr;
  }
  OutputPin* encoded = AddDvEncoder(graph, last, target, threads);
  if (!encoded || graph.ConnectDirect(encoded, cdm.DVHeader->Input()) != S_OK ||
      graph.ConnectDirect(cdm.DVHeader->Output(), In(*dvmuxer, 0)) != S_OK)
    return Failure(std::move(out), QStringLiteral("%1: the pictures cannot be encoded in %2").arg(from, SystemName(target)),
                   "DV encoder: connecting");

  if (out.head.layout == DvLayout::Type2) {
    // Each converter takes the first sound stream still free; the muxer
    // takes up to two. A tee hands each sound to the file as well: the DV
    // splitter below cannot tell from the muxer's stream what sound its
    // frames carry, so it gives none.
    AviSplitter& splitter = *out.head.splitter;
    std::vector<OutputPin*> sounds;
    for (AudioConverter* acm : {out.acm1.get(), out.acm2.get()}) {
      for (int k = 0; k < splitter.PinCount(); ++k) {
        Pin* pin = splitter.GetPin(k);
        if (pin->Direction() != PinDirection::Output || pin->IsConnected() ||
            graph.ConnectDirect(static_cast<OutputPin*>(pin), acm->Input()) != S_OK)
          continue;
        // DV frames carry 16-bit stereo: a mono or 8-bit sound is converted
        // here, since the tee would hand the muxer the converter's first
        // offer, the source's own format, which the muxer refuses.
        if (const std::optional<avi::WaveFormatEx> in = acm->Input()->ConnectionType().WaveFormat();
            in && (in->channels != 2 || in->bitsPerSample != 16))
          acm->SetFormat(PcmAudioType(in->samplesPerSec, 2, 16));
        auto tee = std::make_shared<InfinitePinTee>();
        graph.AddFilter(tee, acm == out.acm1.get() ? QStringLiteral("infinite") : QStringLiteral("infinite2"));
        if (graph.ConnectDirect(acm->Output(), tee->Input()) == S_OK &&
            graph.ConnectDirect(tee->Output(0), FreeDvMuxerInput(*dvmuxer)) == S_OK)
          sounds.push_back(tee->Output(1));
        break;
      }
    }
    // The muxed frames taken apart again: the DV video is the file's first
    // stream, the sound streams follow.
    auto dvsplitter = std::make_shared<DvSplitter>();
    graph.AddFilter(dvsplitter, QStringLiteral("dvsplitter2"));
    if (graph.ConnectDirect(DvMuxerOutput(*dvmuxer), dvsplitter->Input()) != S_OK || dvsplitter->PinCount() < 2 ||
        graph.ConnectDirect(Out(*dvsplitter, 1), FreeMuxInput(*out.avimux)) != S_OK)
      return Failure(std::move(out), QStringLiteral("%1: the new frames cannot be split").arg(to),
                     "DV splitter: connecting");
    for (OutputPin* sound : sounds) graph.ConnectDirect(sound, FreeMuxInput(*out.avimux));
  } else {
    // Type 1: the sound of the frames, from the DV splitter that took out
    // the video, into the muxer's sound inputs.
    Filter& dvsplitter = *video->Owner();
    for (int k = 0; k < dvsplitter.PinCount(); ++k) {
      Pin* pin = dvsplitter.GetPin(k);
      if (pin->Direction() == PinDirection::Output && !pin->IsConnected())
        graph.ConnectDirect(static_cast<OutputPin*>(pin), FreeDvMuxerInput(*dvmuxer));
    }
    graph.ConnectDirect(DvMuxerOutput(*dvmuxer), FreeMuxInput(*out.avimux));
  }
  if (!In(*out.avimux, 1)->IsConnected() ||
      graph.ConnectDirect(Out(*out.avimux, 0), out.destination->Input()) != S_OK)
    return Failure(std::move(out), QStringLiteral("%1: the new frames cannot be written").arg(to), "AVI mux: connecting");
  // A burn-in in the source's own system makes one frame of each source
  // frame: the segments the caption leaves alone keep the source's bytes.
  if (planar && !out.rate && out.source == target) {
    cdm.SceneDetect->SetKeepFrames(true);
    cdm.DVHeader->KeepSourceVideo = cdm.Superposer.get();
    cdm.Superposer->SetBlankUntouched(true);
  }
  return out;
}

// The settings that follow a successful build, and the job; the reason
// when the graph could not be built or the source is cut short.
PipelineJob Prepare(CommandCatalogue& c, const ReencodeGraph& built, const TaviFichier& file, const QString& dest) {
  StageFailure failure = built.failure;
  if (!failure) failure = CutShort(built.head, file.FullName);
  TCdm& cdm = c.Cdm;
  PipelineJob job = BuiltJob(cdm, failure, {dest});
  // Datecode and timecode go with every picture, whatever the direction.
  cdm.DVHeader->CopyHeads = true;
  cdm.DVHeader->SourcePackSystem = true;
  cdm.SetAudioRates(file.AudioText);
  return job;
}

TGraphCmd::TBuildGraphEvent StandardJob(CommandCatalogue& c, DvSystem target) {
  return [&c, target](TaviFichier* f, const QString& dest, const Params&, int) -> std::optional<PipelineJob> {
    PipelineJob job = Prepare(c, BuildStandardGraph(c.Cdm, f->FullName, dest, target), *f, dest);
    // The time difference last confirmed goes into the copy's dates.
    c.Cdm.DVHeader->SetDateShift(c.Settings.ConfirmedTimeShift);
    return job;
  };
}

}  // namespace

ReencodeGraph BuildStandardGraph(TCdm& cdm, const QString& from, const QString& to, DvSystem target, int threads) {
  return BuildReencodeGraph(cdm, from, to, target, cdm.Deinter, QStringLiteral("dv_Deinter"), true, threads);
}

ReencodeGraph BuildOverlayGraph(TCdm& cdm, const QString& from, const QString& to, int standard, int threads) {
  const DvSystem target = standard == 0 ? DvSystem::System625_50 : DvSystem::System525_60;
  return BuildReencodeGraph(cdm, from, to, target, cdm.Superposer, QStringLiteral("dv_Superposer"), false, threads);
}

void AddStandardCommands(CommandCatalogue& c) {
  c.Get<TGraphCmd>(QStringLiteral("ConvertirNTSC")).OnBuildGraph = StandardJob(c, DvSystem::System525_60);
  c.Get<TGraphCmd>(QStringLiteral("ConvertirPal")).OnBuildGraph = StandardJob(c, DvSystem::System625_50);
  c.Get<TGraphCmd>(QStringLiteral("Incruster")).OnBuildGraph =
      [&c](TaviFichier* f, const QString& dest, const Params&, int) -> std::optional<PipelineJob> {
    PipelineJob job = Prepare(c, BuildOverlayGraph(c.Cdm, f->FullName, dest, f->Standard), *f, dest);
    // The lines are expanded for the file being burnt.
    const filters::TInlayFileFacts facts = InlayFactsOf(*f);
    filters::ApplyBurnInInlay(*c.Cdm.Superposer, c.Settings.Inlay, f->DisplayShift, &facts);
    return job;
  };
}

}  // namespace tavrin::commands
