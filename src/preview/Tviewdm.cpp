#include "preview/Tviewdm.h"

#include "commands/PipelineRun.h"
#include "commands/PreviewGraphs.h"
#include "files/AviFichier.h"
#include "filters/BurnInInlay.h"
#include "filters/Tdv_Superposer.h"
#include "filters/Tdv_deinter.h"
#include "filters/Tdv_sceneDetect.h"
#include "media/Graph.h"
#include "media/Pin.h"
#include "preview/PictureSink.h"
#include "preview/PreviewClock.h"
#include "preview/SoundRing.h"
#include "preview/SoundSink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

namespace tavrin::preview {

using namespace tavrin::media;

namespace {

// A seek waits this long at most for its picture: a picture that does not
// come (a damaged frame, the end of the file) must not hang the window.
constexpr int kSeekWaitMs = 3000;
// Sound is queued this far ahead of its time, in a queue twice as long.
constexpr std::int64_t kSoundLead = 5000000;  // 500 ms
// Pictures are decoded this far ahead of their time, so that the sound,
// which follows them on the one streaming thread, reaches the device early.
constexpr std::int64_t kPictureLead = 3000000;  // 300 ms

// What the sound device pulls: the bytes of the ring, nothing when it is
// empty (the device then idles until more comes).
class RingDevice final : public QIODevice {
 public:
  RingDevice(std::shared_ptr<SoundRing> ring, QObject* parent) : QIODevice(parent), ring_(std::move(ring)) {
    // A device that found the ring empty idles until it is told that more
    // came; the telling crosses from the streaming thread.
    ring_->SetOnWritten([this] { QMetaObject::invokeMethod(this, [this] { emit readyRead(); }, Qt::QueuedConnection); });
  }
  ~RingDevice() override { ring_->SetOnWritten({}); }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return ring_->Available() + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 max) override { return ring_->Read(data, max); }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::shared_ptr<SoundRing> ring_;
};

}  // namespace


Tviewdm::Tviewdm(QObject* parent, bool soundDevice)
    : QObject(parent),
      graph_(commands::NewGraph()),
      clock_(std::make_shared<PreviewClock>()),
      detector_(std::make_shared<filters::Tdv_sceneDetect>()),
      deinterlacer_(std::make_shared<filters::Tdv_deinter>()),
      ring_(std::make_shared<SoundRing>(0)),
      caption_(std::make_unique<filters::TCaptionSettings>()),
      soundDevice_(soundDevice) {
  overlay_ = std::make_shared<filters::Tdv_Superposer>(*detector_);
  graph_->SetSyncSource(clock_);
  graph_->SetEventCallback([this](const GraphEvent& event) {
    if (event.code != EC_COMPLETE) return;
    const std::uint64_t generation = generation_;
    QMetaObject::invokeMethod(this, [this, generation] { OnComplete(generation); }, Qt::QueuedConnection);
  });
  // The preview shows the inlay where the burn-in draws it: the program's
  // own alignment and anchor, until the window applies the user's.
  const filters::TInlaySettings defaults;
  ApplyInlaySettings(defaults, nullptr);
  presentTimer_ = new QTimer(this);
  presentTimer_->setTimerType(Qt::PreciseTimer);
  presentTimer_->setInterval(4);
  connect(presentTimer_, &QTimer::timeout, this, [this] {
    if (pictures_) pictures_->PresentDue();
  });
  soundTimer_ = new QTimer(this);
  soundTimer_->setInterval(20);
  connect(soundTimer_, &QTimer::timeout, this, [this] { SyncSound(); });
}

Tviewdm::~Tviewdm() {
  ClearPreview();
  graph_->SetEventCallback({});
}

void Tviewdm::ApplyInlaySettings(const filters::TInlaySettings& s, const filters::TInlayFileFacts* file) {
  filters::ApplyBurnInInlay(*overlay_, s, 0, file);
  overlay_->SetShowText(s.DisplayInlay);
  overlay_->SetWhenMode(filters::TWhenMode(s.WhenIncrust));
  overlay_->SetDurationSeconds(s.DureeIncrustation);
  overlay_->SetBorderSize(s.BorderSize);
  overlay_->SetDeinterlace(s.Deinterlace);
  // The templates and date formats, with the display shift of the file.
  filters::TCaptionSettings caption = filters::InlayCaptionSettings(s, displayShift_, file);
  *caption_ = caption;
  overlay_->SetCaptionSettings(caption);
  detector_->SetCaptionSettings(caption);
}

