#include "filters/Tdv_sceneDetect.h"

#include "dv/DvFrame.h"
#include "dv/DvSystem.h"
#include "filters/CaptionRules.h"
#include "filters/FilterIdentity.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tavrin::filters {

using namespace media;

namespace {

// A datecode that comes back within this many frames of the scene's start
// belongs to the scene (a short drop-out of the date packs).
constexpr std::int64_t kReentryGapFrames = 12;
// Datecodes are whole seconds, so their differences are compared as whole
// seconds: a double step of exactly 5 s must not read as 5.0000001 s.
std::int64_t SecondsBetween(TDateTime later, TDateTime earlier) {
  return std::llround((later - earlier) * 86400.0);
}

}  // namespace

Tdv_sceneDetect::Tdv_sceneDetect() : TransInPlaceFilter(false), when_(std::make_unique<TWhenCountdown>()) {}

Tdv_sceneDetect::~Tdv_sceneDetect() = default;

media::Guid Tdv_sceneDetect::ClassId() const { return kSceneDetectIdentity.classId; }

bool Tdv_sceneDetect::HasInterface(const media::Guid& iid) const { return iid == kOwnFilterInterface; }

void Tdv_sceneDetect::SetWhenMode(TWhenMode mode) { when_->SetWhenMode(mode); }

TWhenMode Tdv_sceneDetect::WhenMode() const { return when_->Mode(); }

void Tdv_sceneDetect::SetDurationSeconds(int seconds) { when_->SetDurationSeconds(seconds, avgFrameDuration_); }

int Tdv_sceneDetect::DisplayFrames() const { return when_->DisplayFrames(); }

void Tdv_sceneDetect::SetCaptionSettings(const TCaptionSettings& settings) {
  std::lock_guard lock(settingsLock_);
  settings_ = settings;
}

