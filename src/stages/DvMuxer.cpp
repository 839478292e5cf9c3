#include "stages/DvMuxer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tavrin::media {
namespace {

static_assert(std::endian::native == std::endian::little, "PCM samples are read as AVI files store them");

// Frames that may wait for late sound: beyond this the sound is taken as
// missing (about four seconds of PAL).
constexpr std::size_t kMaxQueuedFrames = 100;
// Output buffers: each waiting frame holds one, and one more goes down the
// stream.
constexpr std::int32_t kOutputBuffers = std::int32_t(kMaxQueuedFrames) + 2;

bool DvRate(std::uint32_t rate) { return std::find(kDvSampleRates.begin(), kDvSampleRates.end(), rate) != kDvSampleRates.end(); }

}  // namespace

DvMuxer::DvMuxer() {
  inputs_.push_back(AddInputPin(QStringLiteral("Video")));
  output_ = AddOutputPin(QStringLiteral("Output"));
  sound_[0].pcm.reserve(1 << 16);
  sound_[1].pcm.reserve(1 << 16);
}

int DvMuxer::InputIndex(const Pin& pin) const {
  for (std::size_t i = 0; i < inputs_.size(); ++i)
    if (inputs_[i] == &pin) return int(i);
  return -1;
}

HRESULT DvMuxer::CheckPinType(Pin& pin, const MediaType& type) {
  if (&pin == output_) {
    MediaType mine;
    return GetPinType(pin, 0, &mine) == S_OK && mine == type ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  const int index = InputIndex(pin);
  if (index == 0)
    return type.majorType == MEDIATYPE_Video && type.subtype == MEDIASUBTYPE_dvsd && DvSystemOfType(type)
               ? S_OK
               : VFW_E_TYPE_NOT_ACCEPTED;
  const std::optional<avi::WaveFormatEx> w = type.WaveFormat();
  if (type.majorType != MEDIATYPE_Audio || type.subtype != MEDIASUBTYPE_PCM || !w || w->bitsPerSample != 16 ||
      w->channels != 2 || !DvRate(w->samplesPerSec))
    return VFW_E_TYPE_NOT_ACCEPTED;
  if (index == 2) {
    // Four channels exist only as 12-bit sound at 32 kHz.
    const std::optional<avi::WaveFormatEx> first = inputs_[1]->ConnectionType().WaveFormat();
    if (!inputs_[1]->IsConnected() || !first || first->samplesPerSec != 32000 || w->samplesPerSec != 32000)
      return VFW_E_TYPE_NOT_ACCEPTED;
  }
  return S_OK;
}

HRESULT DvMuxer::GetPinType(Pin& pin, int position, MediaType* type) {
  if (&pin != output_ || position > 0 || !inputs_[0]->IsConnected()) return VFW_S_NO_MORE_ITEMS;
  const MediaType& video = inputs_[0]->ConnectionType();
  const DvSystem system = DvSystemOfType(video).value_or(DvSystem::System625_50);
  // The stream's DVINFO; the AVI writer takes it from the first frame when
  // the video type has none (all ones).
  avi::DvInfo info = video.DvInfo().value_or(avi::DvInfo{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                                            0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0});
  *type = DvInterleavedType(system, info);
  return S_OK;
}

HRESULT DvMuxer::DecidePinBuffers(OutputPin&, SampleAllocator& allocator, const AllocatorProperties& downstream) {
  AllocatorProperties request = downstream;
  request.buffers = std::max(request.buffers, kOutputBuffers);
  request.align = std::max(request.align, 1);
  request.bufferSize = std::max(request.bufferSize, std::int32_t(DvSystemFacts(DvSystem::System625_50).frameSize));
  AllocatorProperties actual;
  const HRESULT hr = allocator.SetProperties(request, &actual);
  if (Failed(hr)) return hr;
  return actual.bufferSize < request.bufferSize || actual.buffers < request.buffers ? E_FAIL : S_OK;
}

HRESULT DvMuxer::CompletePinConnect(Pin& pin, Pin&) {
  if (&pin == output_) return S_OK;
  // One more free input just before the output, up to video and two sounds.
  if (InputIndex(pin) == int(inputs_.size()) - 1 && inputs_.size() < 3)
    inputs_.push_back(AddInputPin(QString::asprintf("Audio %d", int(inputs_.size())), PinCount() - 1));
  return S_OK;
}

const std::vector<DvMuxer::Sound*>& DvMuxer::ConnectedSound() {
  connected_.clear();
  for (std::size_t i = 1; i < inputs_.size(); ++i)
    if (inputs_[i]->IsConnected()) connected_.push_back(&sound_[i - 1]);
  return connected_;
}

void DvMuxer::Reset() {
  // Frames that never left give their output buffers back.
  for (QueuedFrame& f : queue_) f.out = f.source = SampleRef();
  queueHead_ = queued_ = 0;
  for (Sound& s : sound_) {
    s.pcm.clear();
    s.head = 0;
    s.ended = false;
  }
  videoEnded_ = endSent_ = false;
  frameIndex_ = 0;
  formatKnown_ = false;
}

HRESULT DvMuxer::Pause() {
  if (State() == FilterState::Stopped) {
    Reset();
    for (std::size_t i = 1; i < inputs_.size(); ++i) sound_[i - 1].pin = inputs_[i];
    framePcm_.assign(DvAudioMaxValues(), 0);
    connected_.reserve(2);
  }
  return Filter::Pause();
}

HRESULT DvMuxer::Stop() {
  // The stages up the stream have stopped: nothing more comes to be sent.
  Reset();
  return Filter::Stop();
}

void DvMuxer::PinEndFlush(InputPin& pin) {
  Reset();
  Filter::PinEndFlush(pin);
}

HRESULT DvMuxer::ReceiveSample(InputPin& pin, MediaSample& sample) {
  const int index = InputIndex(pin);
  if (index > 0) {
    Sound& s = sound_[index - 1];
    if (s.head > 0 && s.head == s.pcm.size()) s.pcm.clear(), s.head = 0;
    if (s.head > s.pcm.capacity() / 2) {
      s.pcm.erase(s.pcm.begin(), s.pcm.begin() + std::ptrdiff_t(s.head));
      s.head = 0;
    }
    const auto* values = reinterpret_cast<const std::int16_t*>(sample.GetPointer());
    s.pcm.insert(s.pcm.end(), values, values + sample.GetActualDataLength() / 4 * 2);
    return Emit(false);
  }
  if (queue_.size() == queued_) {
    // The ring is full: grow it, keeping the waiting frames in order.
    std::rotate(queue_.begin(), queue_.begin() + std::ptrdiff_t(queueHead_), queue_.end());
    queueHead_ = 0;
    queue_.emplace_back();
  }
  // At most one frame is held, so that its source always has a buffer for
  // the next one.
  if (queued_ > 0) {
    QueuedFrame& newest = queue_[(queueHead_ + queued_ - 1) % queue_.size()];
    if (newest.source) {
      const HRESULT hr = Materialize(newest);
      if (Failed(hr)) return hr;
    }
  }
  QueuedFrame& f = queue_[(queueHead_ + queued_) % queue_.size()];
  f.length = sample.GetActualDataLength();
  f.out = f.source = SampleRef();
  const SampleAllocator* lender = sample.Allocator();
  if (output_->IsConnected() && sample.IsReadOnly() && lender && lender->GetProperties().buffers >= 2) {
    f.source = SampleRef(&sample);
  } else {
    if (output_->IsConnected()) {
      const HRESULT hr = output_->GetDeliveryBuffer(&f.out);
      if (Failed(hr)) return hr;
      if (f.out->GetSize() < f.length) return E_FAIL;
    } else if (f.bytes.size() < std::size_t(f.length)) {
      f.bytes.resize(std::size_t(f.length));
    }
    std::memcpy(f.Bytes().data(), sample.GetPointer(), std::size_t(f.length));
  }
  f.timed = Succeeded(sample.GetTime(&f.start, &f.stop));
  f.mediaTimed = Succeeded(sample.GetMediaTime(&f.mediaStart, &f.mediaStop));
  f.discontinuity = sample.IsDiscontinuity();
  ++queued_;
  // Its sound is read once the stream's sound for it has come: what is
  // asked for now arrives meanwhile.
  if (f.source) PrefetchDvAudio(f.Frame());
  return Emit(false);
}

HRESULT DvMuxer::PinEndOfStream(InputPin& pin) {
  const int index = InputIndex(pin);
  if (index == 0)
    videoEnded_ = true;
  else if (index > 0)
    sound_[index - 1].ended = true;
  const std::vector<Sound*>& sound = ConnectedSound();
  const bool allEnded = videoEnded_ && std::all_of(sound.begin(), sound.end(), [](const Sound* s) { return s->ended; });
  const HRESULT hr = Emit(allEnded);
  if (allEnded && !endSent_) {
    endSent_ = true;
    if (output_->IsConnected()) output_->DeliverEndOfStream();
  }
  return hr;
}

HRESULT DvMuxer::Emit(bool force) {
  const std::vector<Sound*>& sound = ConnectedSound();
  while (queued_ > 0) {
    QueuedFrame& f = queue_[queueHead_];
    const std::optional<DvSystem> system = DvSystemForFrameSize(std::size_t(f.length));
    if (system && !sound.empty()) {
      if (!formatKnown_) {
        const std::optional<avi::WaveFormatEx> w = sound[0]->pin->ConnectionType().WaveFormat();
        format_ = DvAudioFormat{};
        format_.sampleRate = w->samplesPerSec;
        format_.channels = sound.size() == 2 ? 4 : 2;
        format_.bits = sound.size() == 2 ? 12 : 16;
        // Keep the source frames' lock of 48 kHz sound to the video clock.
        const DvAudioFrame was = ReadDvAudioFormat(f.Frame());
        format_.locked = format_.sampleRate == 48000 && was.status == DvAudioStatus::Ok && was.format.locked;
        formatKnown_ = true;
      }
      // A frame that already carries sound of this rate (a type 2 source's
      // frames) keeps its own count, so the sound lines up sample for sample
      // with the stream it was cut from; other frames get the count DV
      // prescribes for their number.
      const DvAudioFrame own = ReadDvAudioFormat(f.Frame());
      const std::size_t need = own.status == DvAudioStatus::Ok && own.format.sampleRate == format_.sampleRate
                                   ? own.samples
                                   : DvAudioFrameSamples(*system, format_, frameIndex_).value_or(0);
      const bool ready = std::all_of(sound.begin(), sound.end(), [&](const Sound* s) { return s->ended || s->Available() >= need; });
      if (!ready && !force && queued_ <= kMaxQueuedFrames) return S_OK;
      // Sound that has run out (or is too late) is made up with silence.
      for (Sound* s : sound) {
        if (s->Available() < need) {
          s->pcm.resize(s->pcm.size() + (need - s->Available()) * 2, 0);
        }
      }
      const std::size_t channels = format_.channels;
      std::span<const std::int16_t> pcm;
      if (sound.size() == 1) {
        // One stereo stream is already interleaved as the frame wants it.
        pcm = std::span(sound[0]->pcm).subspan(sound[0]->head, need * 2);
      } else {
        for (std::size_t i = 0; i < need; ++i)
          for (std::size_t c = 0; c < channels; ++c)
            framePcm_[i * channels + c] = sound[c / 2]->pcm[sound[c / 2]->head + 2 * i + c % 2];
        pcm = std::span(framePcm_).first(need * channels);
      }
      const DvAudioStatus encoded = PutSound(f, pcm);
      for (Sound* s : sound) s->head += need * 2;
      if (encoded != DvAudioStatus::Ok) return E_FAIL;
    }
    const HRESULT hr = EmitFrame(f);
    queueHead_ = (queueHead_ + 1) % queue_.size();
    --queued_;
    if (system) ++frameIndex_;
    if (Failed(hr)) return hr;
  }
  return S_OK;
}

HRESULT DvMuxer::Materialize(QueuedFrame& f) {
  const SampleRef source = std::move(f.source);
  const HRESULT hr = output_->GetDeliveryBuffer(&f.out);
  if (Failed(hr)) return hr;
  if (f.out->GetSize() < f.length) return E_FAIL;
  std::memcpy(f.out->GetPointer(), source->GetPointer(), std::size_t(f.length));
  return S_OK;
}

DvAudioStatus DvMuxer::PutSound(QueuedFrame& f, std::span<const std::int16_t> pcm) {
  if (f.source) {
    carried_.resize(DvAudioMaxValues());
    const DvAudioFrame own = DecodeDvAudio(f.Frame(), carried_);
    if (own.status == DvAudioStatus::Ok && own.format.sampleRate == format_.sampleRate &&
        own.format.channels == format_.channels && own.format.bits == format_.bits &&
        std::size_t(own.samples) * own.format.channels == pcm.size() &&
        std::equal(pcm.begin(), pcm.end(), carried_.begin()))
      return DvAudioStatus::Ok;
    if (Failed(Materialize(f))) return DvAudioStatus::NotDvFrame;
  }
  return EncodeDvAudio(f.Bytes(), format_, pcm);
}

HRESULT DvMuxer::EmitFrame(QueuedFrame& f) {
  if (f.source) {
    // The frame as it came, with the sound it already carried.
    const SampleRef frame = std::move(f.source);
    const HRESULT hr = output_->Deliver(*frame);
    return hr == S_FALSE ? S_OK : hr;
  }
  if (!f.out) return S_OK;
  const SampleRef out = std::move(f.out);
  out->SetActualDataLength(f.length);
  if (f.timed) out->SetTime(&f.start, &f.stop);
  if (f.mediaTimed) out->SetMediaTime(&f.mediaStart, &f.mediaStop);
  out->SetSyncPoint(true);
  out->SetDiscontinuity(f.discontinuity);
  const HRESULT hr = output_->Deliver(*out);
  return hr == S_FALSE ? S_OK : hr;
}

}  // namespace tavrin::media
