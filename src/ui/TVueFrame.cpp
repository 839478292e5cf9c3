/*
 * Builds and drives the player widget. The constructor creates the picture, the backdrop, the
 * read-only message box, the position slider, the time stamp, the two inlay sliders, the hatched
 * corner square, two bevels, a 40 ms timer and a parentless plate for full screen, then wires them
 * to the action list and the preview. The preview's signals switch the view between the message,
 * audio and video states and feed it pictures and slider positions. The timer polls the preview,
 * fills the display record, emits it and shows it. settingSlider_ is raised around every
 * programmatic slider change, so the value handlers neither seek nor rewrite the inlay anchor.
 */
#include "ui/TVueFrame.h"

#include "app/TCheckAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtActionList.h"
#include "app/TWidestringAction.h"
#include "base/DateFormat.h"
#include "files/AviFichier.h"
#include "filters/Tdv_sceneDetect.h"
#include "preview/Tviewdm.h"
#include "ui/PlayerPicture.h"
#include "ui/PlayerTexts.h"
#include "ui/TLinkEdit.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <exception>

namespace tavrin::ui {

namespace {

// Room above the picture for the position slider, which sits 30 pixels
// above it.
constexpr int kTopMargin = 40;
constexpr int kSideMargin = 25;
constexpr int kBottomMargin = 25;
// Height of each horizontal slider; the vertical inlay slider takes it as its width.
constexpr int kSliderHeight = 22;
// The message box: wide enough for a long path, high enough for the
// longest message.
constexpr int kMessageWidth = 480;
constexpr int kMessageHeight = 300;

const QString kFailureText = QStringLiteral("Please tell Brisko that occured the failure: Error in AfficherCode");

// A 20x20 white square with black diagonal hatching and a one-pixel border; drawing to 19,19 keeps
// the outline inside the pixmap.
QPixmap HatchedSquare() {
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  painter.fillRect(pixmap.rect(), QBrush(Qt::black, Qt::BDiagPattern));
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, 19, 19);
  return pixmap;
}

// Finds an action by id and casts it to the wanted type. The result is null when the id is absent
// or the type differs, so every caller checks it.
template <class A>
A* ActionNamed(TKtActionList& list, const char* id) {
  return dynamic_cast<A*>(list.FindById(QString::fromLatin1(id)));
}

}  // namespace

