#pragma once
// Splits an AVI file into its streams. Its input ("input pin") connects to a
// AsyncFileSource; it then opens the file and offers one output per stream, in
// stream order ("Stream 00", "Stream 01"...), with the input as the last
// pin. Types: "vids" as video with a VIDEOINFOHEADER (subtype dvsd when its
// frames are DV, FindDvStream, whatever FourCC the header names; else the
// subtype of the bitmap header's compression), "auds" as audio with the
// WAVEFORMATEX, "iavs" as interleaved DV with the DVINFO.
//
// Streaming: one thread reads the samples of the connected streams in file
// order, each straight into a buffer of that output's pool, and delivers it
// synchronously. Start times count from the start position (100 ns), media
// times are the frame numbers of video and the sample numbers of audio.
//
// Seeking works through the index, in frames of the video stream or in
// 100-ns units: from frame N to frame M the video output gets exactly frames
// N to M-1 and every other stream the samples that play in that span.
#include "avi/AviReader.h"
#include "media/Filter.h"
#include "media/MediaSeeking.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tavrin::media {

class AviSplitter final : public Filter, public MediaSeeking {
 public:
  AviSplitter();
  ~AviSplitter() override;

  // The reader of the connected file (not open while the input is not
  // connected).
  const AviReader& Reader() const { return *reader_; }
  // Reads the first sample of the stream behind output `pin` into `bytes`
  // (resized to it): how a stage that must see the stream before it starts
  // (the DV splitter finding the sound) looks ahead. False when there is none.
  bool ReadFirstSample(const Pin& pin, std::vector<std::uint8_t>* bytes) const;
  // The media type stream `stream` is offered as; `dv` when its frames are
  // DV (FindDvStream).
  static MediaType StreamType(const AviReader& reader, int stream, bool dv);

  HRESULT Pause() override;
  HRESULT Stop() override;

  HRESULT CheckPinType(Pin& pin, const MediaType& type) override;
  HRESULT GetPinType(Pin& pin, int position, MediaType* type) override;
  HRESULT DecidePinBuffers(OutputPin& pin, SampleAllocator& allocator, const AllocatorProperties& downstream) override;
  HRESULT CompletePinConnect(Pin& pin, Pin& peer) override;
  void BreakPinConnect(Pin& pin) override;

  // MediaSeeking
  HRESULT IsFormatSupported(TimeFormat format) override;
  HRESULT SetTimeFormat(TimeFormat format) override;
  TimeFormat GetTimeFormat() override;
  HRESULT GetDuration(std::int64_t* duration) override;
  HRESULT GetCurrentPosition(std::int64_t* position) override;
  HRESULT GetStopPosition(std::int64_t* position) override;
  HRESULT GetPositions(std::int64_t* current, std::int64_t* stop) override;
  HRESULT SetPositions(std::int64_t* current, std::uint32_t currentFlags, std::int64_t* stop,
                       std::uint32_t stopFlags) override;

 private:
  struct Output {
    OutputPin* pin = nullptr;
    int stream = 0;
  };
  // Where the run starts and stops, in the format they were given in.
  struct Span {
    TimeFormat format = TimeFormat::MediaTime;
    std::int64_t start = 0;
    std::int64_t stop = -1;  // -1: the end
  };
  int StreamOfPin(const Pin& pin) const;
  void StartThread();
  void EndThread();
  void Stream(Span span);
  std::int64_t ToFormat(std::int64_t value, TimeFormat from, TimeFormat to) const;
  std::int64_t DurationIn(TimeFormat format) const;

  std::unique_ptr<AviReader> reader_ = std::make_unique<AviReader>();
  QString path_;  // of the connected file
  std::vector<Output> outputs_;
  std::vector<bool> dvStreams_;  // by stream number, found when the file is opened
  TimeFormat format_ = TimeFormat::MediaTime;
  Span span_;
  std::atomic<std::int64_t> position_{0};  // 100 ns: the start of the last video sample sent
  std::thread thread_;
  std::atomic<bool> abort_{false};
};

}  // namespace tavrin::media
