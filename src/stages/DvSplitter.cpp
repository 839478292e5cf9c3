#include "stages/DvSplitter.h"

#include "dv/DvFrame.h"
#include "stages/AviSplitter.h"

#include <algorithm>
#include <bit>

namespace tavrin::media {
namespace {

static_assert(std::endian::native == std::endian::little, "PCM samples are written as AVI files store them");

// The sound a DVINFO describes: PC4 of the AAUX SOURCE pack holds the
// sampling frequency code in bits 5..3 and the quantisation in bits 2..0
// (0 = 16-bit linear, 1 = 12-bit non-linear); the second half's pack has
// audio mode 0xF in PC2 bits 3..0 when it carries no channels.
std::optional<DvAudioFormat> SoundOfDvInfo(const avi::DvInfo& info) {
  if (info.aauxSrc == 0xFFFFFFFFu) return std::nullopt;
  const std::uint32_t pc4 = info.aauxSrc >> 24;
  const std::uint32_t smp = (pc4 >> 3) & 7, quant = pc4 & 7;
  if (smp >= kDvSampleRates.size() || quant > 1) return std::nullopt;
  DvAudioFormat f;
  f.sampleRate = kDvSampleRates[smp];
  f.bits = quant == 1 ? 12 : 16;
  const bool secondPair = info.aauxSrc1 != 0xFFFFFFFFu && ((info.aauxSrc1 >> 8) & 0x0F) != 0x0F;
  f.channels = f.bits == 12 && secondPair ? 4 : 2;
  return f;
}

}  // namespace

DvSplitter::DvSplitter() { AddInputPin(QStringLiteral("Input")); }

HRESULT DvSplitter::CheckPinType(Pin& pin, const MediaType& type) {
  if (pin.Direction() == PinDirection::Input)
    return type.majorType == MEDIATYPE_Interleaved && type.subtype == MEDIASUBTYPE_dvsd ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  return type == OutputType(pin) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

MediaType DvSplitter::OutputType(const Pin& pin) const {
  if (&pin == video_) return DvVideoType(system_, info_);
  return PcmAudioType(sound_ ? sound_->sampleRate : 48000, 2, 16);
}

HRESULT DvSplitter::GetPinType(Pin& pin, int position, MediaType* type) {
  if (pin.Direction() == PinDirection::Input || position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = OutputType(pin);
  return S_OK;
}

HRESULT DvSplitter::DecidePinBuffers(OutputPin& pin, SampleAllocator& allocator, const AllocatorProperties& downstream) {
  AllocatorProperties request = downstream;
  request.buffers = std::max(request.buffers, 1);
  request.align = std::max(request.align, 1);
  const std::size_t bytes = &pin == video_ ? DvSystemFacts(system_).frameSize : DvAudioMaxValues() * sizeof(std::int16_t);
  request.bufferSize = std::max(request.bufferSize, std::int32_t(bytes));
  AllocatorProperties actual;
  const HRESULT hr = allocator.SetProperties(request, &actual);
  if (Failed(hr)) return hr;
  return actual.bufferSize < request.bufferSize ? E_FAIL : S_OK;
}

HRESULT DvSplitter::CompletePinConnect(Pin& pin, Pin& peer) {
  if (pin.Direction() != PinDirection::Input) return S_OK;
  const MediaType& type = pin.ConnectionType();
  info_ = type.DvInfo();
  system_ = DvSystemOfType(type).value_or(DvSystem::System625_50);
  sound_.reset();
  std::vector<std::uint8_t> first;
  const auto* splitter = dynamic_cast<const AviSplitter*>(peer.Owner());
  std::optional<DvSystem> firstSystem;
  if (splitter && splitter->ReadFirstSample(peer, &first) && (firstSystem = DvFrameSystem(first))) {
    system_ = *firstSystem;
    const DvAudioFrame f = ReadDvAudioFormat(first);
    if (f.status == DvAudioStatus::Ok) sound_ = f.format;
  }
  if (!sound_ && info_) sound_ = SoundOfDvInfo(*info_);
  if (sound_) sound_->locked = sound_->locked && sound_->sampleRate == 48000;

  video_ = AddOutputPin(QStringLiteral("DVVidOut0"));
  const std::uint32_t pairs = sound_ ? sound_->channels / 2 : 0;
  for (std::uint32_t p = 0; p < pairs; ++p) audio_.push_back(AddOutputPin(QString::asprintf("AudOut%02u", p)));
  pcm_.assign(DvAudioMaxValues(), 0);
  return S_OK;
}

void DvSplitter::BreakPinConnect(Pin& pin) {
  if (pin.Direction() != PinDirection::Input) return;
  std::vector<OutputPin*> gone = std::move(audio_);
  audio_.clear();
  if (video_) gone.insert(gone.begin(), video_);
  video_ = nullptr;
  for (OutputPin* p : gone) RemovePin(p);
}

HRESULT DvSplitter::Pause() {
  if (State() == FilterState::Stopped) frames_ = 0, soundSamples_ = 0;
  return Filter::Pause();
}

void DvSplitter::PinEndFlush(InputPin& pin) {
  frames_ = 0;
  soundSamples_ = 0;
  Filter::PinEndFlush(pin);
}

HRESULT DvSplitter::ReceiveSample(InputPin&, MediaSample& sample) {
  const std::span<const std::uint8_t> bytes = sample.Data();
  // The stream was judged DV by its frames (IsDvFrame) when the file was
  // opened; a damaged frame of the right size is still one of its frames.
  const bool dvFrame = DvSystemForFrameSize(bytes.size()).has_value();
  // The sound is read after the picture has gone on its way: what is asked
  // for now arrives meanwhile.
  if (dvFrame && sound_) PrefetchDvAudio(bytes);
  HRESULT hr = video_->IsConnected() ? video_->Deliver(sample) : S_OK;
  if (Failed(hr) || !dvFrame) return hr;
  if (sound_) {
    const HRESULT sound = DeliverSound(sample, DecodeDvAudio(bytes, pcm_));
    if (Failed(sound)) hr = sound;
  }
  ++frames_;
  return hr;
}

HRESULT DvSplitter::DeliverSound(const MediaSample& frame, const DvAudioFrame& decoded) {
  const DvSystem system = *DvSystemForFrameSize(std::size_t(frame.GetActualDataLength()));
  std::uint32_t samples = decoded.samples;
  std::uint32_t channels = decoded.format.channels;
  if (decoded.status != DvAudioStatus::Ok || decoded.format.sampleRate != sound_->sampleRate) {
    // The frame lost its sound or changed format: keep the stream's timing
    // with silence.
    samples = DvAudioFrameSamples(system, *sound_, frames_).value_or(0);
    channels = sound_->channels;
    std::fill_n(pcm_.begin(), std::min<std::size_t>(pcm_.size(), std::size_t(samples) * channels), std::int16_t(0));
  }
  std::int64_t start = 0, stop = 0;
  const bool timed = Succeeded(frame.GetTime(&start, &stop));
  HRESULT result = S_OK;
  for (std::size_t pair = 0; pair < audio_.size(); ++pair) {
    OutputPin* pin = audio_[pair];
    if (!pin->IsConnected()) continue;
    SampleRef out;
    HRESULT hr = pin->GetDeliveryBuffer(&out);
    if (Failed(hr)) return hr;
    auto* dst = reinterpret_cast<std::int16_t*>(out->GetPointer());
    if (2 * pair + 1 >= channels) {
      // A pair the frame does not have (two channels where four were
      // announced) is silent.
      std::fill_n(dst, std::size_t(samples) * 2, std::int16_t(0));
    } else if (channels == 2) {
      std::copy_n(pcm_.begin(), std::size_t(samples) * 2, dst);
    } else {
      for (std::uint32_t i = 0; i < samples; ++i) {
        dst[2 * i] = pcm_[std::size_t(i) * channels + 2 * pair];
        dst[2 * i + 1] = pcm_[std::size_t(i) * channels + 2 * pair + 1];
      }
    }
    out->SetActualDataLength(std::int32_t(samples * 2 * sizeof(std::int16_t)));
    if (timed) out->SetTime(&start, &stop);
    const std::int64_t mediaStop = soundSamples_ + samples;
    out->SetMediaTime(&soundSamples_, &mediaStop);
    out->SetSyncPoint(true);
    out->SetDiscontinuity(frame.IsDiscontinuity());
    hr = pin->Deliver(*out);
    if (Failed(hr)) result = hr;
  }
  soundSamples_ += samples;
  return result;
}

}  // namespace tavrin::media
