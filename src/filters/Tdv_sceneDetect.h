#pragma once
// Watches the DV frames that pass (it never changes them) and turns each
// frame's packs into scene breaks, two caption texts and a record of the last
// frame: datecode, timecode, aspect, audio format, and the header, subcode
// and VAUX blocks of every DIF sequence.
//
// A scene ends where the recording datecode jumps by more than 5 seconds
// (either way), disappears, or comes back after more than 12 frames, and
// where the picture or audio format changes. Each finished scene goes to
// OnSceneBreak as (info at its first frame, info at the first frame after
// it); Stop closes the last one.
//
// Threads: Transform, Stop and the callbacks run on the pipeline's threads;
// the owner sets modes and callbacks between runs. The aspect message is a
// signal, so the window receives it queued on its own thread.
#include "base/DateTime.h"
#include "dv/DvPacks.h"
#include "media/TransInPlaceFilter.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace tavrin::filters {

// What the detector knows about one frame. A field whose pack is missing in
// a frame keeps the previous frame's value; the three Has flags and Datecode
// are set afresh for every frame.
struct TDVFrameInfo {
  std::uint32_t FrameNumber = 0;  // DV frames of the run before this one
  bool HasDatecode = false;
  bool HasTimecode = false;
  bool HasFormat = false;       // both the AAUX source and VAUX source-control packs
  TDateTime Datecode = 0;       // whole seconds; 0 without a datecode
  TTimecodeFields Timecode;
  bool WideScreen = false;
  bool System525 = false;
  std::uint32_t SampleRate = 0;
  std::uint32_t Bits = 0;
  std::uint32_t Channels = 0;
  friend bool operator==(const TDVFrameInfo&, const TDVFrameInfo&) = default;
};

// The caption texts' templates and date formats. In the program they are
// the user's settings, shared by every detector and the overlay; the owner
// hands them over and may change them while a pipeline runs.
struct TCaptionSettings {
  QString Template1 = QStringLiteral("Your template here");
  QString Template2 = QStringLiteral("with datecode=%D, timecode=%T, etc...");
  QString DateFormat1 = QStringLiteral("ddddd");  // for "%D1"
  QString DateFormat2 = QStringLiteral("tt");     // for "%D2"
  double DisplayShift = 0;                         // days added before formatting
};

// The window message the aspect change stood for, kept for the message
// tables (WM_USER + 2004).
inline constexpr int kWmAspectChanged = 3028;

// Carries the aspect change to the main window; connect to it from the
// window's thread so that the call arrives queued there.
class TAspectNotifier : public QObject {
  Q_OBJECT
 signals:
  void AspectChanged(bool wideScreen);
};

// When the caption texts are shown.
enum class TWhenMode : std::uint8_t { Permanently = 0, Once = 1, EachScene = 2, EachDay = 3 };

class TWhenCountdown;

class Tdv_sceneDetect final : public media::TransInPlaceFilter {
 public:
  using SceneBreakProc = std::function<void(const TDVFrameInfo& sceneStart, const TDVFrameInfo& current)>;
  using TextChangeProc = std::function<void(const TDVFrameInfo& info, const QString& text1, const QString& text2)>;
  using StreamEndProc = std::function<void()>;

  static constexpr std::size_t kSavedHeadSize = 480;  // header, 2 subcode and 3 VAUX blocks
  static constexpr std::size_t kSavedHeadSlots = 12;
  using SavedHeadArray = std::array<std::array<std::uint8_t, kSavedHeadSize>, kSavedHeadSlots>;

  Tdv_sceneDetect();
  ~Tdv_sceneDetect() override;

  // Assigned directly by the command that builds the pipeline; they stay
  // assigned across runs.
  SceneBreakProc OnSceneBreak;
  StreamEndProc OnStreamEnd;
  // Cleared by every Stop.
  void SetTextCallback(TextChangeProc proc) { onTextChange_ = std::move(proc); }

  // Sets the mode and shows the texts again for the display time.
  void SetWhenMode(TWhenMode mode);
  TWhenMode WhenMode() const;
  // How long the texts stay after a trigger, converted with the frame
  // duration of the last stream; kept in frames when none is known yet.
  void SetDurationSeconds(int seconds);
  int DisplayFrames() const;
  void SetCaptionSettings(const TCaptionSettings& settings);

  // The last DV frame's record and its saved blocks (slot i: DIF sequence
  // i); read by the stages further down the same pipeline, and by others
  // while the pipeline is paused or stopped.
  const TDVFrameInfo& LastFrameInfo() const { return lastFrameInfo_; }
  // A consistent copy of the last frame's record, safe to take from any
  // thread while the pipeline streams (the player reads it on its timer).
  TDVFrameInfo LastFrameInfoCopy() const;
  const SavedHeadArray& SavedHeads() const { return savedHeads_; }
  // Whether each DV frame is kept whole, for a stage downstream that puts
  // part of the source frame back into the frame made of it; set between
  // runs (the memory is taken when streaming starts).
  void SetKeepFrames(bool on) { keepFrames_ = on; }
  bool KeepFrames() const { return keepFrames_; }
  // The last sample's bytes when it was a DV frame and frames are kept;
  // else empty. Read on the pipeline's thread, like SavedHeads.
  std::span<const std::uint8_t> KeptFrame() const { return {keptFrame_.data(), keptSize_}; }
  // Samples received in the run, DV frames or not.
  std::int64_t SampleCounter() const { return sampleCounter_; }
  std::int64_t AvgFrameDuration() const { return avgFrameDuration_; }
  TAspectNotifier& AspectNotifier() { return aspectNotifier_; }

  media::HRESULT CheckInputType(const media::MediaType& type) override;
  media::HRESULT StartStreaming() override;
  media::HRESULT Transform(media::MediaSample& sample) override;
  media::HRESULT Stop() override;

  media::Guid ClassId() const override;
  bool HasInterface(const media::Guid& iid) const override;

 private:
  void ReadFrame(std::span<const std::uint8_t> frame);
  void UpdateTexts();
  void DetectBreaks();
  void Break();

  TDVFrameInfo currentInfo_;
  TDVFrameInfo lastFrameInfo_;
  mutable std::mutex lastFrameLock_;  // lastFrameInfo_ as other threads read it
  TDVFrameInfo previousInfo_;
  TDVFrameInfo sceneStartInfo_;
  bool firstFrame_ = true;
  TDateTime lastDatecode_ = 0;
  bool lastDatecodeKnown_ = false;
  std::int64_t breakThresholdSeconds_ = 5;
  // The caption rules live beside the detector's header, which they use.
  std::unique_ptr<TWhenCountdown> when_;
  std::int64_t avgFrameDuration_ = 0;
  QString text1_, text2_, lastText1_, lastText2_;
  SavedHeadArray savedHeads_{};
  bool keepFrames_ = false;
  std::vector<std::uint8_t> keptFrame_;
  std::size_t keptSize_ = 0;
  std::int64_t sampleCounter_ = 0;
  TextChangeProc onTextChange_;
  mutable std::mutex settingsLock_;
  TCaptionSettings settings_;
  TAspectNotifier aspectNotifier_;
};

}  // namespace tavrin::filters
