#pragma once
// A pipeline: filters added under names, direct and rendered connections
// between their pins, run / pause / stop, the events of a run (completion,
// errors, quality change) and position control.
//
// Streaming: the source stage reads the file on its own streaming thread and
// pushes each sample synchronously through the chain; renderers pace the
// stream against the reference clock when there is one, otherwise it runs as
// fast as the stages go. State changes go to the stages downstream first when
// starting (so that each is ready before samples reach it) and upstream first
// when stopping (so that each has received everything before it ends).
#include "media/Filter.h"
#include "media/MediaSeeking.h"
#include "media/ReferenceClock.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace tavrin::media {

struct GraphEvent {
  long code = 0;
  long param1 = 0;
  long param2 = 0;
};

// A stage a rendered connection may insert between two pins that do not
// agree (a decoder, a colour or sound converter). The graph knows them only
// through this list, so the core stays free of codecs.
struct ConverterKind {
  const char* name;
  std::shared_ptr<Filter> (*make)();
};

class Graph final : public MediaSeeking {
 public:
  // `converters`, tried in order, are what rendered connections may insert;
  // with none, a rendered connection is a direct one. The list must outlive
  // the graph (a static table).
  explicit Graph(std::span<const ConverterKind> converters = {});
  ~Graph() override;
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  // Adds a filter under a name; a name already taken gets " 0001" and so on
  // appended. VFW_E_WRONG_STATE unless the graph is stopped, E_INVALIDARG for
  // a filter already in a graph.
  HRESULT AddFilter(std::shared_ptr<Filter> filter, const QString& name);
  // Disconnects every pin of the filter and takes it out.
  HRESULT RemoveFilter(Filter* filter);
  // Stops the graph and removes every filter.
  void Clear();
  Filter* FindFilterByName(QStringView name) const;
  std::vector<Filter*> Filters() const;
  bool Contains(const Filter* filter) const;

  // Direct connection: nothing is inserted.
  HRESULT ConnectDirect(OutputPin* out, InputPin* in, const MediaType* type = nullptr);
  // Rendered connection: directly when the two pins agree, else through the
  // converters of the graph's list it takes, which are added to the graph.
  HRESULT Connect(OutputPin* out, InputPin* in);
  // Renders a free output of `source` (the first of major type `major` when
  // given) into `sink`, through `intermediate` when given: the source output
  // into the intermediate's input, its output into the sink's free input.
  HRESULT RenderStream(const Guid* major, Filter* source, Filter* intermediate, Filter* sink);
  HRESULT RenderStream(const Guid* major, OutputPin* source, Filter* intermediate, Filter* sink);

  HRESULT Run();
  HRESULT Pause();
  HRESULT Stop();
  FilterState State() const { return state_; }

  // The clock renderers pace the stream by; null runs as fast as possible.
  // Only while stopped (VFW_E_NOT_STOPPED otherwise).
  HRESULT SetSyncSource(std::shared_ptr<ReferenceClock> clock);
  ReferenceClock* SyncSource() const { return clock_.get(); }

  // Events are queued, and handed to the callback (on the thread that
  // raised them) when one is set.
  void SetEventCallback(std::function<void(const GraphEvent&)> callback);
  // The oldest queued event, waiting up to `timeoutMs`; false on timeout.
  bool GetEvent(GraphEvent* event, int timeoutMs);
  // Waits until the run completes or aborts: S_OK with the event code, or
  // E_ABORT when `timeoutMs` passed first (a negative timeout waits forever).
  HRESULT WaitForCompletion(int timeoutMs, long* code);
  // The first failure a stage reported since the graph last left the stopped
  // state (while stopped, in the last run or in connecting); empty when none.
  StageFailure Failure() const;

  MediaSeeking* Seeking() { return this; }

  // MediaSeeking, handed to the source stage.
  HRESULT IsFormatSupported(TimeFormat format) override;
  HRESULT SetTimeFormat(TimeFormat format) override;
  TimeFormat GetTimeFormat() override;
  HRESULT GetDuration(std::int64_t* duration) override;
  HRESULT GetCurrentPosition(std::int64_t* position) override;
  HRESULT GetStopPosition(std::int64_t* position) override;
  HRESULT GetPositions(std::int64_t* current, std::int64_t* stop) override;
  HRESULT SetPositions(std::int64_t* current, std::uint32_t currentFlags, std::int64_t* stop,
                       std::uint32_t stopFlags) override;

  // Called by the stages.
  void NotifyEvent(long code, long param1, long param2);
  void RendererComplete(Filter* renderer);
  void RecordFailure(const StageFailure& failure);

 private:
  // Filters with every upstream filter before them.
  std::vector<Filter*> UpstreamFirst() const;
  MediaSeeking* SourceSeeking() const;
  void ResetCompletion();
  // Stops every filter, whatever state the graph believes it is in.
  HRESULT StopFilters();
  HRESULT RenderPin(OutputPin* out, InputPin* in, int depth);
  std::span<const ConverterKind> converters_;
  std::shared_ptr<ReferenceClock> clock_;

  std::vector<std::shared_ptr<Filter>> filters_;
  FilterState state_ = FilterState::Stopped;
  std::int64_t start_ = 0;      // clock time of stream time 0
  std::int64_t pausedAt_ = 0;   // stream time when paused from running

  mutable std::mutex eventMutex_;
  std::condition_variable eventSignal_;
  std::deque<GraphEvent> events_;
  std::function<void(const GraphEvent&)> callback_;
  std::optional<long> completion_;
  StageFailure failure_;
  std::set<Filter*> completed_;
};

}  // namespace tavrin::media