bool Tviewdm::LoadPreview(const TaviFichier* record) {
  built_ = false;
  if (!record) {
    ClearPreview();
    return false;
  }
  displayShift_ = record->DisplayShift;
  caption_->DisplayShift = displayShift_;
  overlay_->SetCaptionSettings(*caption_);
  detector_->SetCaptionSettings(*caption_);
  built_ = BuildPreview(*record);
  if (!built_) {
    if (commandBreak_) messageCode_ = commands::kPreviewCommandBreak;
    ClearPreview();
    emit ShowPlayerMessage(messageCode_);
    return false;
  }
  const bool noPicture = record->ImageText == QLatin1String("N/A");
  if (!noPicture && videoRendered_) {
    emit ShowVideo();
  } else if (noPicture || !videoRendered_) {
    const bool fail = !audioRendered_;
    if (noPicture)
      messageCode_ = audioRendered_ ? commands::kPreviewAudioOnly : commands::kPreviewBadAvi;
    else
      messageCode_ = audioRendered_                             ? commands::kPreviewAudioNoCodec
                     : record->AudioText != QLatin1String("N/A") ? commands::kPreviewUnknownAudio
                                                                 : commands::kPreviewNoAudio;
    if (fail) {
      ClearPreview();
      emit ShowPlayerMessage(messageCode_);
      return false;
    }
    emit ShowAudioOnly(messageCode_);
  }
  start_ = 0;
  std::int64_t duration = 0;
  stop_ = Succeeded(graph_->GetDuration(&duration)) ? duration : 0;
  SeekAndWait(start_);
  emit PlayStateChanged(0);
  return true;
}

bool Tviewdm::BuildPreview(const TaviFichier& record) {
  ClearPreview();
  ring_ = std::make_shared<SoundRing>(0);
  pictures_ = std::make_shared<PictureSink>();
  const std::shared_ptr<filters::Tdv_sceneDetect> detector = record.IsDv ? detector_ : nullptr;
  pictures_->OnArrive = [detector](ShownPicture& picture) {
    if (detector) picture.info = detector->LastFrameInfoCopy();
  };
  pictures_->OnPresent = [this](const ShownPicture& picture) {
    QMetaObject::invokeMethod(this, [this, image = picture.image] { emit PictureReady(image); }, Qt::QueuedConnection);
  };
  pictures_->SetLead(kPictureLead);
  const commands::SoundSinkFactory makeSound = [this] {
    // One streaming thread feeds both ends: while paused only the picture
    // may hold it, or a sound sample ahead of the picture would keep the
    // picture from ever coming. Without a picture the sound holds.
    const bool picture = pictures_->Input()->IsConnected();
    auto sink = std::make_shared<SoundSink>(ring_, !picture);
    sink->SetTap([this](const QByteArray& pcm, const avi::WaveFormatEx& format) {
      std::lock_guard lock(tapLock_);
      if (tap_) tap_(pcm, format);
    });
    sound_ = sink;
    return sink;
  };
  const commands::PreviewChain chain =
      record.IsDv ? commands::BuildDvPreviewGraph(*graph_, record.FullName, detector_, overlay_, pictures_, makeSound)
                  : commands::BuildGenericPreviewGraph(*graph_, record.FullName, overlay_, pictures_, makeSound);
  messageCode_ = chain.messageCode;
  videoRendered_ = chain.built && chain.videoRendered;
  audioRendered_ = chain.built && chain.audioRendered;
  dvPreview_ = chain.built && record.IsDv;
  if (!audioRendered_) sound_.reset();

  // A picture that is not shown is stepped by time; the record keeps its
  // rate for everything else that reads it.
  frameRate_ = videoRendered_ ? record.FrameRate : 0;
  frameDuration_ = 0;
  if (videoRendered_)
    if (const auto info = pictures_->Input()->ConnectionType().VideoInfo()) frameDuration_ = info->avgTimePerFrame;
  if (frameDuration_ <= 0 && frameRate_ > 0) frameDuration_ = std::llround(1e7 / frameRate_);
  if (chain.built) {
    graph_->SetTimeFormat(TimeFormat::None);
    format_ = frameRate_ > 0 && frameDuration_ > 0 ? TimeFormat::Frame : TimeFormat::MediaTime;
    if (Failed(graph_->SetTimeFormat(format_))) {
      format_ = TimeFormat::MediaTime;
      graph_->SetTimeFormat(format_);
    }
    if (audioRendered_) StartSound();
  }
  return chain.built;
}

void Tviewdm::ClearPreview() {
  ++generation_;
  // The stream ends first: it writes into the sound device's queue.
  if (ring_) ring_->SetOpen(false);
  presentTimer_->stop();
  graph_->Clear();
  StopSound();
  pictures_.reset();
  sound_.reset();
  built_ = videoRendered_ = audioRendered_ = dvPreview_ = false;
  start_ = stop_ = 0;
  segmentStart_ = 0;
}

