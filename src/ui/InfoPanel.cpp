/*
 * Lays out the file information panel and fills it. ShowFileInfo takes its texts from a
 * FileInfoModel built for the record and display settings, and ClearFileInfo resets to the default
 * model. Narrower setters update single labels while the player runs. The name at the top shrinks
 * its font to fit the framed box; FitName recomputes it whenever the text or the panel's width
 * changes, and FittedNamePixelHeight does the arithmetic. A progress gauge shares the last row
 * with the scene and subtitle marks and is shown only between StartGauge and EndGauge.
 */
#include "ui/InfoPanel.h"

#include "files/AviFichier.h"
#include "ui/PlainText.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>

#include <algorithm>

namespace tavrin::ui {
namespace {

// The name's full pixel size. FitName always measures the text at this size before scaling it.
constexpr int kNameHeight = 13;  // pixels
constexpr int kMinNamePoints = 8;

QLabel* Caption(QWidget* parent, const char* text) {
  auto* label = NewPlainLabel(parent, QString::fromLatin1(text));
  label->setStyleSheet(QStringLiteral("color: #404040;"));
  return label;
}

}  // namespace

// Scales the full height by available/textWidth when the text is too wide. A 260-pixel text in 130
// pixels gives 13 * 130 / 260 = 6. At 96 dpi the minimum is int((8 * 96 + 71) / 72) = 11, so 11 is
// returned.
int FittedNamePixelHeight(int textWidth, int available, double dpi) {
  int height = kNameHeight;
  // A negative available width counts as 0, which leaves only the minimum. The textWidth > 0 test
  // keeps a zero width from becoming a divisor.
  if (textWidth > available && textWidth > 0) height = kNameHeight * std::max(available, 0) / textWidth;
  // 8 points in pixels, rounded up so the text is never smaller.
  const int minimum = int((kMinNamePoints * dpi + 71) / 72);
  // The minimum wins even when the text then overflows the box.
  return std::max(height, minimum);
}

TBaseFrame::TBaseFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("BaseFrame"));
  setAutoFillBackground(true);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(1);

  bevel1_ = new QFrame(this);
  bevel1_->setObjectName(QStringLiteral("Bevel1"));
  bevel1_->setFrameShape(QFrame::StyledPanel);
  auto* nameBox = new QGridLayout(bevel1_);
  nameBox->setContentsMargins(5, 2, 5, 2);
  labNom_ = NewPlainLabel(bevel1_);
  labNom_->setObjectName(QStringLiteral("LabNom"));
  labNom_->setAlignment(Qt::AlignCenter);
  // A long name shrinks its font, never the column.
  labNom_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QFont nameFont = labNom_->font();
  nameFont.setBold(true);
  nameFont.setPixelSize(kNameHeight);
  labNom_->setFont(nameFont);
  nameBox->addWidget(labNom_, 0, 0);
  // The name box spans all three grid columns of row 0.
  grid->addWidget(bevel1_, 0, 0, 1, 3);

  int row = 1;
  // Each call puts a caption in column 0 and a selectable value spanning columns 1 and 2 on the
  // next row. Value labels ignore their text width, so a long text never widens the panel.
  const auto add = [&](const char* caption, QLabel*& value, const char* name) {
    grid->addWidget(Caption(this, caption), row, 0);
    value = NewPlainLabel(this);
    value->setObjectName(QString::fromLatin1(name));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(value, row, 1, 1, 2);
    ++row;
  };
  add("Datecode", labDatecode_, "labDatecode");
  // The display shift has no caption and sits on the row under the datecode, just as the second
  // audio line sits under the first.
  labDecalage_ = NewPlainLabel(this);
  labDecalage_->setObjectName(QStringLiteral("labDecalage"));
  labDecalage_->setStyleSheet(QStringLiteral("color: maroon;"));
  grid->addWidget(labDecalage_, row++, 1, 1, 2);
  add("Timecode", labTimecode_, "LabTimecode");
  add("Codec", labCodec_, "LabCodec");
  add("Image", labImage_, "LabImage");
  add("Duration", labDuree_, "LabDuree");
  add("Framerate", labFps_, "labFPS");
  add("Audio", labAudio1_, "LabAudio1");
  labAudio2_ = NewPlainLabel(this);
  labAudio2_->setObjectName(QStringLiteral("LabAudio2"));
  grid->addWidget(labAudio2_, row++, 1, 1, 2);

  labScn_ = NewPlainLabel(this, QStringLiteral("scn"));
  labScn_->setObjectName(QStringLiteral("labscn"));
  labSrt_ = NewPlainLabel(this, QStringLiteral("srt"));
  labSrt_->setObjectName(QStringLiteral("labsrt"));
  // The scene and subtitle marks start hidden; ShowFileInfo shows each one from its flag in the
  // model.
  for (QLabel* mark : {labScn_, labSrt_}) {
    mark->setStyleSheet(QStringLiteral("color: white; background: #3a6ea5; padding: 0 4px;"));
    mark->hide();
  }
  auto* marks = new QHBoxLayout;
  marks->addWidget(labScn_);
  marks->addWidget(labSrt_);
  marks->addStretch();
  // Marks and gauge share the last row: the marks take columns 0 and 1 and the gauge column 2,
  // with columns 1 and 2 stretching equally.
  grid->addLayout(marks, row, 0, 1, 2);

  gauge_ = new QProgressBar(this);
  gauge_->setObjectName(QStringLiteral("Gauge"));
  gauge_->setTextVisible(false);
  gauge_->setMaximumHeight(12);
  gauge_->hide();
  grid->addWidget(gauge_, row, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  // Starts empty, which also fits the font of the default name.
  ClearFileInfo();
}

