#pragma once
// Filters of the pipeline tests, written against the frame-filter contract
// like the program's own filters: a DV in-place filter, an RGB copy filter,
// a sink whose pool grants less than asked, a source pushed by hand and a
// sink that records what reaches it.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dv/DvSystem.h"
#include "media/Graph.h"
#include "media/RendererBase.h"
#include "media/TransInPlaceFilter.h"
#include "media/TransformFilter.h"

namespace tavrin::media::test {

// Takes interleaved DV or DV video, like the date detector and the header
// rewriter. Flips byte 100 of every DV frame (other lengths pass untouched),
// drops the samples listed in `drop` with S_FALSE, and logs its calls.
class DvProbeFilter final : public TransInPlaceFilter {
 public:
  DvProbeFilter() : TransInPlaceFilter(true) {}

  std::set<int> drop;
  HRESULT startResult = S_OK;
  std::function<void(int)> onSample;  // on the streaming thread, before Transform returns

  std::vector<std::string> calls;
  std::vector<std::int32_t> lengths;
  std::vector<std::int64_t> mediaStarts;
  std::vector<bool> discontinuities;
  std::vector<const std::uint8_t*> buffers;  // where each sample's bytes were

  HRESULT CheckInputType(const MediaType& type) override {
    if (type.majorType == MEDIATYPE_Interleaved) return S_OK;
    if (type.majorType == MEDIATYPE_Video && type.subtype == MEDIASUBTYPE_dvsd) return S_OK;
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT StartStreaming() override {
    calls.push_back("StartStreaming");
    count_ = 0;
    lengths.clear();
    mediaStarts.clear();
    discontinuities.clear();
    buffers.clear();
    return startResult;
  }
  HRESULT StopStreaming() override {
    calls.push_back("StopStreaming");
    return S_OK;
  }
  HRESULT Stop() override {
    calls.push_back("Stop");
    return TransInPlaceFilter::Stop();
  }
  HRESULT Transform(MediaSample& sample) override {
    const int n = count_++;
    lengths.push_back(sample.GetActualDataLength());
    std::int64_t start = -1, stop = -1;
    sample.GetMediaTime(&start, &stop);
    mediaStarts.push_back(start);
    discontinuities.push_back(sample.IsDiscontinuity());
    buffers.push_back(sample.GetPointer());
    if (onSample) onSample(n);
    if (drop.count(n)) return S_FALSE;
    if (DvSystemForFrameSize(std::size_t(sample.GetActualDataLength()))) sample.GetPointer()[100] ^= 0xFF;
    return S_OK;
  }

 private:
  int count_ = 0;
};

// A copy filter on 24-bit RGB pictures, like the overlay: one output buffer
// of the input's picture size, E_FAIL when the pool grants less; it copies
// the picture and counts its calls.
class RgbCopyFilter final : public TransformFilter {
 public:
  std::atomic<int> transforms{0};
  HRESULT refusal = VFW_E_TYPE_NOT_ACCEPTED;

  HRESULT CheckInputType(const MediaType& type) override {
    return type.majorType == MEDIATYPE_Video && type.subtype == MEDIASUBTYPE_RGB24 && type.formatType == FORMAT_VideoInfo
               ? S_OK
               : refusal;
  }
  HRESULT CheckTransform(const MediaType& in, const MediaType& out) override {
    return CheckInputType(in) == S_OK && out == in ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT GetMediaType(int position, MediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    *type = Input()->ConnectionType();
    return S_OK;
  }
  HRESULT DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) override {
    request->buffers = 1;
    request->bufferSize = std::int32_t(Input()->ConnectionType().VideoInfo()->bmi.sizeImage);
    AllocatorProperties actual;
    const HRESULT hr = allocator.SetProperties(*request, &actual);
    if (Failed(hr)) return hr;
    return actual.bufferSize < request->bufferSize || actual.buffers < request->buffers ? E_FAIL : S_OK;
  }
  HRESULT Transform(MediaSample& in, MediaSample& out) override {
    ++transforms;
    std::copy_n(in.GetPointer(), in.GetActualDataLength(), out.GetPointer());
    out.SetActualDataLength(in.GetActualDataLength());
    return S_OK;
  }
};

// A pool that never grants more than `cap` bytes a buffer.
class CappedAllocator final : public SampleAllocator {
 public:
  explicit CappedAllocator(std::int32_t cap) : cap_(cap) {}
  HRESULT SetProperties(const AllocatorProperties& request, AllocatorProperties* actual) override {
    AllocatorProperties granted = request;
    granted.bufferSize = std::min(granted.bufferSize, cap_);
    return SampleAllocator::SetProperties(granted, actual);
  }