void Tviewdm::BreakForCommand() {
  commandBreak_ = true;
  ClearPreview();
}

void Tviewdm::EndCommandBreak() { commandBreak_ = false; }

std::int64_t Tviewdm::Clamp(std::int64_t target) const {
  // The last position that still has a picture: seeking to the stop itself
  // would show nothing.
  std::int64_t last = stop_;
  if (videoRendered_) last = format_ == TimeFormat::Frame ? stop_ - 1 : stop_ - std::max<std::int64_t>(frameDuration_, 1);
  return std::clamp(target, start_, std::max(start_, last));
}

std::int64_t Tviewdm::ToTime(std::int64_t position) const {
  return format_ == TimeFormat::Frame ? position * frameDuration_ : position;
}

void Tviewdm::SeekTo(std::int64_t target) {
  std::int64_t current = target, stop = stop_;
  graph_->SetPositions(&current, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning);
  segmentStart_ = ToTime(target);
  ResetSound();
}

void Tviewdm::SeekAndWait(std::int64_t target) {
  // The wait handles no events, so no other seek, load or close can start
  // inside it.
  if (!built_ || waiting_) return;
  waiting_ = true;
  target = Clamp(target);
  overlay_->ClearFrameShown();
  const std::int64_t shown = pictures_ ? pictures_->Shown() : 0;
  graph_->Pause();
  presentTimer_->stop();
  SeekTo(target);
  StopSoundClock();
  // Without a picture (sound alone) there is nothing to wait for.
  if (videoRendered_ && pictures_ && stop_ > start_) pictures_->WaitShown(shown, kSeekWaitMs);
  waiting_ = false;
  std::int64_t position = 0;
  if (CurrentPosition(&position) && stop_ > 0) emit SliderPosition(int(position * 1000 / stop_));
}

void Tviewdm::Seek(std::int64_t target) {
  if (built_) SeekTo(Clamp(target));
}

void Tviewdm::SeekFrames(std::int64_t n) {
  if (!built_) return;
  std::int64_t position = 0;
  if (!CurrentPosition(&position)) return;
  if (format_ != TimeFormat::Frame) return SeekTime(frameDuration_ > 0 ? n * frameDuration_ : n * 400000);
  SeekTo(Clamp(position + n));
}

void Tviewdm::SeekTime(std::int64_t offset) {
  if (!built_) return;
  std::int64_t position = 0;
  if (!CurrentPosition(&position)) return;
  if (format_ == TimeFormat::Frame) {
    // Frames of the offset, to the nearest.
    const std::int64_t frames = frameDuration_ > 0 ? std::llround(double(offset) / double(frameDuration_)) : 0;
    SeekTo(Clamp(position + frames));
    return;
  }
  SeekTo(Clamp(position + offset));
}

bool Tviewdm::CurrentPosition(std::int64_t* position) const {
  if (!built_ || !position) return false;
  if (videoRendered_ && pictures_ && pictures_->Shown() > 0) {
    const ShownPicture picture = pictures_->Last();
    const std::int64_t time = segmentStart_ + picture.startTime;
    if (format_ == TimeFormat::Frame)
      *position = picture.mediaTime >= 0 ? picture.mediaTime
                                         : std::llround(double(time) / double(std::max<std::int64_t>(frameDuration_, 1)));
    else
      *position = time;
    return true;
  }
  return Succeeded(const_cast<Graph&>(*graph_).GetCurrentPosition(position));
}

bool Tviewdm::IsPlaying() const { return built_ && graph_->State() == FilterState::Running; }

void Tviewdm::SetPlaying(bool play) {
  if (!built_) return;
  if (play) {
    if (graph_->State() == FilterState::Running) return;
    graph_->Run();
    presentTimer_->start();
    if (audio_) {
      audio_->resume();
      soundTimer_->start();
    }
  } else {
    presentTimer_->stop();
    if (graph_->State() != FilterState::Running) return graph_->Pause(), void();
    graph_->Pause();
    StopSoundClock();
  }
}

void Tviewdm::PauseAndReport() {
  if (!built_ || graph_->State() == FilterState::Paused) return;
  SetPlaying(false);
  emit PlayStateChanged(0);
}

void Tviewdm::RefreshStill() {
  if (!built_ || IsPlaying()) return;
  std::int64_t position = 0;
  if (CurrentPosition(&position)) SeekAndWait(position);
}

