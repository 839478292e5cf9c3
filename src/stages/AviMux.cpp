/*
 * Writes an AVI file from the samples of its connected inputs through AviWriter, at the path taken
 * from the FileWriter downstream. Pause, coming from stopped, records the connected inputs. The
 * writer is created on the first sample, so that sample can settle a DV stream's system and
 * DVINFO, and then every stream is laid out at once. ReceiveSample appends samples as they come,
 * and Finish closes the file when all inputs end or on Stop. mutex_ guards the writer and the
 * finished_ and failed_ flags, which both the streaming thread and Stop touch.
 */
#include "stages/AviMux.h"

#include "base/IoError.h"
#include "avi/AviWriterDv.h"
#include "stages/FileWriter.h"

#include <numeric>
#include <stdexcept>

namespace tavrin::media {
namespace {

// A DVINFO of all ones (or none) says nothing: the first frame tells it.
bool Known(const std::optional<avi::DvInfo>& info) {
  return info && !(info->aauxSrc == 0xFFFFFFFFu && info->vauxSrc == 0xFFFFFFFFu);
}

// Maps a connection type to an AVI stream layout, or nullopt when the stream cannot be stored.
std::optional<AviStreamSpec> StreamSpec(const MediaType& type, std::span<const std::uint8_t> firstFrame) {
  const bool dv = type.subtype == MEDIASUBTYPE_dvsd;
  if (dv && (type.majorType == MEDIATYPE_Interleaved || type.majorType == MEDIATYPE_Video)) {
    std::optional<DvSystem> system = DvSystemOfType(type);
    // The DV system comes from the type, or else from the first frame's size; with neither there
    // is no layout.
    if (!system) system = DvSystemForFrameSize(firstFrame.size());
    if (!system) return std::nullopt;
    avi::DvInfo info;
    // DVINFO comes from the type when known, else from a DV-sized first frame; with neither it
    // stays all ones, which Known reads as unknown.
    if (Known(type.DvInfo()))
      info = *type.DvInfo();
    else if (DvSystemForFrameSize(firstFrame.size()))
      info = DvInfoFromFrame(firstFrame);
    else
      info = avi::DvInfo{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0};
    return type.majorType == MEDIATYPE_Interleaved ? DvType1Stream(*system, info) : DvType2VideoStream(*system, info);
  }
  if (type.majorType == MEDIATYPE_Video) {
    const std::optional<VideoInfoHeader> v = type.VideoInfo();
    if (!v || v->avgTimePerFrame <= 0) return std::nullopt;
    AviStreamSpec s;
    s.type = avi::kVids;
    s.handler = v->bmi.compression;
    // The frame time in 100 ns is reduced to scale/rate. 400000 (25 fps) has gcd 400000, so scale
    // 1 and rate 25; 333667 shares no factor with 10000000 and stays as it is.
    const std::int64_t g = std::gcd(v->avgTimePerFrame, std::int64_t(10000000));
    s.scale = std::uint32_t(v->avgTimePerFrame / g);
    s.rate = std::uint32_t(10000000 / g);
    // Skips the 48 bytes of VIDEOINFOHEADER ahead of its bitmap header, so the stream format
    // starts at the BITMAPINFOHEADER.
    s.format.assign(type.format.begin() + 48, type.format.end());
    s.width = std::uint16_t(v->bmi.width);
    s.height = std::uint16_t(v->bmi.height < 0 ? -v->bmi.height : v->bmi.height);
    return s;
  }
  if (type.majorType == MEDIATYPE_Audio) {
    const std::optional<avi::WaveFormatEx> w = type.WaveFormat();
    if (!w || w->blockAlign == 0 || w->avgBytesPerSec == 0) return std::nullopt;
    if (w->formatTag == avi::WaveFormatEx::kPcm) return PcmAudioStream(w->samplesPerSec, w->channels, w->bitsPerSample);
    AviStreamSpec s;
    s.type = avi::kAuds;
    // One tick per block: rate avgBytesPerSec over scale blockAlign counts blocks per second.
    s.scale = w->blockAlign;
    s.rate = w->avgBytesPerSec;
    s.sampleSize = w->blockAlign;
    s.format = type.format;
    return s;
  }
  return std::nullopt;
}

}  // namespace

AviMux::AviMux() {
  AddOutputPin(QStringLiteral("AVI Out"));
  AddInputPin(QStringLiteral("Input 01"));
}

AviMux::~AviMux() = default;

HRESULT AviMux::Load(const MediaPropertyBag& bag) {
  // Keeps only "INFO/" plus exactly four characters, nine in all, such as "INFO/ICMT".
  for (const auto& [name, text] : bag.Properties())
    if (name.startsWith(QLatin1String("INFO/")) && name.size() == 9) info_.Write(name, text);
  return S_OK;
}

HRESULT AviMux::CheckPinType(Pin& pin, const MediaType& type) {
  if (pin.Direction() == PinDirection::Output)
    return type.majorType == MEDIATYPE_Stream && type.subtype == MEDIASUBTYPE_Avi ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  if (type.majorType == MEDIATYPE_Video && type.formatType == FORMAT_VideoInfo && type.VideoInfo()) return S_OK;
  if (type.majorType == MEDIATYPE_Audio && type.WaveFormat()) return S_OK;
  if (type.majorType == MEDIATYPE_Interleaved && type.subtype == MEDIASUBTYPE_dvsd) return S_OK;
  return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AviMux::GetPinType(Pin& pin, int position, MediaType* type) {
  if (pin.Direction() != PinDirection::Output || position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = MediaType{};
  type->majorType = MEDIATYPE_Stream;
  type->subtype = MEDIASUBTYPE_Avi;
  type->formatType = FORMAT_None;
  return S_OK;
}

HRESULT AviMux::DecidePinBuffers(OutputPin&, SampleAllocator&, const AllocatorProperties&) {
  // The file is written through the file writer's name, not through samples.
  return S_OK;
}

HRESULT AviMux::CompletePinConnect(Pin& pin, Pin& peer) {
  if (pin.Direction() == PinDirection::Output)
    return dynamic_cast<FileWriter*>(peer.Owner()) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  // The output is pin 0, so connecting "Input 01" with two pins adds "Input 02"; only the last
  // pin's connection adds one.
  if (&pin == GetPin(PinCount() - 1)) AddInputPin(QString::asprintf("Input %02d", PinCount()));
  return S_OK;
}

HRESULT AviMux::Pause() {
  // Only a start from stopped collects the inputs again and clears the last run's writer and
  // flags.
  if (State() == FilterState::Stopped) {
    inputs_.clear();
    for (int i = 0; i < PinCount(); ++i) {
      Pin* pin = GetPin(i);
      if (pin->Direction() == PinDirection::Input && pin->IsConnected())
        inputs_.push_back({static_cast<InputPin*>(pin)});
    }
    writer_.reset();
    finished_ = failed_ = false;
  }
  return Filter::Pause();
}

HRESULT AviMux::Stop() {
  // Finish runs before Filter::Stop because it does nothing once the state is Stopped.
  Finish();
  return Filter::Stop();
}

HRESULT AviMux::CreateWriter(const Writing* firstInput, std::span<const std::uint8_t> firstSample) {
  auto* sink = Output()->IsConnected() ? dynamic_cast<FileWriter*>(Output()->ConnectedTo()->Owner()) : nullptr;
  if (!sink || sink->FileName().isEmpty()) return VFW_E_NOT_CONNECTED;
  path_ = sink->TakeFileName();
  const auto refuse = [this](const QString& why) {
    ReportFailure({QStringLiteral("%1: %2").arg(path_, why), QStringLiteral("AVI mux: laying out the streams")});
    return VFW_E_TYPE_NOT_ACCEPTED;
  };
  try {
    writer_ = std::make_unique<AviWriter>(path_);
    for (Writing& in : inputs_) {
      // Only the input that brought the first sample passes its bytes; the others are laid out
      // from their types alone.
      const std::optional<AviStreamSpec> layout =
          StreamSpec(in.pin->ConnectionType(), &in == firstInput ? firstSample : std::span<const std::uint8_t>());
      if (!layout) return refuse(QStringLiteral("the stream of %1 cannot be stored in an AVI file").arg(in.pin->Name()));
      in.stream = writer_->AddStream(*layout);
    }
    for (const auto& [name, text] : info_.Properties()) writer_->SetInfo(name, text);
  } catch (const IoError& e) {
    ReportFailure(WriteFailure(e, QStringLiteral("creating the file")));
    return E_FAIL;
  } catch (const std::invalid_argument& e) {
    return refuse(QString::fromUtf8(e.what()));
  }
  return S_OK;
}

StageFailure AviMux::WriteFailure(const IoError& e, const QString& operation) const {
  return {e.Text(), QStringLiteral("AVI mux: %1").arg(operation)};
}

void AviMux::Fail(HRESULT hr, StageFailure failure) {
  failed_ = true;
  AbortWithFailure(hr, std::move(failure));
}

HRESULT AviMux::ReceiveSample(InputPin& pin, MediaSample& sample) {
  std::lock_guard lock(mutex_);
  // After a failure or a finished file, every sample is refused with E_FAIL.
  if (failed_ || finished_) return E_FAIL;
  Writing* in = nullptr;
  for (Writing& i : inputs_)
    if (i.pin == &pin) in = &i;
  if (!in) return E_UNEXPECTED;
  if (!writer_) {
    const HRESULT hr = CreateWriter(in, sample.Data());
    if (Failed(hr)) {
      writer_.reset();
      Fail(hr, Failure());
      return hr;
    }
  }
  try {
    writer_->WriteSample(in->stream, sample.Data(), sample.IsSyncPoint());
  } catch (const IoError& e) {
    Fail(E_FAIL, WriteFailure(e, QStringLiteral("writing a sample of %1").arg(in->pin->Name())));
    return E_FAIL;
  } catch (const std::invalid_argument& e) {
    Fail(E_FAIL, {QStringLiteral("%1: %2").arg(path_, QString::fromUtf8(e.what())),
                  QStringLiteral("AVI mux: writing a sample of %1").arg(in->pin->Name())});
    return E_FAIL;
  }
  return S_OK;
}

HRESULT AviMux::PinEndOfStream(InputPin& pin) {
  bool all = true;
  {
    // The scope ends before Finish, which locks the same mutex.
    std::lock_guard lock(mutex_);
    for (Writing& i : inputs_) {
      if (i.pin == &pin) i.ended = true;
      all = all && i.ended;
    }
  }
  if (!all) return S_OK;
  const HRESULT hr = Finish();
  // End of stream goes downstream even when closing failed; Finish's result is returned.
  if (Output()->IsConnected()) Output()->DeliverEndOfStream();
  return hr;
}

HRESULT AviMux::Finish() {
  std::lock_guard lock(mutex_);
  // A second call, or one after the stage has stopped, does nothing.
  if (finished_ || State() == FilterState::Stopped) return S_OK;
  finished_ = true;
  // A run that wrote nothing still leaves a valid file with its streams.
  if (!writer_ && !failed_ && !inputs_.empty() && Failed(CreateWriter(nullptr, {}))) writer_.reset();
  // When the writer cannot be created here, no file is closed, and the result is S_OK unless a
  // failure was recorded earlier.
  if (!writer_) return failed_ ? E_FAIL : S_OK;
  try {
    writer_->Close();
  } catch (const IoError& e) {
    // The writer is dropped even when closing throws, so nothing more goes to it.
    writer_.reset();
    ReportFailure(WriteFailure(e, QStringLiteral("closing the file")));
    return E_FAIL;
  }
  writer_.reset();
  return S_OK;
}

}  // namespace tavrin::media