TVueFrame::TVueFrame(TKtActionList& actions, preview::Tviewdm& preview, QWidget* parent)
    : QWidget(parent), actions_(actions), preview_(preview) {
  panel1_ = new QWidget(this);
  panel1_->setAutoFillBackground(true);
  vw_ = new PlayerPicture(this);
  rxVue_ = new TLinkEdit(this);
  rxVue_->setReadOnly(true);
  rxVue_->setFrameShape(QFrame::NoFrame);
  // A zero-width cursor keeps the read-only box from showing a caret.
  rxVue_->setCursorWidth(0);
  rxVue_->setAlignment(Qt::AlignHCenter);
  rxVue_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rxVue_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The box lies on the backdrop; its text is black whatever the style.
  QPalette box = rxVue_->palette();
  box.setColor(QPalette::Base, Qt::transparent);
  box.setColor(QPalette::Text, Qt::black);
  rxVue_->setPalette(box);
  rxVue_->viewport()->setAutoFillBackground(false);
  rxVue_->resize(kMessageWidth, kMessageHeight);

  tb_ = new QSlider(Qt::Horizontal, this);
  // Works in thousandths of the preview range; tbChanged and Timer1Timer convert with the same
  // 1000 scale.
  tb_->setRange(0, 1000);
  tb_->setToolTip(QStringLiteral("Trackbar to navigate through the video.\r\nOne may also use the arrow keys from the keyboard\r\n"
                                 "as well as F8 and F9 to change the scene."));
  labTimeStamp_ = new QLabel(this);
  labTimeStamp_->setAlignment(Qt::AlignCenter);
  QPalette navy = labTimeStamp_->palette();
  navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
  labTimeStamp_->setPalette(navy);
  labTimeStamp_->setFont(QFont(QStringLiteral("Times New Roman"), 10));

  incrustHorz_ = new QSlider(Qt::Horizontal, this);
  incrustVert_ = new QSlider(Qt::Vertical, this);
  // Both inlay sliders use 0..1000, the scale of the anchor actions, and stay hidden until inlay
  // editing shows them.
  for (QSlider* s : {incrustHorz_, incrustVert_}) {
    s->setRange(0, 1000);
    s->setPageStep(100);
    s->setTickInterval(100);
    s->setTickPosition(QSlider::NoTicks);
    s->hide();
  }
  auto* square = new QLabel(this);
  square->setPixmap(HatchedSquare());
  square->setFixedSize(20, 20);
  square->setCursor(Qt::PointingHandCursor);
  square->setToolTip(QStringLiteral("Click on this corner to display or hide\r\nthe sliders for setting the position of inlay."));
  // Presses on the square reach eventFilter, which flips the inlay-editing action.
  square->installEventFilter(this);
  shape1_ = square;
  for (QWidget** bevel : {&bevelLeft_, &bevelRight_}) {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->hide();
    *bevel = line;
  }
  timer1_ = new QTimer(this);
  timer1_->setInterval(40);
  // Having no parent, the plate is a top-level window that can go full screen; the destructor
  // deletes it.
  plate_ = new PlayerPlate();

  connect(timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(tb_, &QSlider::sliderPressed, this, [this] { tbMouseDown(); });
  // Only user moves seek, because programmatic setValue calls raise settingSlider_ first.
  connect(tb_, &QSlider::valueChanged, this, [this](int value) {
    if (!settingSlider_) tbChanged(value);
  });
  // tbMouseDown stopped the timer so that polling would not pull the slider back during the drag;
  // polling resumes on release.
  connect(tb_, &QSlider::sliderReleased, this, [this] { timer1_->start(); });
  connect(incrustHorz_, &QSlider::valueChanged, this, [this](int value) {
    if (settingSlider_) return;
    if (auto* x = ActionNamed<TIntegerAction>(actions_, "iaIncrustX")) x->SetValue(value);
  });
  connect(incrustVert_, &QSlider::valueChanged, this, [this](int value) {
    if (settingSlider_) return;
    // The anchor's Y counts from the top, as AnchorFromMouse shows, while a vertical slider counts
    // from the bottom. Hence the mirror: a slider value of 300 stores 700.
    if (auto* y = ActionNamed<TIntegerAction>(actions_, "iaIncrustY")) y->SetValue(1000 - value);
  });
  for (QSlider* s : {incrustHorz_, incrustVert_}) {
    connect(s, &QSlider::sliderPressed, this, [this] { InlayPressed(); });
    connect(s, &QSlider::sliderReleased, this, [this] { InlayReleased(); });
  }
  connect(vw_, &PlayerPicture::MousePressed, this, [this](QPoint p) { AnchorFromMouse(p, true); });
  connect(vw_, &PlayerPicture::MouseMoved, this, [this](QPoint p) { AnchorFromMouse(p, false); });
  connect(vw_, &PlayerPicture::MouseReleased, this, [this](QPoint) { RestoreAfterAnchor(); });
  // The plate's size matters only while in full screen.
  connect(plate_, &PlayerPlate::Resized, this, [this] {
    if (fullScreen_) LayoutPlayer();
  });
  connect(plate_, &PlayerPlate::LeaveRequested, this, [this] {
    // Unticks the action so that it matches, then leaves full screen.
    if (auto* full = ActionNamed<TCheckAction>(actions_, "caFullscreen"); full && full->Checked())
      full->SetChecked(false);
    SetFullScreen(false);
  });
  if (auto* edit = ActionNamed<TCheckAction>(actions_, "caEditerIncrust"))
    connect(edit, &QAction::toggled, this, [this](bool on) { SetInlaySlidersVisible(on); });

  connect(&preview_, &preview::Tviewdm::PictureReady, vw_, &PlayerPicture::SetPicture);
  connect(&preview_, &preview::Tviewdm::ShowPlayerMessage, this, &TVueFrame::ShowPlayerMessage);
  connect(&preview_, &preview::Tviewdm::ShowAudioOnly, this, &TVueFrame::ShowAudioOnly);
  connect(&preview_, &preview::Tviewdm::ShowVideo, this, &TVueFrame::ShowVideo);
  // Guarded so that moving the slider here does not seek back to the same place.
  connect(&preview_, &preview::Tviewdm::SliderPosition, this, [this](int position) {
    display_.Slider = position;
    settingSlider_ = true;
    tb_->setValue(position);
    settingSlider_ = false;
  });

  // Starts in the message state. With no video yet the box's text is left as it is, because text
  // is set only when a video is present.
  ShowPlayerMessage(9);
}

// In full screen the picture is the plate's child. It is moved back first so that deleting the
// plate does not delete it too.
TVueFrame::~TVueFrame() {
  // The picture may sit in the plate, which has no parent.
  if (vw_->parent() == plate_) vw_->setParent(this);
  delete plate_;
}

void TVueFrame::SetCurrentVideo(const TaviFichier* video) {
  video_ = video;
  // Clearing the video drops the picture and stops polling; LayoutPlayer then returns at once.
  if (!video_) {
    vw_->Detach();
    timer1_->stop();
  }
  LayoutPlayer();
}

QString TVueFrame::MessageTextOf(int code) const { return PlayerMessageText(code, *video_); }

// Message state: hides the picture controls and puts the backdrop and the box on top. If building
// the text throws, the rest of the switch is skipped and the box shows the failure text.
void TVueFrame::ShowPlayerMessage(int code) {
  try {
    if (video_) rxVue_->SetRichText(MessageTextOf(code));
    state_ = State::Message;
    vw_->Detach();
    shape1_->hide();
    tb_->hide();
    labTimeStamp_->hide();
    panel1_->show();
    rxVue_->show();
    panel1_->raise();
    rxVue_->raise();
  } catch (const std::exception&) {
    rxVue_->SetRichText(kFailureText);
  }
}

// Audio state: the picture is lowered under the backdrop rather than detached, and the slider and
// time stamp stay visible.
void TVueFrame::ShowAudioOnly(int code) {
  try {
    if (video_) rxVue_->SetRichText(MessageTextOf(code));
    state_ = State::Audio;
    vw_->lower();
    shape1_->hide();
    panel1_->show();
    tb_->show();
    labTimeStamp_->show();
    rxVue_->show();
    rxVue_->raise();
    // The slider follows the sound.
    timer1_->start();
  } catch (const std::exception&) {
    rxVue_->SetRichText(kFailureText);
  }
}

// Video state: the picture goes on top and the box is hidden. The inlay sliders are raised again
// only when editing has made them visible.
void TVueFrame::ShowVideo() {
  state_ = State::Video;
  rxVue_->hide();
  vw_->show();
  vw_->raise();
  tb_->show();
  labTimeStamp_->show();
  shape1_->show();
  shape1_->raise();
  if (incrustHorz_->isVisible()) {
    incrustHorz_->raise();
    incrustVert_->raise();
  }
  timer1_->start();
}

QSize TVueFrame::DisplaySize() const {
  if (video_ && video_->Width > 0 && video_->Height > 0) return {video_->Width, video_->Height};
  return rxVue_->size();
}

QRect TVueFrame::PictureArea() const { return area_; }

void TVueFrame::LayoutPlayer() {
  if (!video_) return;
  // The font scales with width: 10 points up to 500 pixels, then width/48, so 960 pixels gives 20
  // points.
  const int fontSize = width() <= 500 ? 10 : width() / 48;
  QFont font = labTimeStamp_->font();
  font.setPointSize(std::max(fontSize, 1));
  labTimeStamp_->setFont(font);
  const int stampHeight = QFontMetrics(font).height() + 4;

  const QSize size = DisplaySize();
  // Full screen fits only the picture to the plate; the other controls are not moved.
  if (fullScreen_) {
    area_ = plate_->rect();
    vw_->setGeometry(FitRect(area_, size.width(), size.height()));
    return;
  }
  // The bottom margin grows to fit the time stamp: with a 20-pixel font height, stampHeight is 24
  // and the margin 28 instead of 25.
  const int bottom = std::max(kBottomMargin, stampHeight + 4);
  // The area inside the margins, never below 1x1 however small the widget gets.
  area_ = QRect(kSideMargin, kTopMargin, std::max(width() - 2 * kSideMargin, 1), std::max(height() - kTopMargin - bottom, 1));
  const QRect fit = FitRect(area_, size.width(), size.height());
  vw_->setGeometry(fit);
  panel1_->setGeometry(fit);
  // The message box is centred in the area and shrinks to it when the area is smaller than
  // 480x300.
  const QSize box(std::min(kMessageWidth, area_.width()), std::min(kMessageHeight, area_.height()));
  rxVue_->setGeometry(QRect(area_.left() + (area_.width() - box.width()) / 2, area_.top() + (area_.height() - box.height()) / 2,
                            box.width(), box.height()));

  // Controls sit around the fitted picture: the position slider 30 pixels above it and 16 wider,
  // the inlay sliders over its bottom and right edges, and the square where those meet.
  const int l = fit.left(), t = fit.top(), w = fit.width(), h = fit.height();
  labTimeStamp_->setGeometry(0, t + h + 4, width(), stampHeight);
  tb_->setGeometry(l - 8, t - 30, w + 16, kSliderHeight);
  incrustHorz_->setGeometry(l - 8, t + h - 4, w + 16, kSliderHeight);
  incrustVert_->setGeometry(l + w - 4, t - 8, kSliderHeight, h + 16);
  shape1_->move(l + w - 4, t + h - 4);
  shape1_->raise();
  bevelLeft_->setGeometry(0, 0, 2, height());
  bevelRight_->setGeometry(width() - 2, 0, 2, height());
}

void TVueFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutPlayer();
}

