#pragma once
// The end of the preview's sound chain: 16-bit PCM taken ahead of its time
// by the sound device's lead and queued for the device. The tap sees every
// sample as it goes to the device (or would, without one).
#include "avi/AviStructs.h"
#include "media/RendererBase.h"

#include <QByteArray>
#include <atomic>
#include <functional>
#include <memory>

namespace tavrin::preview {

class SoundRing;

class SoundSink final : public media::RendererBase {
 public:
  // `holdWhenPaused`: whether a paused preview stops at this sink (when
  // nothing else holds the stream).
  SoundSink(std::shared_ptr<SoundRing> ring, bool holdWhenPaused);

  using Tap = std::function<void(const QByteArray& pcm, const avi::WaveFormatEx& format)>;
  // Set before the pipeline runs.
  void SetTap(Tap tap) { tap_ = std::move(tap); }
  // How far ahead of its time sound is queued: the device's buffer.
  void SetLead(std::int64_t lead) { lead_ = lead; }
  avi::WaveFormatEx Format() const;
  // The queue the sound goes to; only while stopped.
  void SetRing(std::shared_ptr<SoundRing> ring) { ring_ = std::move(ring); }

  media::HRESULT Run(std::int64_t start) override;
  media::HRESULT Stop() override;
  void PinBeginFlush(media::InputPin& pin) override;

 protected:
  media::HRESULT CheckMediaType(const media::MediaType& type) override;
  media::HRESULT RenderSample(media::MediaSample& sample) override;
  std::int64_t PacingLead() const override { return lead_.load(); }

 private:
  std::shared_ptr<SoundRing> ring_;
  Tap tap_;
  std::atomic<std::int64_t> lead_{0};
};

}  // namespace tavrin::preview
