#pragma once
// Builds an AVI file with one stream per connected input, in pin order.
// Pins: the output ("AVI Out") first, then the inputs; a new free input is
// added after each connection, always as the last pin. Inputs take video
// (VIDEOINFOHEADER), audio (WAVEFORMATEX) and interleaved DV (DVINFO): a DV
// video input becomes a type 2 "vids"/"dvsd" stream, an interleaved one the
// "iavs" stream of a type 1 file.
//
// The output goes to a FileWriter, whose file this stage writes itself
// through AviWriter: samples in the order they arrive, OpenDML past 1 GiB,
// the INFO entries loaded as properties ("INFO/" and a four-character code).
// The file is finished when every input has ended, or when the pipeline
// stops: a run stopped early leaves a valid file of what was written.
#include "avi/AviWriter.h"
#include "media/Filter.h"
#include "media/MediaPropertyBag.h"

#include <memory>
#include <vector>

namespace tavrin {
class IoError;
}

namespace tavrin::media {

class AviMux final : public Filter, public PersistMediaPropertyBag {
 public:
  AviMux();
  ~AviMux() override;

  // INFO entries of the next file, by property name ("INFO/IBRK"); other
  // names are ignored.
  HRESULT Load(const MediaPropertyBag& bag) override;

  HRESULT Pause() override;
  HRESULT Stop() override;

  HRESULT CheckPinType(Pin& pin, const MediaType& type) override;
  HRESULT GetPinType(Pin& pin, int position, MediaType* type) override;
  HRESULT DecidePinBuffers(OutputPin& pin, SampleAllocator& allocator, const AllocatorProperties& downstream) override;
  HRESULT CompletePinConnect(Pin& pin, Pin& peer) override;
  HRESULT ReceiveSample(InputPin& pin, MediaSample& sample) override;
  HRESULT PinEndOfStream(InputPin& pin) override;

 private:
  struct Writing {
    InputPin* pin = nullptr;
    int stream = -1;
    bool ended = false;
  };
  // Opens the writer on the file writer's name; a failure is kept as the
  // stage's.
  HRESULT CreateWriter(const Writing* firstInput, std::span<const std::uint8_t> firstSample);
  HRESULT Finish();
  // Ends the run: the stage writes nothing more.
  void Fail(HRESULT hr, StageFailure failure);
  StageFailure WriteFailure(const IoError& e, const QString& operation) const;

  std::vector<Writing> inputs_;  // connected inputs of this run, in pin order
  std::unique_ptr<AviWriter> writer_;
  MediaPropertyBag info_;
  std::mutex mutex_;  // the streaming thread and Stop both finish the file
  bool finished_ = false;
  bool failed_ = false;
  QString path_;  // of the file being written
};

}  // namespace tavrin::media
