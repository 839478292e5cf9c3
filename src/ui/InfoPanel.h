#pragma once
// The file information panel: the current video's name, datecode, timecode,
// codec, picture size, duration, frame rate and sound, the marks of its
// scene and subtitle files, and the progress gauge of the running command.
// The texts come from FileInfoModel; the panel only shows them.
#include "files/DisplaySettings.h"
#include "files/FileInfoModel.h"

#include <QWidget>

class QLabel;
class QMenu;
class QProgressBar;
class QFrame;

namespace tavrin {
class TaviFichier;
}

namespace tavrin::ui {

// The pixel height the name label's font takes so that `textWidth` (measured
// at 13 pixels) fits into `available`, never below 8 points at `dpi`.
int FittedNamePixelHeight(int textWidth, int available, double dpi);

class TBaseFrame : public QWidget {
 public:
  explicit TBaseFrame(QWidget* parent = nullptr);

  void ShowFileInfo(const TaviFichier* record, const TDisplaySettings& display);
  void ClearFileInfo();
  const FileInfoModel& Shown() const { return shown_; }

  // The position texts of the player's timer.
  void SetPositionTexts(const QString& datecode, const QString& timecode);
  void SetAudioTexts(const QString& audio1, const QString& audio2);
  void SetPictureSizeText(const QString& text);

  // The command's progress.
  void StartGauge(int maximum);
  void SetGauge(int position);
  void EndGauge();
  QProgressBar* Gauge() const { return gauge_; }

  // Shown on a right click (the copy menu).
  void SetCopyMenu(QMenu* menu) { copyMenu_ = menu; }

  // The labels' texts, as the copy menu takes them.
  QString NameText() const;
  QString DatecodeText() const;
  QString TimecodeText() const;
  QString CodecText() const;
  QString ImageText() const;
  QString DurationText() const;
  QString FpsText() const;
  QString Audio1Text() const;
  QString Audio2Text() const;
  QLabel* NameLabel() const { return labNom_; }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitName();

  FileInfoModel shown_;
  QFrame* bevel1_ = nullptr;
  QLabel* labNom_ = nullptr;
  QLabel* labDatecode_ = nullptr;
  QLabel* labDecalage_ = nullptr;
  QLabel* labScn_ = nullptr;
  QLabel* labSrt_ = nullptr;
  QLabel* labTimecode_ = nullptr;
  QLabel* labCodec_ = nullptr;
  QLabel* labImage_ = nullptr;
  QLabel* labDuree_ = nullptr;
  QLabel* labFps_ = nullptr;
  QLabel* labAudio1_ = nullptr;
  QLabel* labAudio2_ = nullptr;
  QProgressBar* gauge_ = nullptr;
  QMenu* copyMenu_ = nullptr;
};

}  // namespace tavrin::ui
