/*
 * Decodes compressed audio packets through CodecDecoder and converts each decoded frame with
 * libswresample into 16-bit PCM at the output connection's rate and channel count. Receive feeds
 * one packet, and DeliverFrames drains every frame the decoder yields, each into its own output
 * buffer. Frames are timed by nextTime_ and samples_, which run on from the last packet time.
 * StartStreaming must open the decoder before any packet arrives. End of stream drains the decoder
 * and a flush clears it, both under receiveLock_.
 */
#include "stages/AudioDecoderFilter.h"

#include "ffmpeg/FfmpegLibs.h"
#include "stages/RiffCodecs.h"

#include <algorithm>

namespace tavrin::media {
namespace {

constexpr std::uint16_t kIeeeFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

// Returns the FFmpeg codec for the wave format tag. It returns AV_CODEC_ID_NONE for non-audio
// types, a missing format, zero or more than eight channels, a zero rate, and the PCM, IEEE float
// and extensible tags.
int CodecOf(const MediaType& type) {
  if (type.majorType != MEDIATYPE_Audio) return AV_CODEC_ID_NONE;
  const std::optional<avi::WaveFormatEx> w = type.WaveFormat();
  // Plain PCM is the sound converter's.
  if (!w || w->channels == 0 || w->channels > 8 || w->samplesPerSec == 0 || w->formatTag == avi::WaveFormatEx::kPcm ||
      w->formatTag == kIeeeFloat || w->formatTag == kExtensible)
    return AV_CODEC_ID_NONE;
  return AudioCodecForTag(w->formatTag);
}

}  // namespace

AudioDecoderFilter::AudioDecoderFilter() = default;

AudioDecoderFilter::~AudioDecoderFilter() { if (swr_) Ff().swr_free(&swr_); }

HRESULT AudioDecoderFilter::CheckInputType(const MediaType& type) {
  const int codec = CodecOf(type);
  return codec != AV_CODEC_ID_NONE && Ff().avcodec_find_decoder(AVCodecID(codec)) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Needs a connected input with a wave format, and keeps its rate and channels at 16 bits: 22050 Hz
// mono in gives 22050 Hz mono 16-bit out.
MediaType AudioDecoderFilter::OutputType() const {
  const avi::WaveFormatEx w = *Input()->ConnectionType().WaveFormat();
  return PcmAudioType(w.samplesPerSec, w.channels, 16);
}

// The output must equal OutputType exactly, so this holds only once the input is connected.
HRESULT AudioDecoderFilter::CheckTransform(const MediaType& in, const MediaType& out) {
  return CheckInputType(in) == S_OK && out == OutputType() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AudioDecoderFilter::GetMediaType(int position, MediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = OutputType();
  return S_OK;
}

HRESULT AudioDecoderFilter::DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) {
  // A quarter of a second, well above the largest frame of any sound codec.
  const avi::WaveFormatEx w = *OutputType().WaveFormat();
  // For 48 kHz stereo, avgBytesPerSec is 192000 and a quarter of it is 48000, so the 65536 floor
  // wins.
  return RequestBuffers(allocator, request, std::int32_t(std::max<std::uint32_t>(w.avgBytesPerSec / 4, 65536)));
}

HRESULT AudioDecoderFilter::StartStreaming() {
  const MediaType& in = Input()->ConnectionType();
  const avi::WaveFormatEx w = *in.WaveFormat();
  std::span<const std::uint8_t> extra;
  // Codec extra data is passed only when the format really holds cbSize bytes after the header; a
  // shorter format opens the decoder without it.
  if (w.cbSize > 0 && in.format.size() >= avi::WaveFormatEx::kSize + w.cbSize)
    extra = std::span(in.format).subspan(avi::WaveFormatEx::kSize, w.cbSize);
  if (!decoder_.OpenAudio(CodecOf(in), int(w.samplesPerSec), w.channels, w.blockAlign, std::int64_t(w.avgBytesPerSec) * 8,
                          extra))
    return E_FAIL;
  nextTime_ = samples_ = 0;
  frame_ = nullptr;
  return S_OK;
}

HRESULT AudioDecoderFilter::StopStreaming() {
  decoder_.Close();
  if (swr_) Ff().swr_free(&swr_);
  frame_ = nullptr;
  return S_OK;
}

HRESULT AudioDecoderFilter::Transform(MediaSample&, MediaSample& out) {
  const avi::WaveFormatEx w = *Output()->ConnectionType().WaveFormat();
  // A new resampler only when the decoder's output format changes.
  if (!swr_ || swrFormat_ != frame_->format || swrRate_ != frame_->sample_rate ||
      swrChannels_ != frame_->ch_layout.nb_channels) {
    Ff().swr_free(&swr_);
    AVChannelLayout layout, from;
    Ff().av_channel_layout_default(&layout, w.channels);
    Ff().av_channel_layout_default(&from, frame_->ch_layout.nb_channels);
    int err = Ff().swr_alloc_set_opts2(&swr_, &layout, AV_SAMPLE_FMT_S16, int(w.samplesPerSec), &from,
                                  AVSampleFormat(frame_->format), frame_->sample_rate, 0, nullptr);
    Ff().av_channel_layout_uninit(&layout);
    Ff().av_channel_layout_uninit(&from);
    if (err >= 0) err = Ff().swr_init(swr_);
    if (err < 0) {
      Ff().swr_free(&swr_);
      return E_FAIL;
    }
    swrFormat_ = frame_->format;
    swrRate_ = frame_->sample_rate;
    swrChannels_ = frame_->ch_layout.nb_channels;
  }
  std::uint8_t* dst = out.GetPointer();
  // The room in sample frames is the buffer size over blockAlign: 65536 / 4 = 16384 for 16-bit
  // stereo.
  const int got = Ff().swr_convert(swr_, &dst, out.GetSize() / w.blockAlign, const_cast<const std::uint8_t**>(frame_->extended_data),
                              frame_->nb_samples);
  if (got < 0) return E_FAIL;
  out.SetActualDataLength(got * w.blockAlign);
  // The duration comes from the converted count: 1152 samples at 44100 Hz give 1152 * 10000000 /
  // 44100 = 261224 units of 100 ns, and the next frame starts there.
  const std::int64_t stop = nextTime_ + std::int64_t(got) * 10000000 / w.samplesPerSec;
  out.SetTime(&nextTime_, &stop);
  const std::int64_t mediaStop = samples_ + got;
  out.SetMediaTime(&samples_, &mediaStop);
  nextTime_ = stop;
  samples_ = mediaStop;
  out.SetSyncPoint(true);
  return S_OK;
}

HRESULT AudioDecoderFilter::Receive(MediaSample& sample) {
  if (sample.IsStreamControl()) return Output()->Deliver(sample);
  std::int64_t start = 0;
  // A packet without a time leaves nextTime_ running on from the previous frame.
  if (Succeeded(sample.GetTime(&start, nullptr))) nextTime_ = start;
  // A packet the codec cannot read costs its sound, not the stream.
  if (sample.GetActualDataLength() > 0 && !decoder_.Send(sample.Data(), start)) return S_OK;
  return DeliverFrames(&sample);
}

HRESULT AudioDecoderFilter::DeliverFrames(MediaSample* in) {
  // A failure, or any Deliver result other than S_OK (S_FALSE too), stops the drain. At end of
  // stream there is no packet, so nothing is copied and the output sample stands as the input.
  while ((frame_ = decoder_.Receive()) != nullptr) {
    SampleRef out;
    HRESULT hr = Output()->GetDeliveryBuffer(&out);
    if (Failed(hr)) return hr;
    if (in) out->CopyPropertiesFrom(*in);
    hr = Transform(in ? *in : *out, *out);
    if (Failed(hr)) return hr;
    hr = Output()->Deliver(*out);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

HRESULT AudioDecoderFilter::PinEndOfStream(InputPin& pin) {
  {
    // The receive lock keeps Receive from feeding the decoder while it is drained.
    std::lock_guard receive(receiveLock_);
    if (decoder_.IsOpen() && Output()->IsConnected()) {
      decoder_.SendEnd();
      DeliverFrames(nullptr);
    }
  }
  return TransformFilter::PinEndOfStream(pin);
}

void AudioDecoderFilter::PinEndFlush(InputPin& pin) {
  {
    std::lock_guard receive(receiveLock_);
    decoder_.Flush();
  }
  TransformFilter::PinEndFlush(pin);
}

}  // namespace tavrin::media