void TVueFrame::Timer1Timer() {
  if (!video_) return;
  // Without the detector running, the frame texts fall back to dashes.
  if (!preview_.DetectorRunning()) {
    display_.Datecode = QStringLiteral("-");
    display_.Timecode = QStringLiteral("-");
    display_.Audio1.clear();
  } else {
    const filters::TDVFrameInfo info = preview_.ShownFrameInfo();
    // Sound lines are filled only when DvType is 1; otherwise the first is cleared and the second
    // keeps its old text.
    if (video_->DvType == 1) {
      const PlayerAudioLines lines = AudioLinesOf(info);
      display_.Audio1 = lines.line1;
      display_.Audio2 = lines.line2;
    } else {
      display_.Audio1.clear();
    }
    // ImageSize is rewritten only when the record has aspect text, adding 16x9 or 4x3 from the
    // frame's widescreen flag.
    if (!video_->AspectText.isEmpty())
      display_.ImageSize = video_->ImageText + (info.WideScreen ? QStringLiteral(" 16x9)") : QStringLiteral(" 4x3)"));
    QString pattern;
    if (auto* format = ActionNamed<TWidestringAction>(actions_, "waFormatAfficherDatecode")) pattern = format->Value();
    // A frame without a datecode and a pattern the formatter rejects both show N/A.
    display_.Datecode = info.HasDatecode ? FormatDateTime(pattern, info.Datecode).value_or(QStringLiteral("N/A"))
                                         : QStringLiteral("N/A");
    display_.Timecode = PlayerTimecodeText(info);
  }
  std::int64_t position = 0;
  const std::int64_t start = preview_.PreviewStart(), stop = preview_.PreviewStop();
  if (preview_.PreviewBuilt() && preview_.CurrentPosition(&position)) {
    // Thousandths of the range: start 1000, stop 3000, position 2500 gives 750. When stop is not
    // past start, the slider keeps its last value.
    if (stop > start) display_.Slider = std::int32_t((position - start) * 1000 / (stop - start));
    display_.Position = PlayerPositionText(position, preview_.FrameRate());
  }
  emit PositionTextsReady(display_);
  ShowDisplayRecord();
}

