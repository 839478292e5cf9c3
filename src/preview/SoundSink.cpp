/*
 * Renderer that copies each PCM sample, hands it to the tap and writes it into the shared
 * SoundRing with the clock time it is due. Run, Stop and flushes keep the ring's due times and
 * contents in step with the pipeline.
 */
#include "preview/SoundSink.h"

#include "media/MediaSample.h"
#include "media/Pin.h"
#include "preview/SoundRing.h"

namespace tavrin::preview {

using namespace tavrin::media;

SoundSink::SoundSink(std::shared_ptr<SoundRing> ring, bool holdWhenPaused)
    : RendererBase(QStringLiteral("Audio Input pin"), holdWhenPaused), ring_(std::move(ring)) {}

HRESULT SoundSink::CheckMediaType(const MediaType& type) {
  if (type.majorType != MEDIATYPE_Audio || type.subtype != MEDIASUBTYPE_PCM) return VFW_E_TYPE_NOT_ACCEPTED;
  const auto wave = type.WaveFormat();
  return wave && wave->bitsPerSample == 16 && wave->channels > 0 && wave->samplesPerSec > 0 ? S_OK
                                                                                            : VFW_E_TYPE_NOT_ACCEPTED;
}

avi::WaveFormatEx SoundSink::Format() const {
  const auto wave = Input()->ConnectionType().WaveFormat();
  // Without a connection, a default WaveFormatEx.
  return wave ? *wave : avi::WaveFormatEx{};
}

HRESULT SoundSink::RenderSample(MediaSample& sample) {
  const QByteArray pcm(reinterpret_cast<const char*>(sample.GetPointer()), sample.GetActualDataLength());
  if (tap_) tap_(pcm, Format());
  std::int64_t start = 0, stop = 0;
  // An untimed sample is due at the start time itself.
  const std::int64_t due = Succeeded(sample.GetTime(&start, &stop)) ? StartTime() + start : StartTime();
  // The write waits for room only while running and not flushing; bytes it drops are lost, and the
  // sample still reports S_OK.
  ring_->Write(pcm.constData(), pcm.size(), due,
               [this] { return State() == FilterState::Running && !Input()->IsFlushing(); });
  return S_OK;
}

HRESULT SoundSink::Run(std::int64_t start) {
  // Sound queued before (taken while paused, or before a pause) keeps its
  // place in the stream: it is due by the new start time.
  ring_->ShiftDue(start - StartTime());
  return RendererBase::Run(start);
}

HRESULT SoundSink::Stop() {
  // Clearing also releases a Write waiting for room on the streaming thread, so the stop is not
  // held up by a full ring.
  ring_->Clear();
  return RendererBase::Stop();
}

void SoundSink::PinBeginFlush(InputPin& pin) {
  ring_->Clear();
  RendererBase::PinBeginFlush(pin);
}

}  // namespace tavrin::preview
