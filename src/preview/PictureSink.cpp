#include "preview/PictureSink.h"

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
  if (Succeeded(sample.GetTime(&start, &stop))) picture.startTime = start;
  if (OnPicture) OnPicture(picture);
  {
    std::lock_guard lock(lock_);
    last_ = std::move(picture);
    ++shown_;
  }
  shownChanged_.notify_all();
  return S_OK;
}

std::int64_t PictureSink::Shown() const {
  std::lock_guard lock(lock_);
  return shown_;
}

bool PictureSink::WaitShown(std::int64_t count, int timeoutMs) const {
  std::unique_lock lock(lock_);
  return shownChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return shown_ > count; });
}

ShownPicture PictureSink::Last() const {
  std::lock_guard lock(lock_);
  return last_;
}

}  // namespace tavrin::preview
