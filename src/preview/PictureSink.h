#pragma once
// The end of the preview's picture chain: each bottom-up or top-down 24-bit
// RGB picture becomes a QImage with the file position it stands for.
//
// While playing, pictures are taken ahead of their time (by the lead) and
// queued, so that the one streaming thread, which also carries the sound,
// can run ahead of the pictures and keep the sound device fed; the owner
// presents the queued ones when they are due (PresentDue). A paused
// pipeline shows one picture at once and holds.
#include "filters/Tdv_sceneDetect.h"
#include "media/RendererBase.h"

#include <QImage>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace tavrin::preview {

struct ShownPicture {
  QImage image;
  std::int64_t mediaTime = -1;  // the frame number the splitter gave it; -1 when unknown
  std::int64_t startTime = 0;   // 100 ns from the start of the segment
  filters::TDVFrameInfo info;   // the detector's record of its frame
};

class PictureSink final : public media::RendererBase {
 public:
  PictureSink();

  // Called on the streaming thread as each picture arrives: fills in what
  // else is known of it (the detector's record).
  std::function<void(ShownPicture&)> OnArrive;
  // Called when a picture is shown: on the streaming thread for a paused
  // pipeline's picture, on PresentDue's thread for a playing one.
  std::function<void(const ShownPicture&)> OnPresent;

  // Shows the queued pictures that are due by the graph's clock (the
  // latest of them); false when none was.
  bool PresentDue();
  void SetLead(std::int64_t lead) { lead_ = lead; }

  std::int64_t Shown() const;
  // Waits until more than `count` pictures were shown, at most
  // `timeoutMs`; false when none came.
  bool WaitShown(std::int64_t count, int timeoutMs) const;
  ShownPicture Last() const;

  media::HRESULT Stop() override;
  void PinBeginFlush(media::InputPin& pin) override;

 protected:
  media::HRESULT CheckMediaType(const media::MediaType& type) override;
  media::HRESULT RenderSample(media::MediaSample& sample) override;
  media::HRESULT EndOfStream() override;
  std::int64_t PacingLead() const override { return lead_.load(); }

 private:
  struct Queued {
    std::int64_t due = 0;  // clock time
    ShownPicture picture;
  };
  void Present(ShownPicture picture);
  void Drop();

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::deque<Queued> queue_;
  std::int64_t shown_ = 0;
  ShownPicture last_;
  std::atomic<std::int64_t> lead_{0};
};

}  // namespace tavrin::preview