HRESULT Tdv_sceneDetect::CheckInputType(const MediaType& type) {
  if (type.majorType == media::MEDIATYPE_Interleaved) return S_OK;
  if (type.majorType == media::MEDIATYPE_Video && type.subtype == media::MEDIASUBTYPE_dvsd) return S_OK;
  return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT Tdv_sceneDetect::StartStreaming() {
  const HRESULT hr = TransInPlaceFilter::StartStreaming();
  if (Failed(hr)) return hr;
  keptSize_ = 0;
  if (keepFrames_) keptFrame_.resize(DvSystemFacts(DvSystem::System625_50).frameSize);
  const MediaType& type = Input()->ConnectionType();
  if (type.format.empty()) return S_FALSE;
  // An interleaved stream's DVINFO carries no frame duration: the system's
  // own duration stands in, else the previous stream's is kept.
  const std::optional<media::VideoInfoHeader> info = type.VideoInfo();
  if (info && info->avgTimePerFrame > 0) {
    avgFrameDuration_ = info->avgTimePerFrame;
  } else if (const std::optional<DvSystem> system = media::DvSystemOfType(type)) {
    avgFrameDuration_ = media::DvFrameDuration(*system);
  }
  when_->Restart();
  lastText1_.clear();
  lastText2_.clear();
  sampleCounter_ = 0;
  currentInfo_.FrameNumber = 0;
  return S_OK;
}

void Tdv_sceneDetect::ReadFrame(std::span<const std::uint8_t> frame) {
  TDVFrameInfo& info = currentInfo_;
  info.HasDatecode = false;
  info.Datecode = 0;
  if (const std::optional<TDatecodeFields> d = ReadDatecode(frame)) {
    if (const std::optional<TDateTime> when = EncodeDateTime(d->Year, d->Month, d->Day, d->Hour, d->Minute, d->Second)) {
      info.Datecode = *when;
      info.HasDatecode = true;
    }
  }
  const std::optional<TTimecodeFields> timecode = ReadTimecode(frame);
  info.HasTimecode = timecode.has_value();
  if (timecode) info.Timecode = *timecode;

  const std::optional<TDvAudioInfo> audio = ReadAudioInfo(frame);
  if (audio) {
    info.SampleRate = audio->SampleRate;
    info.Bits = audio->Bits;
    info.Channels = audio->Channels;
  }
  const std::optional<bool> wide = ReadWideScreen(frame);
  if (wide) info.WideScreen = *wide;
  if (info.WideScreen != previousInfo_.WideScreen) emit aspectNotifier_.AspectChanged(info.WideScreen);
  if (const std::optional<bool> is525 = ReadSystem525(frame)) info.System525 = *is525;
  info.HasFormat = audio.has_value() && wide.has_value();
}

void Tdv_sceneDetect::UpdateTexts() {
  if (!when_->Showing()) {
    if (onTextChange_ && (!lastText1_.isEmpty() || !lastText2_.isEmpty())) {
      onTextChange_(currentInfo_, QString(), QString());
      lastText1_.clear();
      lastText2_.clear();
    }
    return;
  }
  TCaptionSettings settings;
  {
    // Copies share the strings' data: no allocation here.
    std::lock_guard lock(settingsLock_);
    settings = settings_;
  }
  const TDVFrameInfo& info = currentInfo_;
  TCaptionParts parts;
  MakeCaptionParts(info, settings, parts);
  text1_ = FillCaption(settings.Template1, parts);
  text2_ = FillCaption(settings.Template2, parts);
  if (onTextChange_ && (text1_ != lastText1_ || text2_ != lastText2_)) {
    onTextChange_(info, text1_, text2_);
    lastText1_ = text1_;
    lastText2_ = text2_;
  }
}

void Tdv_sceneDetect::Break() {
  if (OnSceneBreak) OnSceneBreak(sceneStartInfo_, currentInfo_);
  sceneStartInfo_ = currentInfo_;
}

void Tdv_sceneDetect::DetectBreaks() {
  const TDVFrameInfo& info = currentInfo_;
  if (sceneStartInfo_.HasFormat && info.HasFormat &&
      (info.WideScreen != sceneStartInfo_.WideScreen || info.System525 != sceneStartInfo_.System525 ||
       info.SampleRate != sceneStartInfo_.SampleRate || info.Bits != sceneStartInfo_.Bits)) {
    Break();
    // The new format's first datecode starts afresh.
    lastDatecodeKnown_ = false;
  }
  const bool had = previousInfo_.HasDatecode;
  if (!info.HasDatecode && had && info.FrameNumber > 0) {
    Break();
  } else if (info.HasDatecode && !had) {
    const std::int64_t gap = std::int64_t(info.FrameNumber) - std::int64_t(sceneStartInfo_.FrameNumber);
    if (std::llabs(gap) > kReentryGapFrames) Break();
    lastDatecode_ = info.Datecode;
  } else if (info.HasDatecode && had) {
    if (lastDatecodeKnown_ && std::llabs(SecondsBetween(info.Datecode, lastDatecode_)) > breakThresholdSeconds_)
      Break();
    lastDatecode_ = info.Datecode;
    lastDatecodeKnown_ = true;
  }
}

HRESULT Tdv_sceneDetect::Transform(media::MediaSample& sample) {
  const std::span<const std::uint8_t> frame = sample.Data();
  // The stream was judged DV by its frames (IsDvFrame) before it got here; a
  // damaged frame of a DV frame's size is still read and counted, so that
  // frame numbers stay those of the file.
  const std::optional<DvSystem> system = DvSystemForFrameSize(frame.size());
  if (!system) {
    keptSize_ = 0;
    ++sampleCounter_;
    return S_OK;
  }
  if (keepFrames_ && frame.size() <= keptFrame_.size()) {
    std::memcpy(keptFrame_.data(), frame.data(), frame.size());
    keptSize_ = frame.size();
  } else {
    keptSize_ = 0;
  }
  previousInfo_ = currentInfo_;
  ReadFrame(frame);
  when_->Step(currentInfo_.HasDatecode, currentInfo_.Datecode);
  UpdateTexts();
  DetectBreaks();
  if (firstFrame_) {
    sceneStartInfo_ = currentInfo_;
    firstFrame_ = false;
  }
  {
    std::lock_guard lock(lastFrameLock_);
    lastFrameInfo_ = currentInfo_;
  }
  const int sequences = DvSystemFacts(*system).difSequences;
  for (int i = 0; i < sequences; ++i)
    std::memcpy(savedHeads_[std::size_t(i)].data(), frame.data() + std::size_t(i) * kDifSequenceSize, kSavedHeadSize);
  ++currentInfo_.FrameNumber;
  ++sampleCounter_;
  return S_OK;
}

TDVFrameInfo Tdv_sceneDetect::LastFrameInfoCopy() const {
  std::lock_guard lock(lastFrameLock_);
  return lastFrameInfo_;
}

HRESULT Tdv_sceneDetect::Stop() {
  // The last scene ends at the end of the stream: CurrentInfo's number is
  // now the run's frame count.
  if (OnSceneBreak) OnSceneBreak(sceneStartInfo_, currentInfo_);
  if (onTextChange_ && (!lastText1_.isEmpty() || !lastText2_.isEmpty()))
    onTextChange_(currentInfo_, QString(), QString());
  if (OnStreamEnd) OnStreamEnd();
  const HRESULT hr = TransInPlaceFilter::Stop();

  sceneStartInfo_.FrameNumber = 0;
  sceneStartInfo_.HasDatecode = false;
  sceneStartInfo_.HasTimecode = false;
  sceneStartInfo_.HasFormat = false;
  firstFrame_ = true;
  currentInfo_.FrameNumber = 0;
  // The next run's first frame counts as following a frame with a datecode,
  // so its datecode seeds the comparison at once.
  currentInfo_.HasDatecode = true;
  lastDatecode_ = 0;
  lastDatecodeKnown_ = false;
  breakThresholdSeconds_ = 5;
  when_->Clear();
  onTextChange_ = nullptr;
  return hr;
}

}  // namespace tavrin::filters
