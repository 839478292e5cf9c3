/*
 * Fills the scene editor's detail pane. The constructor builds a bold heading, five
 * mouse-selectable labels, a fixed black picture box and a read-only caption box, with the labels
 * on the left, the picture on the right and the caption below. ShowScene fills everything from a
 * TSceneClass and the SceneContext, or clears everything for a null scene. ShowPicture only refits
 * the thumbnail. The event filter turns mouse presses on the picture and on the caption's viewport
 * into PictureClicked and CaptionClicked and consumes those presses.
 */
#include "ui/SceneDetailPane.h"

#include "scenes/SceneClass.h"
#include "scenes/SceneContext.h"
#include "scenes/SceneTimeTexts.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tavrin::ui {

namespace {

// The labels are selectable by mouse so their text can be copied. The object name lets the label
// be found with findChild.
QLabel* DetailLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

SceneDetailPane::SceneDetailPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SceneBase"));
  auto* heading = new QLabel(QStringLiteral("Scenes Editor"), this);
  heading->setObjectName(QStringLiteral("Heading"));
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  heading->setAlignment(Qt::AlignCenter);

  number_ = DetailLabel("LabScene", this);
  // The scene number uses the heading's bold font.
  number_->setFont(bold);
  position_ = DetailLabel("LabPosition", this);
  duration_ = DetailLabel("LabDuree", this);
  timecode_ = DetailLabel("LabTimecode", this);
  datecode_ = DetailLabel("LabDatecode", this);

  picture_ = new QLabel(this);
  picture_->setObjectName(QStringLiteral("ImageScene"));
  // The box is exactly the fitting bounds, 128 by 96, so a fitted picture never overflows it.
  picture_->setFixedSize(kPictureWidth, kPictureHeight);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setStyleSheet(QStringLiteral("background: black;"));
  picture_->setCursor(Qt::PointingHandCursor);
  picture_->setToolTip(QStringLiteral("Go to the frame of this picture"));
  // Presses on the picture end up in eventFilter below.
  picture_->installEventFilter(this);

  caption_ = new QPlainTextEdit(this);
  caption_->setObjectName(QStringLiteral("MemoTitre"));
  // The caption cannot be edited here; a click on it becomes CaptionClicked instead.
  caption_->setReadOnly(true);
  caption_->setFixedHeight(44);
  caption_->setToolTip(QStringLiteral("Edit the title"));
  caption_->viewport()->setCursor(Qt::PointingHandCursor);
  // The filter goes on the viewport because a scroll area's mouse events arrive there, not at the
  // edit itself.
  caption_->viewport()->installEventFilter(this);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  for (QLabel* label : {number_, position_, duration_, timecode_, datecode_}) texts->addWidget(label);
  texts->addStretch();
  auto* row = new QHBoxLayout;
  row->addLayout(texts, 1);
  // The picture stays at the top of the row when the texts beside it are taller.
  row->addWidget(picture_, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->addWidget(heading);
  column->addLayout(row);
  column->addWidget(caption_);
  // As tall as its contents: the list pane below takes the rest.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void SceneDetailPane::ShowScene(const TSceneClass* scene, const SceneContext& context) {
  if (!scene) {
    // A null scene empties every field, including the picture and the caption.
    for (QLabel* label : {number_, position_, duration_, timecode_, datecode_}) label->clear();
    picture_->clear();
    caption_->clear();
    return;
  }
  number_->setText(QStringLiteral("Scene ") + QString::number(scene->Number));
  position_->setText(scene->StartText);
  // The frame count is EndFrame minus FirstFrame. For example, frames 100 to 250 give 150 frames
  // to SceneDurationText.
  duration_->setText(QStringLiteral("Duration ") + SceneDurationText(scene->EndFrame - scene->FirstFrame, context));
  timecode_->setText(scene->TimecodeText);
  datecode_->setText(scene->DatecodeText.trimmed());
  ShowPicture(*scene);
  // The title and subtitle go on two lines, cut to 252 characters in total. A 200-character title
  // plus the newline plus a 100-character subtitle makes 301 characters, so the subtitle's last 49
  // characters are dropped.
  caption_->setPlainText((scene->Title + QStringLiteral("\n") + scene->SubTitle).left(kMaxCaptionLength));
}

void SceneDetailPane::ShowPicture(const TSceneClass& scene) {
  // With no thumbnail the box is emptied and shows its black background.
  if (scene.Thumbnail.isNull()) {
    picture_->clear();
    return;
  }
  // Fitted with its proportions kept and centred in the box.
  picture_->setPixmap(QPixmap::fromImage(scene.Thumbnail.scaled(kPictureWidth, kPictureHeight, Qt::KeepAspectRatio,
                                                                 Qt::SmoothTransformation)));
}

QString SceneDetailPane::CaptionText() const { return caption_->toPlainText(); }

// Returning true consumes the press, so the caption box gets no cursor or selection from it. Every
// other event goes to the default handling.
bool SceneDetailPane::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == picture_) {
      emit PictureClicked();
      return true;
    }
    if (watched == caption_->viewport()) {
      emit CaptionClicked();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tavrin::ui
