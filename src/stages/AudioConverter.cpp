/*
 * Converts PCM audio between sample formats, channel counts and rates with libswresample. The
 * output type is either forced by SetFormat or negotiated from the input type and three proposed
 * rates. StartStreaming builds the resampler only when the input and output formats differ;
 * otherwise Transform copies whole blocks. Transform stamps each output sample with media times
 * counted in output samples from the start. PinEndOfStream flushes the samples the resampler is
 * still holding before the end of the stream is passed on.
 */
#include "stages/AudioConverter.h"

#include "ffmpeg/FfmpegLibs.h"

#include <algorithm>
#include <cstring>

namespace tavrin::media {
namespace {

constexpr std::uint16_t kIeeeFloat = 3;
constexpr std::array<std::uint32_t, 3> kProposedRates = {48000, 44100, 32000};

// The libswresample format of a PCM type, or none.
std::optional<AVSampleFormat> SampleFormat(const MediaType& type) {
  if (type.majorType != MEDIATYPE_Audio) return std::nullopt;
  const std::optional<avi::WaveFormatEx> w = type.WaveFormat();
  // A plausible format needs 1 to 8 channels and 1000 to 384000 Hz. Its blockAlign must equal
  // channels times bytes per sample, e.g. 4 for 16-bit stereo.
  if (!w || w->channels == 0 || w->channels > 8 || w->samplesPerSec < 1000 || w->samplesPerSec > 384000 ||
      w->blockAlign != w->channels * (w->bitsPerSample / 8))
    return std::nullopt;
  // IEEE float is accepted only at 32 bits.
  if (w->formatTag == kIeeeFloat && w->bitsPerSample == 32) return AV_SAMPLE_FMT_FLT;
  if (w->formatTag != avi::WaveFormatEx::kPcm) return std::nullopt;
  // 8-bit PCM is unsigned, and wider PCM is signed. Other widths, such as 24, are refused.
  switch (w->bitsPerSample) {
    case 8: return AV_SAMPLE_FMT_U8;
    case 16: return AV_SAMPLE_FMT_S16;
    case 32: return AV_SAMPLE_FMT_S32;
    default: return std::nullopt;
  }
}

}  // namespace

AudioConverter::AudioConverter() : TransformFilter(QStringLiteral("Input"), QStringLiteral("Output")) {}

AudioConverter::~AudioConverter() { if (swr_) Ff().swr_free(&swr_); }

HRESULT AudioConverter::SetFormat(const MediaType& type) {
  // The format may change only while stopped. Until SetFormat is called, forced_ is empty and the
  // output type is negotiated.
  if (State() != FilterState::Stopped) return VFW_E_NOT_STOPPED;
  if (!SampleFormat(type)) return VFW_E_TYPE_NOT_ACCEPTED;
  forced_ = type;
  OutputPin* out = Output();
  if (!out->IsConnected()) return S_OK;
  auto* peer = static_cast<InputPin*>(out->ConnectedTo());
  // A connected output is reconnected to the same peer so that the forced type takes effect
  // immediately. The result of Connect is returned.
  out->Disconnect();
  return out->Connect(peer, &type);
}

HRESULT AudioConverter::CheckInputType(const MediaType& type) {
  return SampleFormat(type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AudioConverter::CheckTransform(const MediaType& in, const MediaType& out) {
  if (!SampleFormat(in) || !SampleFormat(out)) return VFW_E_TYPE_NOT_ACCEPTED;
  if (forced_ && !(out == *forced_)) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT AudioConverter::GetMediaType(int position, MediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (forced_) {
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    *type = *forced_;
    return S_OK;
  }
  // Position 0 passes the input type through unchanged.
  if (position == 0) {
    *type = Input()->ConnectionType();
    return S_OK;
  }
  // Positions 1 to 3 propose the PcmAudioType for 48000, 44100 and 32000 Hz. Position 4 and beyond
  // report no more items.
  if (std::size_t(position) > kProposedRates.size()) return VFW_S_NO_MORE_ITEMS;
  *type = PcmAudioType(kProposedRates[std::size_t(position - 1)], 2, 16);
  return S_OK;
}

HRESULT AudioConverter::DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) {
  const avi::WaveFormatEx in = *Input()->ConnectionType().WaveFormat();
  const avi::WaveFormatEx out = *Output()->ConnectionType().WaveFormat();
  std::int64_t inBytes = Input()->Allocator() ? Input()->Allocator()->GetProperties().bufferSize : 0;
  // Without an input allocator, one second of input is assumed.
  if (inBytes <= 0) inBytes = std::max<std::int64_t>(in.avgBytesPerSec, in.blockAlign);  // a second
  const std::int64_t inSamples = inBytes / in.blockAlign;
  // Resampling may hand out what it held back from earlier samples too.
  const std::int64_t outSamples = inSamples * out.samplesPerSec / in.samplesPerSec + 1024;
  request->buffers = std::max(request->buffers, 1);
  request->align = std::max(request->align, 1);
  request->bufferSize = std::max<std::int32_t>(request->bufferSize, std::int32_t(outSamples * out.blockAlign));
  AllocatorProperties actual;
  const HRESULT hr = allocator.SetProperties(*request, &actual);
  if (Failed(hr)) return hr;
  // An allocator that grants fewer or smaller buffers than requested fails the connection.
  return actual.bufferSize < request->bufferSize || actual.buffers < request->buffers ? E_FAIL : S_OK;
}

HRESULT AudioConverter::StartStreaming() {
  const MediaType& inType = Input()->ConnectionType();
  const MediaType& outType = Output()->ConnectionType();
  const avi::WaveFormatEx in = *inType.WaveFormat(), out = *outType.WaveFormat();
  inBlock_ = in.blockAlign;
  outBlock_ = out.blockAlign;
  // Media times restart at 0 on each start of streaming.
  outSamples_ = 0;
  if (swr_) Ff().swr_free(&swr_);
  // When the formats are identical, no resampler is built, and Transform takes the copy path.
  if (in.formatTag == out.formatTag && in.channels == out.channels && in.samplesPerSec == out.samplesPerSec &&
      in.bitsPerSample == out.bitsPerSample && in.blockAlign == out.blockAlign)
    return S_OK;
  // Default layouts are chosen by channel count only.
  AVChannelLayout inLayout, outLayout;
  Ff().av_channel_layout_default(&inLayout, in.channels);
  Ff().av_channel_layout_default(&outLayout, out.channels);
  // swr_ was freed above, so this allocates a new context.
  int err = Ff().swr_alloc_set_opts2(&swr_, &outLayout, *SampleFormat(outType), int(out.samplesPerSec), &inLayout,
                                *SampleFormat(inType), int(in.samplesPerSec), 0, nullptr);
  Ff().av_channel_layout_uninit(&inLayout);
  Ff().av_channel_layout_uninit(&outLayout);
  if (err >= 0) err = Ff().swr_init(swr_);
  // On failure, swr_ is freed before returning, so Transform will not use a half-built context.
  if (err < 0) {
    Ff().swr_free(&swr_);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT AudioConverter::StopStreaming() {
  if (swr_) Ff().swr_free(&swr_);
  return S_OK;
}

HRESULT AudioConverter::Transform(MediaSample& in, MediaSample& out) {
  const std::uint8_t* src = in.GetPointer();
  std::uint8_t* dst = out.GetPointer();
  int got = 0;
  if (swr_) {
    // Counts are in samples per channel. The output capacity is the buffer size divided by
    // outBlock_.
    got = Ff().swr_convert(swr_, &dst, out.GetSize() / outBlock_, &src, in.GetActualDataLength() / inBlock_);
    if (got < 0) return E_FAIL;
  } else {
    // Only whole blocks are copied. A trailing partial block is dropped.
    got = std::min(in.GetActualDataLength(), out.GetSize()) / inBlock_;
    std::memcpy(dst, src, std::size_t(got) * inBlock_);
  }
  out.SetActualDataLength(got * outBlock_);
  const std::int64_t mediaStop = outSamples_ + got;
  // Media times run from the running count of output samples: after 1000 samples, a result of 480
  // is stamped 1000 to 1480.
  out.SetMediaTime(&outSamples_, &mediaStop);
  outSamples_ = mediaStop;
  return S_OK;
}

HRESULT AudioConverter::PinEndOfStream(InputPin& pin) {
  {
    std::lock_guard receive(receiveLock_);
    // What resampling held back goes out before the end of the stream.
    if (swr_ && Output()->IsConnected()) {
      SampleRef out;
      if (Succeeded(Output()->GetDeliveryBuffer(&out))) {
        std::uint8_t* dst = out->GetPointer();
        // A null input with count 0 asks the resampler for the samples it has held back.
        const int got = Ff().swr_convert(swr_, &dst, out->GetSize() / outBlock_, nullptr, 0);
        if (got > 0) {
          out->SetActualDataLength(got * outBlock_);
          const std::int64_t mediaStop = outSamples_ + got;
          out->SetMediaTime(&outSamples_, &mediaStop);
          outSamples_ = mediaStop;
          Output()->Deliver(*out);
        }
      }
    }
  }
  // The inner block releases receiveLock_ before the base class passes the end of the stream
  // downstream.
  return TransformFilter::PinEndOfStream(pin);
}

}  // namespace tavrin::media
