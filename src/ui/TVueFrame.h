#pragma once
// The player: the preview's picture, the position slider above it, the
// time stamp under it, the message box that replaces the picture when the
// file cannot be shown, and the two sliders and the corner square that
// place the inlay. A 40 ms timer reads the datecode, timecode and sound
// format of the frame in view and the position, and hands the texts on.
#include "ui/WindowMessages.h"

#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>

class QLabel;
class QSlider;
class QTimer;
class TLinkEdit;

namespace tavrin {
class TaviFichier;
class TKtActionList;
class TCheckAction;
class TIntegerAction;
namespace preview {
class Tviewdm;
}
}  // namespace tavrin

namespace tavrin::ui {

class PlayerPicture;
class PlayerPlate;


class TVueFrame final : public QWidget {
  Q_OBJECT
 public:
  enum class State { Message, Audio, Video };

  // `actions`: the main window's list (the inlay anchor, inlay editing,
  // full screen, volume, mute, the datecode pattern). `preview` shows its
  // pictures and states here.
  TVueFrame(TKtActionList& actions, preview::Tviewdm& preview, QWidget* parent = nullptr);
  ~TVueFrame() override;

  // The record of the current video, or none; the caller keeps it alive.
  void SetCurrentVideo(const TaviFichier* video);
  const TaviFichier* CurrentVideo() const { return video_; }

  void ShowPlayerMessage(int code);
  void ShowAudioOnly(int code);
  void ShowVideo();
  State PlayerState() const { return state_; }
  void LayoutPlayer();
  // Where the last layout fitted the picture in.
  QRect PictureArea() const;
  void Timer1Timer();
  const TDisplayRecord& Display() const { return display_; }
  // The texts of the display record in the labels and the slider (what the
  // window's handler of message 3026 does for the player).
  void ShowDisplayRecord();

  void aeAvanceLow();
  void aeReculeLow();
  void aeAvanceMedium();
  void aeReculeMedium();
  void aeAvanceHigh();
  void aeReculeHigh();
  void aeAvanceEnd();
  void aeReculeStart();
  void StepFrames(std::int64_t n);
  void StepTime(std::int64_t offset);

  void SetFullScreen(bool on);
  bool IsFullScreen() const { return fullScreen_; }
  void SetSceneEditorOpen(bool open) { sceneEditorOpen_ = open; }
  void SetInlaySlidersVisible(bool visible);

  // The controls, by their roles.
  PlayerPicture* Picture() const { return vw_; }
  QWidget* Backdrop() const { return panel1_; }
  TLinkEdit* MessageBox() const { return rxVue_; }
  QSlider* PositionSlider() const { return tb_; }
  QLabel* TimeStamp() const { return labTimeStamp_; }
  QSlider* InlayHorizontal() const { return incrustHorz_; }
  QSlider* InlayVertical() const { return incrustVert_; }
  QWidget* CornerSquare() const { return shape1_; }
  QWidget* BevelLeft() const { return bevelLeft_; }
  QWidget* BevelRight() const { return bevelRight_; }
  PlayerPlate* Plate() const { return plate_; }
  QTimer* Timer() const { return timer1_; }

 signals:
  // The timer's texts are ready (message 3026).
  void PositionTextsReady(const tavrin::ui::TDisplayRecord& record);
  // A press in the picture while the scene editor is open: the scene's
  // picture is to be taken.
  void ScenePictureRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void tbChanged(int value);
  void tbMouseDown();
  void InlayPressed();
  void InlayReleased();
  void AnchorFromMouse(QPoint position, bool press);
  void SetAnchor(int x, int y);
  void RestoreAfterAnchor();
  QString MessageTextOf(int code) const;
  // The picture's size as the layout takes it: the record's, else the
  // message box's (the record is not written).
  QSize DisplaySize() const;
  int EffectiveVolume() const;

  TKtActionList& actions_;
  preview::Tviewdm& preview_;
  const TaviFichier* video_ = nullptr;
  State state_ = State::Message;
  TDisplayRecord display_;
  bool fullScreen_ = false;
  bool sceneEditorOpen_ = false;
  bool anchoring_ = false;
  bool wasPlaying_ = false;
  bool wasBuilt_ = false;
  bool settingSlider_ = false;  // a slider moved by the program, not the user
  QRect area_;

  PlayerPicture* vw_ = nullptr;
  QWidget* panel1_ = nullptr;
  TLinkEdit* rxVue_ = nullptr;
  QSlider* tb_ = nullptr;
  QLabel* labTimeStamp_ = nullptr;
  QSlider* incrustHorz_ = nullptr;
  QSlider* incrustVert_ = nullptr;
  QWidget* shape1_ = nullptr;
  QWidget* bevelLeft_ = nullptr;
  QWidget* bevelRight_ = nullptr;
  QTimer* timer1_ = nullptr;
  PlayerPlate* plate_ = nullptr;
};

}  // namespace tavrin::ui