void TVueFrame::ShowDisplayRecord() {
  labTimeStamp_->setText(display_.Position);
  // While the user holds the slider, the polled value is not forced onto it.
  if (!tb_->isSliderDown()) {
    settingSlider_ = true;
    tb_->setValue(display_.Slider);
    settingSlider_ = false;
  }
}

void TVueFrame::tbMouseDown() {
  timer1_->stop();
  setFocus();
}

void TVueFrame::tbChanged(int value) {
  const std::int64_t start = preview_.PreviewStart(), stop = preview_.PreviewStop();
  // The inverse of the timer's scale: value 750 over 1000..3000 seeks 2500. Keyboard and page
  // moves restart the timer at once; drags wait for the release.
  preview_.Seek(start + std::int64_t(value) * (stop - start) / 1000);
  if (!tb_->isSliderDown()) timer1_->start();
}

// Refreshes at once instead of waiting for the next tick.
void TVueFrame::StepFrames(std::int64_t n) {
  preview_.SeekFrames(n);
  Timer1Timer();
}

void TVueFrame::StepTime(std::int64_t offset) {
  preview_.SeekTime(offset);
  Timer1Timer();
}

namespace {
void Step(TVueFrame& view, PlayerStep step, double rate, bool forward) {
  // StepAmount decides, from the size, rate and direction, whether the step counts frames or time.
  const PlayerStepAmount a = StepAmount(step, rate, forward);
  if (a.byFrames)
    view.StepFrames(a.amount);
  else
    view.StepTime(a.amount);
}
}  // namespace