void Tviewdm::SetPlayRange(std::int64_t start, std::int64_t stop) {
  if (!built_) return;
  std::int64_t duration = 0;
  if (!Succeeded(graph_->GetDuration(&duration))) return;
  start_ = std::clamp<std::int64_t>(start, 0, duration);
  stop_ = std::clamp<std::int64_t>(stop, start_, duration);
  std::int64_t current = 0, end = stop_;
  graph_->SetPositions(&current, AM_SEEKING_NoPositioning, &end, AM_SEEKING_AbsolutePositioning);
}

void Tviewdm::SetDisplayShift(double days) {
  displayShift_ = days;
  caption_->DisplayShift = days;
  overlay_->SetCaptionSettings(*caption_);
  detector_->SetCaptionSettings(*caption_);
  RefreshStill();
}

void Tviewdm::OnComplete(std::uint64_t generation) {
  if (generation != generation_ || !built_) return;
  SeekAndWait(start_);
  if (inlayEditing_) {
    SetPlaying(true);
    emit PlayStateChanged(1);
  } else {
    emit PlayStateChanged(0);
  }
}

bool Tviewdm::DetectorRunning() const { return dvPreview_ && graph_->State() != FilterState::Stopped; }

filters::TDVFrameInfo Tviewdm::ShownFrameInfo() const {
  return pictures_ && dvPreview_ ? pictures_->Last().info : filters::TDVFrameInfo{};
}

QImage Tviewdm::LastPicture() const { return pictures_ ? pictures_->Last().image : QImage(); }

void Tviewdm::SetSoundTap(std::function<void(const QByteArray&, const avi::WaveFormatEx&)> tap) {
  std::lock_guard lock(tapLock_);
  tap_ = std::move(tap);
}

bool Tviewdm::SoundDevicePresent() const { return soundDevice_ && !QMediaDevices::defaultAudioOutput().isNull(); }

void Tviewdm::StartSound() {
  if (!sound_ || !SoundDevicePresent()) return;
  const avi::WaveFormatEx wave = sound_->Format();
  QAudioFormat format;
  format.setSampleRate(int(wave.samplesPerSec));
  format.setChannelCount(wave.channels);
  format.setSampleFormat(QAudioFormat::Int16);
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (!device.isFormatSupported(format)) return;
  const qsizetype second = qsizetype(wave.samplesPerSec) * wave.channels * 2;
  ring_ = std::make_shared<SoundRing>(second * 2 * kSoundLead / 10000000);
  // The sink was made with the first ring; it is given the one of the device.
  sound_->SetRing(ring_);
  ring_->SetOpen(true);
  ring_->SetBytesPerSecond(second);
  sound_->SetLead(kSoundLead);
  audioDevice_ = new RingDevice(ring_, this);
  audioDevice_->open(QIODevice::ReadOnly);
  audio_ = new QAudioSink(device, format, this);
  ApplyVolume();
  audio_->start(audioDevice_);
  audio_->suspend();
}

void Tviewdm::StopSound() {
  soundTimer_->stop();
  if (ring_) ring_->SetOpen(false);
  if (audio_) {
    audio_->stop();
    delete audio_;
    audio_ = nullptr;
  }
  delete audioDevice_;
  audioDevice_ = nullptr;
}

void Tviewdm::StopSoundClock() {
  soundTimer_->stop();
  if (audio_) audio_->suspend();
}

void Tviewdm::ResetSound() {
  if (!audio_) return;
  // What the device still holds belongs to the old position.
  const bool playing = graph_->State() == FilterState::Running;
  audio_->stop();
  ring_->Clear();
  audio_->start(audioDevice_);
  if (!playing) audio_->suspend();
}

void Tviewdm::SyncSound() {
  if (!audio_ || !IsPlaying() || audio_->state() != QAudio::ActiveState) return;
  // The byte heard now: what the device took, less what it still holds.
  const qint64 held = std::max<qint64>(audio_->bufferSize() - audio_->bytesFree(), 0);
  const qint64 heard = ring_->Consumed() - held;
  if (heard <= 0) return;
  if (const std::optional<std::int64_t> due = ring_->DueAt(heard)) clock_->SyncSound(*due);
}

void Tviewdm::SetVolume(int volume) {
  volume_ = std::clamp(volume, 0, 10000);
  ApplyVolume();
}

void Tviewdm::SetMuted(bool muted) {
  muted_ = muted;
  ApplyVolume();
}

void Tviewdm::ApplyVolume() {
  if (audio_) audio_->setVolume(muted_ ? 0.0 : volume_ / 10000.0);
}

}  // namespace tavrin::preview
