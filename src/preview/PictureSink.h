#pragma once
// The end of the preview's picture chain: each bottom-up or top-down 24-bit
// RGB picture becomes a QImage handed to a callback on the streaming thread,
// with the file position the picture stands for. Holds while paused, so a
// paused preview shows one picture.
#include "media/RendererBase.h"

#include <QImage>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tavrin::preview {

struct ShownPicture {
  QImage image;
  std::int64_t mediaTime = -1;  // the frame number the splitter gave it; -1 when unknown
  std::int64_t startTime = 0;   // 100 ns from the start of the segment
};

class PictureSink final : public media::RendererBase {
 public:
  PictureSink();

  // Called on the streaming thread for each picture, before it counts as
  // shown.
  std::function<void(const ShownPicture&)> OnPicture;

  std::int64_t Shown() const;
  // Waits until more than `count` pictures were shown, at most
  // `timeoutMs`; false when none came.
  bool WaitShown(std::int64_t count, int timeoutMs) const;
  ShownPicture Last() const;

 protected:
  media::HRESULT CheckMediaType(const media::MediaType& type) override;
  media::HRESULT RenderSample(media::MediaSample& sample) override;

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable shownChanged_;
  std::int64_t shown_ = 0;
  ShownPicture last_;
};

}  // namespace tavrin::preview