// Low, medium and high steps are a frame, a second and a minute, forward or back.
void TVueFrame::aeAvanceLow() { Step(*this, PlayerStep::Frame, preview_.FrameRate(), true); }
void TVueFrame::aeReculeLow() { Step(*this, PlayerStep::Frame, preview_.FrameRate(), false); }
void TVueFrame::aeAvanceMedium() { Step(*this, PlayerStep::Second, preview_.FrameRate(), true); }
void TVueFrame::aeReculeMedium() { Step(*this, PlayerStep::Second, preview_.FrameRate(), false); }
void TVueFrame::aeAvanceHigh() { Step(*this, PlayerStep::Minute, preview_.FrameRate(), true); }
void TVueFrame::aeReculeHigh() { Step(*this, PlayerStep::Minute, preview_.FrameRate(), false); }

// Jumps to the end of the preview range, then refreshes the texts.
void TVueFrame::aeAvanceEnd() {
  preview_.SeekAndWait(preview_.PreviewStop());
  Timer1Timer();
}

void TVueFrame::aeReculeStart() {
  preview_.SeekAndWait(preview_.PreviewStart());
  Timer1Timer();
}

void TVueFrame::SetInlaySlidersVisible(bool visible) {
  // Loads the current anchor under the guard so that the value handlers do not write it back; Y is
  // mirrored as in the handler.
  settingSlider_ = true;
  if (auto* x = ActionNamed<TIntegerAction>(actions_, "iaIncrustX")) incrustHorz_->setValue(x->Value());
  if (auto* y = ActionNamed<TIntegerAction>(actions_, "iaIncrustY")) incrustVert_->setValue(1000 - y->Value());
  settingSlider_ = false;
  incrustHorz_->setVisible(visible);
  incrustVert_->setVisible(visible);
  if (visible) {
    incrustHorz_->raise();
    incrustVert_->raise();
    shape1_->raise();
  }
}

