#pragma once
// A stage of the pipeline: named pins in a fixed order, a state (stopped,
// paused, running) and the hooks its pins call. A stage derives from this
// (or from TransformFilter, TransInPlaceFilter, RendererBase) and overrides
// the hooks it needs; each hook says what its default does.
//
// Threads: state changes and connections happen on the thread that drives
// the graph; samples, end of stream and flushes arrive on the streaming
// thread.
#include "media/HResult.h"
#include "media/Pin.h"

#include <QString>
#include <QStringView>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin::media {

class Graph;
class MediaSeeking;

enum class FilterState : std::uint8_t { Stopped, Paused, Running };

// Why a stage failed. `text` is for the person running the pipeline: what
// failed on which file, in the system's or the file reader's own words ("No
// space left on device"). `detail` says which stage did what, for a report.
struct StageFailure {
  QString text;
  QString detail;
  explicit operator bool() const { return !text.isEmpty(); }
  // The text, with the detail in brackets after it.
  QString Report() const { return detail.isEmpty() ? text : QStringLiteral("%1 [%2]").arg(text, detail); }
};

class Filter {
 public:
  Filter();
  virtual ~Filter();
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  // The name it was added to the graph under; empty outside a graph.
  const QString& Name() const { return name_; }
  Graph* GetGraph() const { return graph_; }

  // Pins in the stage's documented order.
  int PinCount() const { return int(pins_.size()); }
  Pin* GetPin(int index) const;
  Pin* FindPin(QStringView name) const;
  // The n-th input or output pin, counting that direction only.
  InputPin* Input(int n = 0) const;
  OutputPin* Output(int n = 0) const;

  FilterState State() const { return state_.load(); }
  // Leaving the stopped state commits the output pools. A failure keeps the
  // filter stopped.
  virtual HRESULT Pause();
  // `start` is the reference-clock time at which stream time 0 plays.
  virtual HRESULT Run(std::int64_t start);
  virtual HRESULT Stop();

  // The identity a filter answers with (its class identifier), and whether
  // it answers for an interface of the program's own that carries no
  // operations. Defaults: none.
  virtual Guid ClassId() const { return GUID_NULL; }
  virtual bool HasInterface(const Guid&) const { return false; }

  // The first failure the stage reported since it last left the stopped
  // state, or since then in connecting (a refused file); empty when none.
  StageFailure Failure() const;

  // A stage at the end of a stream: the graph reports completion when every
  // connected renderer has seen the end of its stream.
  virtual bool IsRenderer() const { return false; }
  // The position control of the graph the filter is in (null outside one).
  MediaSeeking* Seeking() const;

  // Hooks called by the pins.
  // Whether `type` is acceptable on `pin`: S_OK, or a refusal code. Default:
  // VFW_E_TYPE_NOT_ACCEPTED.
  virtual HRESULT CheckPinType(Pin& pin, const MediaType& type);
  // The types `pin` proposes: S_OK at each position, VFW_S_NO_MORE_ITEMS past
  // the last. Default: none.
  virtual HRESULT GetPinType(Pin& pin, int position, MediaType* type);
  // Sizes the pool of a connection of output `pin`; `downstream` is what the
  // receiver asked for. Default: at least one buffer of the connection
  // type's sample size and of what the receiver asked; E_FAIL when the pool
  // grants less.
  virtual HRESULT DecidePinBuffers(OutputPin& pin, SampleAllocator& allocator, const AllocatorProperties& downstream);
  // What an input pin asks of the upstream pool. Default: nothing.
  virtual AllocatorProperties PinAllocatorRequirements(InputPin& pin);
  // The pool an input pin offers upstream. Default: null, the pin's own.
  virtual std::shared_ptr<SampleAllocator> PinAllocator(InputPin& pin);
  // A pool output `pin` hands on downstream in place of the receiver's, so
  // that samples pass through the filter without a copy. Default: null.
  virtual std::shared_ptr<SampleAllocator> PinPassedAllocator(OutputPin& pin);
  // Both ends agreed; a failure undoes the connection. Default: S_OK.
  virtual HRESULT CompletePinConnect(Pin& pin, Pin& peer);
  // The connection of `pin` is gone. Default: nothing.
  virtual void BreakPinConnect(Pin& pin);
  // A sample on input `pin`. Default: E_UNEXPECTED.
  virtual HRESULT ReceiveSample(InputPin& pin, MediaSample& sample);
  // End of stream on input `pin`. Default: passed to every output.
  virtual HRESULT PinEndOfStream(InputPin& pin);
  // Flush on input `pin`. Default: passed to every output.
  virtual void PinBeginFlush(InputPin& pin);
  virtual void PinEndFlush(InputPin& pin);
  // A byte stream into what the filter writes. Default: none.
  virtual ByteStream* PinByteStream(InputPin& pin);

 protected:
  InputPin* AddInputPin(const QString& name, int index = -1);
  OutputPin* AddOutputPin(const QString& name, int index = -1);
  // Disconnects the pin and removes it.
  void RemovePin(Pin* pin);
  // Reports an event to the graph (ignored outside a graph).
  void NotifyEvent(long code, long param1 = 0, long param2 = 0);
  // Keeps `failure` unless one is kept already (the first is the cause, what
  // follows its consequences) and hands it to the graph.
  void ReportFailure(StageFailure failure);
  // The same, then ends the run with EC_ERRORABORT and `hr`.
  void AbortWithFailure(HRESULT hr, StageFailure failure);
  std::int64_t StartTime() const { return start_; }
  // Guards state changes against the streaming thread's use of the state.
  std::recursive_mutex& FilterLock() { return filterLock_; }

 private:
  friend class Graph;
  Graph* graph_ = nullptr;
  QString name_;
  std::vector<std::unique_ptr<Pin>> pins_;
  std::atomic<FilterState> state_{FilterState::Stopped};
  std::atomic<std::int64_t> start_{0};
  std::recursive_mutex filterLock_;
  mutable std::mutex failureLock_;
  StageFailure failure_;
};

}  // namespace tavrin::media