void TBaseFrame::ShowFileInfo(const TaviFichier* record, const TDisplaySettings& display) {
  // A null record leaves the panel as it was; only ClearFileInfo empties it.
  if (!record) return;
  // The whole model is kept so that Shown() returns it, even after the setters below change single
  // labels.
  shown_ = tavrin::ShowFileInfo(record, display);
  labNom_->setText(shown_.Name);
  labDatecode_->setText(shown_.Datecode);
  labDecalage_->setText(shown_.DisplayShift);
  labDecalage_->setVisible(shown_.DisplayShiftVisible);
  labScn_->setVisible(shown_.ScnVisible);
  labSrt_->setVisible(shown_.SrtVisible);
  labTimecode_->setText(shown_.Timecode);
  labCodec_->setText(shown_.Codec);
  labImage_->setText(shown_.Image);
  labDuree_->setText(shown_.Duration);
  labFps_->setText(shown_.Fps);
  labAudio1_->setText(shown_.Audio1);
  labAudio2_->setText(shown_.Audio2);
  setToolTip(PlainToolTip(shown_.Hint));
  // Refitted after the text changes, since the font size depends on the name's width.
  FitName();
}

void TBaseFrame::ClearFileInfo() {
  // The name takes the default model's Name rather than being cleared; the other labels are
  // emptied and the marks hidden.
  shown_ = FileInfoModel();
  labNom_->setText(shown_.Name);
  for (QLabel* label : {labDatecode_, labTimecode_, labCodec_, labImage_, labDuree_, labFps_, labAudio1_, labAudio2_,
                        labDecalage_})
    label->clear();
  labDecalage_->hide();
  labScn_->hide();
  labSrt_->hide();
  setToolTip({});
  FitName();
}

// These setters change only the labels, not shown_. After them, the text getters below and Shown()
// can differ.
void TBaseFrame::SetPositionTexts(const QString& datecode, const QString& timecode) {
  labDatecode_->setText(datecode);
  labTimecode_->setText(timecode);
}

void TBaseFrame::SetAudioTexts(const QString& audio1, const QString& audio2) {
  labAudio1_->setText(audio1);
  labAudio2_->setText(audio2);
}

void TBaseFrame::SetPictureSizeText(const QString& text) { labImage_->setText(text); }

void TBaseFrame::StartGauge(int maximum) {
  // A negative maximum becomes 0, giving the 0..0 range that QProgressBar draws as a busy
  // indicator.
  gauge_->setRange(0, std::max(maximum, 0));
  gauge_->setValue(0);
  gauge_->show();
}

// Out-of-range positions are pinned: with a maximum of 50, 70 shows as 50 and -3 as 0.
void TBaseFrame::SetGauge(int position) { gauge_->setValue(std::clamp(position, 0, gauge_->maximum())); }

void TBaseFrame::EndGauge() { gauge_->hide(); }

QString TBaseFrame::NameText() const { return labNom_->text(); }
QString TBaseFrame::DatecodeText() const { return labDatecode_->text(); }
QString TBaseFrame::TimecodeText() const { return labTimecode_->text(); }
QString TBaseFrame::CodecText() const { return labCodec_->text(); }
QString TBaseFrame::ImageText() const { return labImage_->text(); }
QString TBaseFrame::DurationText() const { return labDuree_->text(); }
QString TBaseFrame::FpsText() const { return labFps_->text(); }
QString TBaseFrame::Audio1Text() const { return labAudio1_->text(); }
QString TBaseFrame::Audio2Text() const { return labAudio2_->text(); }

void TBaseFrame::contextMenuEvent(QContextMenuEvent* event) {
  // Without a copy menu, a right click shows nothing.
  if (copyMenu_) copyMenu_->exec(event->globalPos());
}

void TBaseFrame::resizeEvent(QResizeEvent* event) {
  // A new width changes the space for the name, so the name is refitted.
  QWidget::resizeEvent(event);
  FitName();
}

void TBaseFrame::FitName() {
  QFont font = labNom_->font();
  // Measured at the full 13 pixels rather than with the current font, so repeated fits scale from
  // the same base instead of compounding.
  font.setPixelSize(kNameHeight);
  const int textWidth = QFontMetrics(font).horizontalAdvance(labNom_->text());
  // The 10 pixels are the name box's left and right margins of 5 each.
  font.setPixelSize(FittedNamePixelHeight(textWidth, bevel1_->width() - 10, logicalDpiY()));
  labNom_->setFont(font);
}

}  // namespace tavrin::ui