int TVueFrame::EffectiveVolume() const {
  auto* mute = ActionNamed<TCheckAction>(actions_, "caMute");
  // Mute wins; otherwise the volume action is used, and the preview's own volume when that action
  // is missing.
  if (mute && mute->Checked()) return 0;
  auto* volume = ActionNamed<TIntegerAction>(actions_, "iaVolume");
  return volume ? volume->Value() : preview_.Volume();
}

void TVueFrame::InlayPressed() {
  // Acts only when the preview is paused.
  if (preview_.IsPlaying()) return;
  // Playing silently redraws the inlay while the slider moves.
  preview_.SetVolume(0);
  preview_.SetPlaying(true);
}

void TVueFrame::InlayReleased() {
  preview_.SetVolume(EffectiveVolume());
  preview_.SetPlaying(false);
}

void TVueFrame::SetAnchor(int x, int y) {
  // Clamped because the mouse can drag past the picture's edges.
  if (auto* ax = ActionNamed<TIntegerAction>(actions_, "iaIncrustX")) ax->SetValue(std::clamp(x, 0, 1000));
  if (auto* ay = ActionNamed<TIntegerAction>(actions_, "iaIncrustY")) ay->SetValue(std::clamp(y, 0, 1000));
}

void TVueFrame::AnchorFromMouse(QPoint p, bool press) {
  // With the scene editor open, a press only asks for the scene's picture.
  if (press && sceneEditorOpen_) {
    emit ScenePictureRequested();
    return;
  }
  auto* edit = ActionNamed<TCheckAction>(actions_, "caEditerIncrust");
  // A zero-sized picture is skipped, as it would divide by zero below.
  if (!edit || !edit->Checked() || vw_->width() <= 0 || vw_->height() <= 0) return;
  // The press notes whether the preview was built and playing, then plays so the inlay redraws;
  // moves before any press are ignored.
  if (press) {
    anchoring_ = true;
    wasBuilt_ = preview_.PreviewBuilt();
    wasPlaying_ = preview_.IsPlaying();
    preview_.SetPlaying(true);
  }
  if (!anchoring_) return;
  // Maps the point to thousandths: x 160 in a 640-wide picture gives 250.
  SetAnchor(p.x() * 1000 / vw_->width(), p.y() * 1000 / vw_->height());
}

void TVueFrame::RestoreAfterAnchor() {
  if (!anchoring_) return;
  anchoring_ = false;
  // Pauses again only if the preview was built and paused before the press.
  if (wasBuilt_ && !wasPlaying_) preview_.SetPlaying(false);
}

void TVueFrame::SetFullScreen(bool on) {
  // Repeats are ignored, and full screen is refused without a video.
  if (on == fullScreen_) return;
  if (on && !video_) return;
  fullScreen_ = on;
  if (on) {
    vw_->setParent(plate_);
    // Without a window manager a full-screen request changes nothing: the
    // plate is given the screen's rectangle itself.
    if (QScreen* screen = window()->screen() ? window()->screen() : QGuiApplication::primaryScreen())
      plate_->setGeometry(screen->geometry());
    plate_->showFullScreen();
    vw_->show();
    LayoutPlayer();
    plate_->activateWindow();
  } else {
    // Back in this widget the picture is relaid and its stacking restored: raised for video,
    // lowered under the backdrop for audio, left as it is for a message.
    vw_->setParent(this);
    plate_->hide();
    LayoutPlayer();
    if (state_ == State::Video) ShowVideo();
    else if (state_ == State::Audio) vw_->lower(), vw_->show();
  }
}

bool TVueFrame::eventFilter(QObject* watched, QEvent* event) {
  // A press on the square toggles inlay editing and is consumed; the action's toggled signal then
  // shows or hides the sliders.
  if (watched == shape1_ && event->type() == QEvent::MouseButtonPress) {
    if (auto* edit = ActionNamed<TCheckAction>(actions_, "caEditerIncrust")) edit->SetChecked(!edit->Checked());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tavrin::ui