 private:
  std::int32_t cap_;
};

// Records every sample that reaches it (properties and bytes).
class RecordingSink final : public RendererBase {
 public:
  struct Seen {
    std::int32_t length = 0;
    HRESULT timeResult = 0;
    std::int64_t start = 0, stop = 0, mediaStart = 0, mediaStop = 0;
    bool sync = false, discontinuity = false, preroll = false, control = false;
    std::vector<std::uint8_t> bytes;
  };
  explicit RecordingSink(std::shared_ptr<SampleAllocator> pool = nullptr)
      : RendererBase(QStringLiteral("In"), false), pool_(std::move(pool)) {}

  // When set, only types it matches are taken.
  std::optional<MediaType> accept;

  std::vector<Seen> Samples() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 protected:
  HRESULT CheckMediaType(const MediaType& type) override {
    return !accept || accept->Matches(type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  std::shared_ptr<SampleAllocator> PinAllocator(InputPin&) override { return pool_; }
  HRESULT RenderSample(MediaSample& s) override {
    Seen seen;
    seen.length = s.GetActualDataLength();
    seen.timeResult = s.GetTime(&seen.start, &seen.stop);
    s.GetMediaTime(&seen.mediaStart, &seen.mediaStop);
    seen.sync = s.IsSyncPoint();
    seen.discontinuity = s.IsDiscontinuity();
    seen.preroll = s.IsPreroll();
    seen.control = s.IsStreamControl();
    seen.bytes.assign(s.GetPointer(), s.GetPointer() + s.GetActualDataLength());
    std::lock_guard lock(mutex_);
    seen_.push_back(seen);
    return S_OK;
  }

 private:
  std::shared_ptr<SampleAllocator> pool_;
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

// A source pushed by hand from the test's thread: one output ("Output")
// carrying `type`, with a pool of one buffer of `bufferSize` bytes.
class PushSource final : public Filter {
 public:
  PushSource(MediaType type, std::int32_t bufferSize) : type_(std::move(type)), bufferSize_(bufferSize) {
    AddOutputPin(QStringLiteral("Output"));
  }
  HRESULT CheckPinType(Pin&, const MediaType& type) override { return type == type_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }
  HRESULT GetPinType(Pin&, int position, MediaType* type) override {
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    *type = type_;
    return S_OK;
  }
  HRESULT DecidePinBuffers(OutputPin&, SampleAllocator& allocator, const AllocatorProperties&) override {
    AllocatorProperties actual;
    return allocator.SetProperties({1, bufferSize_, 1, 0}, &actual);
  }
  // Fills a buffer and delivers it; `prepare` sets its properties.
  HRESULT Push(const std::function<void(MediaSample&)>& prepare) {
    SampleRef s;
    const HRESULT hr = Output()->GetDeliveryBuffer(&s);
    if (Failed(hr)) return hr;
    s->SetActualDataLength(s->GetSize());
    prepare(*s);
    return Output()->Deliver(*s);
  }

 private:
  MediaType type_;
  std::int32_t bufferSize_;
};

// Adds source -> filter -> sink to `g` and connects them; false when a
// connection fails.
template <class Source, class Stage, class Sink>
bool AddChain(Graph& g, const std::shared_ptr<Source>& source, const std::shared_ptr<Stage>& filter,
              const std::shared_ptr<Sink>& sink) {
  g.AddFilter(source, QStringLiteral("source"));
  g.AddFilter(filter, QStringLiteral("filter"));
  g.AddFilter(sink, QStringLiteral("sink"));
  return g.ConnectDirect(source->Output(), filter->Input()) == S_OK &&
         g.ConnectDirect(filter->Output(), sink->Input()) == S_OK;
}

}  // namespace tavrin::media::test
