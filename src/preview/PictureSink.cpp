#include "preview/PictureSink.h"

#include "media/Graph.h"
#include "media/MediaSample.h"
#include "media/Pin.h"

#include <chrono>
#include <cstring>

namespace tavrin::preview {

using namespace tavrin::media;

PictureSink::PictureSink() : RendererBase(QStringLiteral("Input"), true) {}

HRESULT PictureSink::CheckMediaType(const MediaType& type) {
  if (type.majorType != MEDIATYPE_Video || type.subtype != MEDIASUBTYPE_RGB24 || type.formatType != FORMAT_VideoInfo)
    return VFW_E_TYPE_NOT_ACCEPTED;
  const auto info = type.VideoInfo();
  return info && info->bmi.width > 0 && info->bmi.height != 0 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT PictureSink::RenderSample(MediaSample& sample) {
  const auto info = Input()->ConnectionType().VideoInfo();
  if (!info) return E_FAIL;
  const int w = info->bmi.width;
  const bool topDown = info->bmi.height < 0;
  const int h = topDown ? -info->bmi.height : info->bmi.height;
  const std::ptrdiff_t stride = (std::ptrdiff_t(w) * 3 + 3) & ~std::ptrdiff_t(3);
  if (sample.GetActualDataLength() < stride * h) return S_OK;  // a short picture is not shown
  ShownPicture picture;
  // DirectShow's RGB24 is blue, green, red in memory.
  picture.image = QImage(w, h, QImage::Format_BGR888);
  for (int r = 0; r < h; ++r)
    std::memcpy(picture.image.scanLine(r), sample.GetPointer() + (topDown ? r : h - 1 - r) * stride, std::size_t(w) * 3);
  std::int64_t mediaStart = 0, mediaStop = 0, start = 0, stop = 0;
  if (sample.GetMediaTime(&mediaStart, &mediaStop) == S_OK) picture.mediaTime = mediaStart;
  const bool timed = Succeeded(sample.GetTime(&start, &stop));
  if (timed) picture.startTime = start;
  if (OnArrive) OnArrive(picture);

  const ReferenceClock* clock = GetGraph() ? GetGraph()->SyncSource() : nullptr;
  {
    std::unique_lock lock(lock_);
    // Playing, or paused with pictures still to show: the picture waits its
    // turn. Otherwise (a paused pipeline's first picture) it shows at once.
    if (clock && timed && (State() == FilterState::Running || !queue_.empty())) {
      queue_.push_back({StartTime() + start, std::move(picture)});
      return S_OK;
    }
  }
  Present(std::move(picture));
  return S_OK;
}

void PictureSink::Present(ShownPicture picture) {
  if (OnPresent) OnPresent(picture);
  {
    std::lock_guard lock(lock_);
    last_ = std::move(picture);
    ++shown_;
  }
  changed_.notify_all();
}

bool PictureSink::PresentDue() {
  const ReferenceClock* clock = GetGraph() ? GetGraph()->SyncSource() : nullptr;
  if (!clock || State() != FilterState::Running) return false;
  const std::int64_t now = clock->Now();
  std::optional<ShownPicture> due;
  {
    std::lock_guard lock(lock_);
    // Pictures whose time passed while the window was busy are skipped: the
    // latest that is due is shown.
    while (!queue_.empty() && queue_.front().due <= now) {
      due = std::move(queue_.front().picture);
      queue_.pop_front();
    }
  }
  if (due) Present(std::move(*due));
  changed_.notify_all();
  return due.has_value();
}

void PictureSink::Drop() {
  {
    std::lock_guard lock(lock_);
    queue_.clear();
  }
  changed_.notify_all();
}

HRESULT PictureSink::EndOfStream() {
  // The end is told once the queued pictures were shown (or dropped by a
  // stop or a seek).
  std::unique_lock lock(lock_);
  while (!queue_.empty() && State() != FilterState::Stopped && !Input()->IsFlushing())
    changed_.wait_for(lock, std::chrono::milliseconds(20));
  return S_OK;
}

HRESULT PictureSink::Stop() {
  Drop();
  return RendererBase::Stop();
}

void PictureSink::PinBeginFlush(InputPin& pin) {
  Drop();
  RendererBase::PinBeginFlush(pin);
}

std::int64_t PictureSink::Shown() const {
  std::lock_guard lock(lock_);
  return shown_;
}

bool PictureSink::WaitShown(std::int64_t count, int timeoutMs) const {
  std::unique_lock lock(lock_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return shown_ > count; });
}

ShownPicture PictureSink::Last() const {
  std::lock_guard lock(lock_);
  return last_;
}

}  // namespace tavrin::preview
