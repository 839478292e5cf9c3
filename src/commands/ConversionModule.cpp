/*
 * Keeps the program's own filters, made once, and the one current pipeline that builders fill.
 * ResetGraph tears down the previous pipeline and returns the filters to a known state, so a build
 * never inherits the last run's callbacks. The helpers below then adjust stages of that current
 * pipeline, and BuiltJob hands it to the engine or turns a build failure into a CommandFailure.
 */
#include "commands/ConversionModule.h"

#include "commands/CommandCatalogue.h"
#include "commands/PipelineRun.h"
#include "filters/TDV_MediaStamper.h"
#include "filters/TSceneDetectContenu.h"
#include "filters/Tdv_DVheader.h"
#include "filters/Tdv_Superposer.h"
#include "filters/Tdv_WaveDest.h"
#include "filters/Tdv_deinter.h"
#include "filters/Tdv_sceneDetect.h"
#include "media/Graph.h"
#include "media/MediaPropertyBag.h"
#include "stages/AudioConverter.h"
#include "stages/AviMux.h"

namespace tavrin::commands {

// Superposer and DVHeader are made from *SceneDetect, which is ready first because it is declared
// first among the members; reordering those declarations would hand them a null pointer.
TCdm::TCdm()
    : SceneDetect(std::make_shared<filters::Tdv_sceneDetect>()),
      Superposer(std::make_shared<filters::Tdv_Superposer>(*SceneDetect)),
      DVHeader(std::make_shared<filters::Tdv_DVheader>(*SceneDetect)),
      Deinter(std::make_shared<filters::Tdv_deinter>()),
      WaveDest(std::make_shared<filters::Tdv_WaveDest>()),
      SceneDetectContenu(std::make_shared<filters::TSceneDetectContenu>()),
      MediaStamper(std::make_shared<filters::TDV_MediaStamper>()) {}

// Clearing here takes the own filters out of a graph that a running job may still share.
TCdm::~TCdm() {
  if (graph_) graph_->Clear();
}

media::Graph& TCdm::ResetGraph() {
  // The own filters leave the last pipeline before they join the next.
  if (graph_) graph_->Clear();
  graph_ = std::shared_ptr<media::Graph>(NewGraph());
  SceneDetect->OnSceneBreak = nullptr;
  SceneDetect->OnStreamEnd = nullptr;
  SceneDetect->SetTextCallback(nullptr);
  SceneDetect->SetKeepFrames(false);
  Superposer->SetBlankUntouched(false);
  // The content detector's callbacks hold the last run's scene file.
  SceneDetectContenu->OnCut = nullptr;
  SceneDetectContenu->OnContentEnd = nullptr;
  DVHeader->ResetSettings();
  return *graph_;
}

bool TCdm::SetAudioRate(media::AudioConverter& converter, int rate) {
  if (!graph_ || !graph_->Contains(&converter) || rate <= 0) return false;
  // The channels and bits the next stage agreed to when it is connected (the
  // DV muxer takes stereo from a mono source), else those of the input.
  media::MediaType type;
  media::Pin& agreed = converter.Output()->IsConnected() ? static_cast<media::Pin&>(*converter.Output())
                                                         : static_cast<media::Pin&>(*converter.Input());
  if (media::Failed(agreed.ConnectionMediaType(&type))) return false;
  std::optional<avi::WaveFormatEx> wave = type.WaveFormat();
  if (!wave) return false;
  wave->samplesPerSec = std::uint32_t(rate);
  // Bytes per second follow the new rate: stereo 16-bit at 48000 gives 2 * 48000 * 2 = 192000.
  wave->avgBytesPerSec = std::uint32_t(wave->channels) * std::uint32_t(rate) * (wave->bitsPerSample / 8u);
  // Write needs a full kSize span, so a shorter format block is grown first.
  if (type.format.size() < avi::WaveFormatEx::kSize) type.format.resize(avi::WaveFormatEx::kSize);
  wave->Write(std::span<std::uint8_t, avi::WaveFormatEx::kSize>(type.format.data(), avi::WaveFormatEx::kSize));
  return media::Succeeded(converter.SetFormat(type));
}

void TCdm::SetAudioRates(const QString& audioText) {
  const std::optional<int> rate = AudioRateFromText(audioText);
  if (!rate || !graph_) return;
  // A converter missing from the pipeline, or of another type under that name, is skipped, and the
  // result of each SetAudioRate is dropped.
  for (const char* name : {"acm1", "acm2"})
    if (auto* acm = dynamic_cast<media::AudioConverter*>(graph_->FindFilterByName(QString::fromLatin1(name))))
      SetAudioRate(*acm, *rate);
}

PipelineJob BuiltJob(const TCdm& cdm, const media::StageFailure& failure, QStringList outputs) {
  if (failure) throw CommandFailure(failure.Report());
  PipelineJob job;
  job.graph = cdm.Graph();
  job.outputs = std::move(outputs);
  return job;
}

bool TCdm::WriteMediaProperty(media::AviMux& mux, const QString& name, const QString& text) {
  media::MediaPropertyBag bag;
  bag.Write(name, text);
  return media::Succeeded(mux.Load(bag));
}

}  // namespace tavrin::commands
