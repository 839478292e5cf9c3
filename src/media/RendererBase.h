#pragma once
// Base of a stage at the end of a stream (null renderer, file writer, the
// player's picture and sound). One input pin; each sample is handed to
// RenderSample on the streaming thread.
//
// Pacing: while running against a clock, a sample waits until its start time
// is due; without a clock it is taken at once. A renderer that holds when
// paused takes the first sample after pausing or flushing and then blocks
// the stream until the graph runs, stops or flushes, so a paused pipeline
// shows one picture and goes no further. At the end of the stream the
// renderer tells the graph, which reports completion once every renderer is
// done (a renderer ending while paused tells it when the graph runs).
#include "media/Filter.h"

#include <condition_variable>
#include <mutex>

namespace tavrin::media {

class RendererBase : public Filter {
 public:
  RendererBase(const QString& inputName, bool holdWhenPaused);

  bool IsRenderer() const override { return true; }
  HRESULT Pause() override;
  HRESULT Run(std::int64_t start) override;
  HRESULT Stop() override;

  HRESULT CheckPinType(Pin& pin, const MediaType& type) override;
  HRESULT ReceiveSample(InputPin& pin, MediaSample& sample) override;
  HRESULT PinEndOfStream(InputPin& pin) override;
  void PinBeginFlush(InputPin& pin) override;
  void PinEndFlush(InputPin& pin) override;

 protected:
  // Required: whether the renderer takes `type`.
  virtual HRESULT CheckMediaType(const MediaType& type) = 0;
  // Required: consumes one sample. A failure ends the stream.
  virtual HRESULT RenderSample(MediaSample& sample) = 0;
  // Optional: end of the stream, before the graph is told. Default: nothing.
  virtual HRESULT EndOfStream();
  // Optional: how long before its start time a sample is taken while
  // running (a sound output fills its device's buffer ahead). Default: 0.
  virtual std::int64_t PacingLead() const { return 0; }

 private:
  void Wake();
  const bool holdWhenPaused_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool prerolled_ = false;  // the sample of this pause has been taken
  bool ended_ = false;
  bool reported_ = false;
};

}  // namespace tavrin::media
