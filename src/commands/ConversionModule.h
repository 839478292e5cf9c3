#pragma once
// The conversion module: one pipeline at a time and the program's own
// filters, made once and kept with their settings from run to run, for the
// pipeline commands. Every builder starts with ResetGraph and adds the own
// filters it needs under their fixed names; the command handler completes
// their settings after the build.
#include "commands/CommandKinds.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tavrin::filters {
class TDV_MediaStamper;
class TSceneDetectContenu;
class Tdv_DVheader;
class Tdv_Superposer;
class Tdv_WaveDest;
class Tdv_deinter;
class Tdv_sceneDetect;
}  // namespace tavrin::filters

namespace tavrin::media {
class AudioConverter;
class AviMux;
class Graph;
struct StageFailure;
}  // namespace tavrin::media

namespace tavrin::commands {

class TCdm {
 public:
  TCdm();
  ~TCdm();
  TCdm(const TCdm&) = delete;
  TCdm& operator=(const TCdm&) = delete;

  // Stops and clears the last pipeline and starts an empty one, which a
  // graph that can insert the standard decoders and converters; clears the
  // date detector's callbacks and sets the header rewriter back to its
  // initial settings.
  media::Graph& ResetGraph();
  // The current pipeline (shared with the job that runs it).
  const std::shared_ptr<media::Graph>& Graph() const { return graph_; }

  // Forces the sample rate of `converter`'s output, keeping the channels,
  // bits and format its output was connected with (of its input while it is
  // not connected). False when the converter is not in the current pipeline
  // or the format is not a WAVE format.
  bool SetAudioRate(media::AudioConverter& converter, int rate);
  // Both sound converters of the current pipeline ("acm1", "acm2") set to
  // the rate the file's audio text begins with, when it is a number.
  void SetAudioRates(const QString& audioText);
  // Gives `mux` one named text property ("INFO/IBRK"): an entry of the
  // written file's INFO list.
  bool WriteMediaProperty(media::AviMux& mux, const QString& name, const QString& text);

  // The own filters, in the order they are made.
  const std::shared_ptr<filters::Tdv_sceneDetect> SceneDetect;
  const std::shared_ptr<filters::Tdv_Superposer> Superposer;
  const std::shared_ptr<filters::Tdv_DVheader> DVHeader;
  const std::shared_ptr<filters::Tdv_deinter> Deinter;
  const std::shared_ptr<filters::Tdv_WaveDest> WaveDest;
  const std::shared_ptr<filters::TSceneDetectContenu> SceneDetectContenu;
  const std::shared_ptr<filters::TDV_MediaStamper> MediaStamper;

 private:
  std::shared_ptr<media::Graph> graph_;
};

// The module's current pipeline as the engine's job, with the files it
// writes; throws CommandFailure with the reason when `failure` says the
// pipeline could not be built.
PipelineJob BuiltJob(const TCdm& cdm, const media::StageFailure& failure, QStringList outputs = {});

}  // namespace tavrin::commands
