#pragma once
// The preview module: plays the current video against a clock (paced by
// its sound when it has sound) with the date detector and the overlay in
// its chain, chooses what the player shows (the picture, the sound alone,
// or a message with a code), and offers the seeks of the player, the scene
// list and the scene details.
//
// Everything here runs on the thread that made it (the GUI thread); the
// pictures come from the streaming thread and are handed over queued, as
// the PictureReady signal.
#include "media/MediaSeeking.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QAudioSink;
class QIODevice;
class QTimer;

namespace tavrin {
class TaviFichier;
}
namespace tavrin::avi {
struct WaveFormatEx;
}
namespace tavrin::media {
class Graph;
}
namespace tavrin::filters {
class Tdv_sceneDetect;
class Tdv_Superposer;
class Tdv_deinter;
struct TInlaySettings;
struct TInlayFileFacts;
struct TDVFrameInfo;
struct TCaptionSettings;
}  // namespace tavrin::filters

namespace tavrin::preview {

class PictureSink;
class PreviewClock;
class SoundRing;
class SoundSink;
struct ShownPicture;

// Posted to the main window with the play state (0 paused, 1 playing).
inline constexpr int kWmPlayState = 3027;

class Tviewdm final : public QObject {
  Q_OBJECT
 public:
  // `soundDevice` false keeps the preview silent (and paced by the system
  // clock) even where a sound device exists.
  explicit Tviewdm(QObject* parent = nullptr, bool soundDevice = true);
  ~Tviewdm() override;

  // The whole preview start for `record` (none: nothing is built). The file
  // opens paused on its first frame. False when nothing can be shown.
  bool LoadPreview(const TaviFichier* record);
  void ClearPreview();

  bool PreviewBuilt() const { return built_; }
  int PlayerMessageCode() const { return messageCode_; }
  bool VideoRendered() const { return videoRendered_; }
  bool AudioRendered() const { return audioRendered_; }
  bool IsDvPreview() const { return dvPreview_; }

  // A command takes the file away from the preview until EndCommandBreak,
  // which the end of that command calls.
  void BreakForCommand();
  void EndCommandBreak();
  bool CommandBreak() const { return commandBreak_; }

  std::int64_t PreviewStart() const { return start_; }
  std::int64_t PreviewStop() const { return stop_; }
  // In the preview's time format: frames while the picture is shown and
  // the video has a frame rate, else 100-ns units.
  media::TimeFormat TimeFormat() const { return format_; }
  // The rate the player steps by: the record's frame rate, or 0 when the
  // picture is not shown (the player then steps by time).
  double FrameRate() const { return frameRate_; }
  // The position of the picture in view (of the sound, without picture),
  // in the time format; false when there is no preview.
  bool CurrentPosition(std::int64_t* position) const;

  // Absolute seek that waits for its picture, at most a short while (never
  // without a picture to wait for).
  void SeekAndWait(std::int64_t target);
  // Absolute seek, the stop unchanged, without waiting (the position
  // slider).
  void Seek(std::int64_t target);
  void SeekFrames(std::int64_t n);
  void SeekTime(std::int64_t offset);

  bool IsPlaying() const;
  // The play / pause action: playing runs the pipeline, else it pauses.
  void SetPlaying(bool play);
  void PauseAndReport();
  // The picture in view drawn again (after an overlay setting changed).
  void RefreshStill();
  // The part of the file that plays and that the steps and the slider
  // cover: `start` to `stop` (excluded) in the time format, kept within the
  // file. The position is left where it is.
  void SetPlayRange(std::int64_t start, std::int64_t stop);
  // Days added to the datecodes the captions show (the time-shift dialog
  // moves it live); the picture in view is drawn again.
  void SetDisplayShift(double days);
  double DisplayShift() const { return displayShift_; }

  // Linear, 0 ... 10000.
  void SetVolume(int volume);
  int Volume() const { return volume_; }
  void SetMuted(bool muted);
  bool Muted() const { return muted_; }
  // While the inlay is edited, the end of the file plays on from the start.
  void SetInlayEditing(bool editing) { inlayEditing_ = editing; }

  // The user's inlay settings, the file's facts for the custom lines.
  void ApplyInlaySettings(const filters::TInlaySettings& settings, const filters::TInlayFileFacts* file);

  filters::Tdv_sceneDetect& Detector() { return *detector_; }
  filters::Tdv_Superposer& Overlay() { return *overlay_; }
  // Whether the detector sees the frames of the preview (a DV preview that
  // is not stopped).
  bool DetectorRunning() const;
  // The detector's record of the frame in view.
  filters::TDVFrameInfo ShownFrameInfo() const;
  QImage LastPicture() const;
  bool SoundDevicePresent() const;
  // Sees every sound sample on its way to the device (tests, meters).
  void SetSoundTap(std::function<void(const QByteArray& pcm, const avi::WaveFormatEx& format)> tap);

 signals:
  void PictureReady(const QImage& picture);
  // 3027: 0 paused, 1 playing.
  void PlayStateChanged(int state);
  // The player's state: a message, the sound alone, or the picture.
  void ShowPlayerMessage(int code);
  void ShowAudioOnly(int code);
  void ShowVideo();
  // A seek placed the position slider (0 ... 1000).
  void SliderPosition(int position);

 private:
  bool BuildPreview(const TaviFichier& record);
  void OnComplete(std::uint64_t generation);
  void StartSound();
  void StopSound();
  void ResetSound();
  void SyncSound();
  void ApplyVolume();
  std::int64_t Clamp(std::int64_t target) const;
  std::int64_t ToTime(std::int64_t position) const;
  // Absolute seek, the stop unchanged; no waiting.
  void SeekTo(std::int64_t target);
  void StopSoundClock();

  std::unique_ptr<media::Graph> graph_;
  std::shared_ptr<PreviewClock> clock_;
  std::shared_ptr<filters::Tdv_sceneDetect> detector_;
  std::shared_ptr<filters::Tdv_Superposer> overlay_;
  std::shared_ptr<filters::Tdv_deinter> deinterlacer_;
  std::shared_ptr<PictureSink> pictures_;
  std::shared_ptr<SoundSink> sound_;
  std::shared_ptr<SoundRing> ring_;
  std::mutex tapLock_;
  std::function<void(const QByteArray&, const avi::WaveFormatEx&)> tap_;
  std::unique_ptr<filters::TCaptionSettings> caption_;
  double displayShift_ = 0;

  bool soundDevice_ = true;
  QAudioSink* audio_ = nullptr;
  QIODevice* audioDevice_ = nullptr;
  QTimer* soundTimer_ = nullptr;
  QTimer* presentTimer_ = nullptr;  // shows queued pictures when they are due

  bool built_ = false;
  bool videoRendered_ = false;
  bool audioRendered_ = false;
  bool dvPreview_ = false;
  bool commandBreak_ = false;
  bool inlayEditing_ = false;
  bool waiting_ = false;
  int messageCode_ = 1;
  media::TimeFormat format_ = media::TimeFormat::MediaTime;
  double frameRate_ = 0;
  std::int64_t start_ = 0;
  std::int64_t stop_ = 0;
  std::int64_t frameDuration_ = 0;    // 100 ns, of the picture stream
  std::int64_t segmentStart_ = 0;     // 100 ns: where the stream last started
  std::uint64_t generation_ = 0;      // which build a queued completion belongs to
  int volume_ = 5000;
  bool muted_ = false;
};

}  // namespace tavrin::preview
