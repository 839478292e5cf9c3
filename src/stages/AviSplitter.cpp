/*
 * Reads an AVI file opened from the AsyncFileSource upstream and sends each stream out of its own
 * output pin. Connecting the input opens the file, marks which video streams hold DV frames and
 * adds one pin per stream, each offering only the type StreamType builds. A thread started on
 * Pause walks every connected stream's index together, taking the sample lowest in the file next.
 * Each sample is borrowed from the mapped file or read into the buffer. Seeking keeps span_ in its
 * own time format and restarts the thread when the start moves; position_ is shared with the
 * thread in media time.
 */
#include "stages/AviSplitter.h"

#include "avi/AviDvStream.h"
#include "base/IoError.h"
#include "stages/AsyncFileSource.h"

#include <algorithm>
#include <limits>

namespace tavrin::media {
namespace {

// Uncompressed frames are named by bit depth: 32 gives RGB32, 16 gives RGB555, and any other depth
// gives RGB24.
Guid VideoSubtype(const avi::BitmapInfoHeader& bmi) {
  if (bmi.compression != 0) return FourCCGuid(bmi.compression);
  return bmi.bitCount == 32 ? MEDIASUBTYPE_RGB32 : bmi.bitCount == 16 ? MEDIASUBTYPE_RGB555 : MEDIASUBTYPE_RGB24;
}

}  // namespace

AviSplitter::AviSplitter() { AddInputPin(QStringLiteral("input pin")); }

AviSplitter::~AviSplitter() { EndThread(); }

MediaType AviSplitter::StreamType(const AviReader& reader, int stream, bool dv) {
  const AviStreamInfo& info = reader.Streams()[std::size_t(stream)];
  const avi::AviStreamHeader& h = info.header;
  if (info.Type() == avi::kVids && info.bitmapInfo) {
    VideoInfoHeader v;
    v.bmi = *info.bitmapInfo;
    // A zero rate leaves the default; scale 1 over rate 25 gives 10000000 / 25 = 400000 per frame.
    if (h.rate != 0) v.avgTimePerFrame = std::int64_t(h.scale) * 10000000 / h.rate;
    // The rectangles use the absolute height, since a negative height marks a top-down bitmap.
    v.source = v.target = {0, 0, v.bmi.width, v.bmi.height < 0 ? -v.bmi.height : v.bmi.height};
    // Bytes past the bitmap header are passed on as extra format data; the min turns a short
    // format into an empty span.
    const std::span<const std::uint8_t> extra =
        std::span(info.format).subspan(std::min(info.format.size(), avi::BitmapInfoHeader::kSize));
    // DV stays DV downstream whatever FourCC the file's muxer wrote ("DVSD",
    // "CDVC"...): the stages that take DV accept subtype dvsd only.
    Guid subtype = dv ? MEDIASUBTYPE_dvsd : VideoSubtype(v.bmi);
    // A header that says "dvsd" over frames that are no DV does not make
    // them DV: no stage that takes DV may be offered them.
    if (!dv && subtype == MEDIASUBTYPE_dvsd) subtype = GUID_NULL;
    MediaType t = VideoInfoType(subtype, v, extra);
    // Only compressed video that is not DV is marked as temporally compressed.
    t.temporalCompression = !dv && v.bmi.compression != 0 && v.bmi.compression != avi::kDvsd;
    return t;
  }
  // Audio needs at least 16 bytes of format to be read as a wave format.
  if (info.Type() == avi::kAuds && info.format.size() >= 16) return WaveAudioType(info.format);
  if (info.Type() == avi::kIavs) {
    MediaType t;
    t.majorType = MEDIATYPE_Interleaved;
    t.subtype = MEDIASUBTYPE_dvsd;
    t.formatType = FORMAT_DvInfo;
    t.format = info.format;
    // DVINFO bytes the file lacks are filled with 0xFF, so those fields read as all ones.
    if (t.format.size() < avi::DvInfo::kSize) t.format.resize(avi::DvInfo::kSize, 0xFF);
    // The frame size tells the system; an empty or odd first sample leaves it open.
    if (const auto samples = reader.Samples(stream); !samples.empty() && DvSystemForFrameSize(samples[0].size)) {
      t.fixedSizeSamples = true;
      t.sampleSize = samples[0].size;
    }
    return t;
  }
  // Any other stream keeps its type and handler as FourCC GUIDs and its raw format, with no format
  // type.
  MediaType t;
  t.majorType = FourCCGuid(info.Type());
  t.subtype = FourCCGuid(h.handler);
  t.formatType = FORMAT_None;
  t.format = info.format;
  return t;
}

bool AviSplitter::ReadFirstSample(const Pin& pin, std::vector<std::uint8_t>* bytes) const {
  const int stream = StreamOfPin(pin);
  // Returns false for a pin with no stream, an empty stream, a read error or an I/O exception; the
  // buffer is sized by the index and trimmed to what was read.
  if (stream < 0 || reader_->SampleCount(stream) == 0) return false;
  bytes->resize(reader_->Samples(stream)[0].size);
  try {
    const AviSampleRead read = reader_->ReadSample(stream, 0, *bytes);
    if (read.error) return false;
    bytes->resize(std::size_t(read.size));
    return true;
  } catch (const IoError&) {
    return false;
  }
}

int AviSplitter::StreamOfPin(const Pin& pin) const {
  for (const Output& o : outputs_)
    if (o.pin == &pin) return o.stream;
  return -1;
}

HRESULT AviSplitter::CheckPinType(Pin& pin, const MediaType& type) {
  if (pin.Direction() == PinDirection::Input)
    return type.majorType == MEDIATYPE_Stream && type.subtype == MEDIASUBTYPE_Avi ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  const int stream = StreamOfPin(pin);
  if (stream < 0) return E_UNEXPECTED;
  // Only the exact type StreamType builds for this stream is accepted.
  return type == StreamType(*reader_, stream, dvStreams_[std::size_t(stream)]) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AviSplitter::GetPinType(Pin& pin, int position, MediaType* type) {
  const int stream = StreamOfPin(pin);
  if (stream < 0 || position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = StreamType(*reader_, stream, dvStreams_[std::size_t(stream)]);
  return S_OK;
}

HRESULT AviSplitter::DecidePinBuffers(OutputPin& pin, SampleAllocator& allocator, const AllocatorProperties& downstream) {
  AllocatorProperties request = downstream;
  // Asks for at least two buffers, alignment 1, and a size that holds the stream's largest sample,
  // capped at 1 GiB and never below 1 byte. A 120000-byte largest sample over a request of 65536
  // asks for 120000.
  request.buffers = std::max(request.buffers, 2);
  request.align = std::max(request.align, 1);
  request.bufferSize = std::max<std::int32_t>(
      {request.bufferSize, std::int32_t(std::min<std::uint32_t>(reader_->MaxSampleSize(StreamOfPin(pin)), 1u << 30)), 1});
  AllocatorProperties actual;
  const HRESULT hr = allocator.SetProperties(request, &actual);
  if (Failed(hr)) return hr;
  // An allocator that grants less than asked is refused.
  return actual.bufferSize < request.bufferSize ? E_FAIL : S_OK;
}

HRESULT AviSplitter::CompletePinConnect(Pin& pin, Pin& peer) {
  if (pin.Direction() != PinDirection::Input) return S_OK;
  auto* source = dynamic_cast<AsyncFileSource*>(peer.Owner());
  if (!source) return VFW_E_TYPE_NOT_ACCEPTED;
  const auto refuse = [this](const QString& text, HRESULT hr) {
    ReportFailure({text, QStringLiteral("AVI splitter: opening the file")});
    return hr;
  };
  path_ = source->FileName();
  try {
    if (const AviReadError e = reader_->Open(source->FileName()))
      return refuse(QStringLiteral("%1: not an AVI file that can be read: %2").arg(source->FileName(), e.text),
                    VFW_E_INVALID_FILE_FORMAT);
    // Samples are then handed on in place, without a copy; where the system
    // will not map the file they are read as before.
    reader_->MapSource();
    // Only video needs its frames looked at: "iavs" is DV by its type.
    dvStreams_.clear();
    // One flag per stream, in stream order, so dvStreams_[s] matches stream s.
    for (const AviStreamInfo& info : reader_->Streams())
      dvStreams_.push_back(info.Type() == avi::kVids && FindDvStream(*reader_, info.number).isDv);
  } catch (const IoError& e) {
    return refuse(e.Text(), VFW_E_NOT_FOUND);
  }
  const int streams = int(reader_->Streams().size());
  // Pins are named by stream number: stream 3 becomes "Stream 03".
  for (int s = 0; s < streams; ++s)
    outputs_.push_back({AddOutputPin(QString::asprintf("Stream %02d", s), s), s});
  // A new file starts in media time, with the whole span and position zero.
  format_ = TimeFormat::MediaTime;
  span_ = Span{};
  position_ = 0;
  return S_OK;
}

void AviSplitter::BreakPinConnect(Pin& pin) {
  if (pin.Direction() != PinDirection::Input) return;
  std::vector<Output> gone;
  // Taking the list over first leaves outputs_ empty while the pins are removed; the fresh reader
  // stays closed until the next connection.
  gone.swap(outputs_);
  for (const Output& o : gone) RemovePin(o.pin);
  dvStreams_.clear();
  reader_ = std::make_unique<AviReader>();
}

HRESULT AviSplitter::Pause() {
  std::lock_guard lock(FilterLock());
  // Only the move from stopped starts the thread, and only when the base pause succeeded.
  const bool starting = State() == FilterState::Stopped;
  const HRESULT hr = Filter::Pause();
  if (Succeeded(hr) && starting) StartThread();
  return hr;
}

HRESULT AviSplitter::Stop() {
  std::lock_guard lock(FilterLock());
  // The thread ends before the state changes, under the filter lock.
  EndThread();
  return Filter::Stop();
}

void AviSplitter::StartThread() {
  if (outputs_.empty()) return;
  abort_ = false;
  position_ = ToFormat(span_.start, span_.format, TimeFormat::MediaTime);
  // The thread gets a copy of span_, so later changes to span_ do not reach a running stream.
  thread_ = std::thread([this, span = span_] { Stream(span); });
}

void AviSplitter::EndThread() {
  if (!thread_.joinable()) return;
  // Set before the flush, so the thread sees it once a blocked delivery returns.
  abort_ = true;
  // Wakes stages down the stream that hold the thread (a paused renderer).
  for (const Output& o : outputs_) o.pin->DeliverBeginFlush();
  thread_.join();
  // Ending the flush after the join lets the stages downstream take samples again.
  for (const Output& o : outputs_) o.pin->DeliverEndFlush();
}

void AviSplitter::Stream(Span span) {
  struct Cursor {
    OutputPin* pin;
    int stream;
    std::int64_t next;
    std::int64_t end;
    bool first = true;
  };
  const int video = reader_->VideoStream();
  // Frame spans apply only with a video stream; without one, the numbers are read as media time.
  const bool byFrame = span.format == TimeFormat::Frame && video >= 0;
  const std::int64_t frames = video >= 0 ? reader_->SampleCount(video) : 0;
  const std::int64_t startTime = byFrame ? ToFormat(span.start, TimeFormat::Frame, TimeFormat::MediaTime) : span.start;
  // A negative stop means the end, held as the largest time.
  const std::int64_t stopTime = span.stop < 0 ? std::numeric_limits<std::int64_t>::max()
                                : byFrame    ? ToFormat(span.stop, TimeFormat::Frame, TimeFormat::MediaTime)
                                             : span.stop;
  std::vector<Cursor> cursors;
  for (const Output& o : outputs_) {
    if (!o.pin->IsConnected()) continue;
    const std::int64_t count = reader_->SampleCount(o.stream);
    Cursor c{o.pin, o.stream, 0, count};
    if (byFrame && o.stream == video) {
      // The video cursor counts frames: start 10 and stop 20 in a 15-frame file give next 10 and
      // end 15.
      c.next = std::clamp<std::int64_t>(span.start, 0, frames);
      c.end = span.stop < 0 ? frames : std::clamp<std::int64_t>(span.stop, c.next, frames);
    } else {
      // Other streams start at the sample for that frame or time.
      c.next = byFrame ? reader_->SampleAtFrame(o.stream, span.start) : reader_->SampleAtTime(o.stream, startTime);
      if (stopTime != std::numeric_limits<std::int64_t>::max()) {
        std::int64_t e = reader_->SampleAtTime(o.stream, stopTime);
        // The sample at the stop time is included when it starts before the stop, so a sample that
        // straddles the stop goes out whole. The max keeps end from falling below next.
        if (e < count && reader_->SampleTime(o.stream, e).start < stopTime) ++e;
        c.end = std::max(c.next, e);
      }
    }
    cursors.push_back(c);
  }

  HRESULT failure = S_OK;
  StageFailure why;
  const QString& path = path_;
  // Each pass takes the cursor whose next sample lies lowest in the file, so the file is read
  // forward.
  while (!abort_) {
    Cursor* pick = nullptr;
    std::int64_t offset = std::numeric_limits<std::int64_t>::max();
    for (Cursor& c : cursors) {
      if (c.next >= c.end) continue;
      const std::int64_t at = reader_->Samples(c.stream)[std::size_t(c.next)].offset;
      if (at < offset) {
        offset = at;
        pick = &c;
      }
    }
    if (!pick) break;
    SampleRef sample;
    HRESULT hr = pick->pin->GetDeliveryBuffer(&sample);
    if (Failed(hr)) {
      // Failures while aborting come from the flush and are not kept.
      if (!abort_) failure = hr;
      break;
    }
    const AviIndexEntry& entry = reader_->Samples(pick->stream)[std::size_t(pick->next)];
    try {
      const std::span<const std::uint8_t> view = reader_->ViewSample(pick->stream, pick->next);
      // The mapped view is borrowed only when it fits the buffer; otherwise the sample is read
      // into the buffer.
      if (view.data() && view.size() <= std::size_t(sample->GetSize())) {
        sample->Borrow(view);
      } else {
        const AviSampleRead read =
            reader_->ReadSample(pick->stream, pick->next, {sample->GetPointer(), std::size_t(sample->GetSize())});
        if (read.error) {
          failure = VFW_E_INVALID_FILE_FORMAT;
          why = {QStringLiteral("%1: %2").arg(path, read.error.text), QStringLiteral("AVI splitter: reading a sample")};
          break;
        }
        sample->SetActualDataLength(std::int32_t(read.size));
      }
    } catch (const IoError& e) {
      failure = E_FAIL;
      why = {e.Text(), QStringLiteral("AVI splitter: reading a sample")};
      break;
    }
    const AviSampleTime t = reader_->SampleTime(pick->stream, pick->next);
    // Times are relative to the span's start, so after a seek the sample found for the seek time
    // starts near zero.
    const std::int64_t start = t.start - startTime, stop = t.stop - startTime;
    sample->SetTime(&start, &stop);
    sample->SetMediaTime(&t.mediaStart, &t.mediaStop);
    sample->SetSyncPoint(entry.key);
    sample->SetDiscontinuity(pick->first);
    pick->first = false;
    ++pick->next;
    // The position follows the video stream, or any stream when there is no video.
    if (pick->stream == video || video < 0) position_ = t.start;
    hr = pick->pin->Deliver(*sample);
    // A source cut short while it was read fails the run, even when the delivery succeeded.
    if (reader_->SourceCut()) {
      failure = E_FAIL;
      why = {QStringLiteral("%1: the file was cut short by another program while it was read").arg(path),
             QStringLiteral("AVI splitter: reading a sample")};
      break;
    }
    if (hr == S_FALSE) pick->end = pick->next;  // that stage wants no more
    if (Failed(hr)) {
      if (!abort_) failure = hr;
      break;
    }
  }
  // An aborted run returns with no failure reported and no end of stream.
  if (abort_) return;
  if (Failed(failure)) {
    // A stage down the stream that refused a sample has said why, and the
    // first failure is the one kept; this says it when none did.
    if (!why)
      why = {QStringLiteral("%1: a stage could not take the stream (error 0x%2)")
                 .arg(path)
                 .arg(quint32(failure), 8, 16, QLatin1Char('0')),
             QStringLiteral("AVI splitter: delivering a sample")};
    AbortWithFailure(failure, why);
  }
  // The position ends at the stop, or at the duration when the span runs to the end.
  position_ = span.stop < 0 ? DurationIn(TimeFormat::MediaTime) : stopTime;
  // Each connected stream's pin gets end of stream, after a failure too.
  for (const Cursor& c : cursors) c.pin->DeliverEndOfStream();
}

// In frames this is the video sample count, zero with no video. In time it is the video stream's
// duration, or the longest stream's when there is no video.
std::int64_t AviSplitter::DurationIn(TimeFormat format) const {
  const int video = reader_->VideoStream();
  if (format == TimeFormat::Frame) return video >= 0 ? reader_->SampleCount(video) : 0;
  if (video >= 0) return reader_->StreamDuration(video);
  std::int64_t longest = 0;
  for (int s = 0; s < int(reader_->Streams().size()); ++s) longest = std::max(longest, reader_->StreamDuration(s));
  return longest;
}

std::int64_t AviSplitter::ToFormat(std::int64_t value, TimeFormat from, TimeFormat to) const {
  // None counts as media time on both sides. Equal formats, negative values and files with no
  // video pass through unchanged.
  if (from == TimeFormat::None) from = TimeFormat::MediaTime;
  if (to == TimeFormat::None) to = TimeFormat::MediaTime;
  if (from == to || value < 0) return value;
  const int video = reader_->VideoStream();
  if (video < 0) return value;
  const std::int64_t frames = reader_->SampleCount(video);
  // Frame to time gives the frame's start, or the video duration at or past the last frame: frame
  // 50 at 25 fps gives 20000000.
  if (from == TimeFormat::Frame)
    return value >= frames ? reader_->StreamDuration(video) : reader_->SampleTime(video, value).start;
  // Time to frame gives the frame at that time, capped at the frame count.
  return std::min(reader_->SampleAtTime(video, value), frames);
}

HRESULT AviSplitter::IsFormatSupported(TimeFormat format) {
  if (format == TimeFormat::Frame) return reader_->VideoStream() >= 0 ? S_OK : S_FALSE;
  return S_OK;
}

HRESULT AviSplitter::SetTimeFormat(TimeFormat format) {
  if (IsFormatSupported(format) != S_OK) return E_INVALIDARG;
  if (State() == FilterState::Running) return VFW_E_WRONG_STATE;
  format_ = format == TimeFormat::None ? TimeFormat::MediaTime : format;
  return S_OK;
}

TimeFormat AviSplitter::GetTimeFormat() { return format_; }

HRESULT AviSplitter::GetDuration(std::int64_t* duration) {
  if (!duration) return E_POINTER;
  if (!reader_->IsOpen()) return VFW_E_NOT_CONNECTED;
  *duration = DurationIn(format_);
  return S_OK;
}

HRESULT AviSplitter::GetCurrentPosition(std::int64_t* position) {
  if (!position) return E_POINTER;
  if (!reader_->IsOpen()) return VFW_E_NOT_CONNECTED;
  *position = ToFormat(position_.load(), TimeFormat::MediaTime, format_);
  return S_OK;
}

HRESULT AviSplitter::GetStopPosition(std::int64_t* position) {
  if (!position) return E_POINTER;
  if (!reader_->IsOpen()) return VFW_E_NOT_CONNECTED;
  *position = span_.stop < 0 ? DurationIn(format_) : ToFormat(span_.stop, span_.format, format_);
  return S_OK;
}

HRESULT AviSplitter::GetPositions(std::int64_t* current, std::int64_t* stop) {
  HRESULT hr = current ? GetCurrentPosition(current) : S_OK;
  if (Succeeded(hr) && stop) hr = GetStopPosition(stop);
  return hr;
}

HRESULT AviSplitter::SetPositions(std::int64_t* current, std::uint32_t currentFlags, std::int64_t* stop,
                                  std::uint32_t stopFlags) {
  if (!reader_->IsOpen()) return VFW_E_NOT_CONNECTED;
  std::lock_guard lock(FilterLock());
  std::int64_t now = 0;
  GetCurrentPosition(&now);
  // The next span starts as the current one converted to the current format, since the new values
  // come in that format.
  Span next{format_, ToFormat(span_.start, span_.format, format_),
            span_.stop < 0 ? -1 : ToFormat(span_.stop, span_.format, format_)};
  const std::uint32_t how = currentFlags & AM_SEEKING_PositioningBitsMask;
  const bool moves = current && how != AM_SEEKING_NoPositioning;
  // A moved start is absolute, or relative to the current position, and never below 0.
  if (moves) next.start = std::max<std::int64_t>(0, how == AM_SEEKING_RelativePositioning ? now + *current : *current);
  const std::uint32_t stopHow = stopFlags & AM_SEEKING_PositioningBitsMask;
  if (stop && stopHow != AM_SEEKING_NoPositioning) {
    // A relative stop adds to the old stop, an incremental one to the new start and an absolute
    // one to 0, and all are clamped to 0..duration. With no stop set in a 100-frame file, a
    // relative -10 gives 90.
    const std::int64_t base = stopHow == AM_SEEKING_RelativePositioning ? (span_.stop < 0 ? DurationIn(format_) : ToFormat(span_.stop, span_.format, format_))
                              : stopHow == AM_SEEKING_IncrementalPositioning ? next.start
                                                                             : 0;
    next.stop = std::clamp<std::int64_t>(base + *stop, 0, DurationIn(format_));
  }
  const bool streaming = thread_.joinable();
  // Only a moved start restarts the stream. A stop-only change takes effect when the thread next
  // starts, since the running thread holds its own copy.
  if (moves && streaming) EndThread();
  span_ = next;
  if (moves) {
    position_ = ToFormat(span_.start, span_.format, TimeFormat::MediaTime);
    if (streaming && State() != FilterState::Stopped) StartThread();
  }
  return S_OK;
}

}  // namespace tavrin::media
