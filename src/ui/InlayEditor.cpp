/*
 * Builds the inlay editor window, whose controls read and write settings held in actions of a
 * TKtActionList; the constructor finds each action once by object name. ShowSettings copies every
 * action value into the controls with showing_ set, so the change signals those writes raise are
 * ignored. User edits write the matching action and, for the ones that affect the text, redraw the
 * two sample lines. ShowSamples expands the templates with the file facts and datecode given by
 * SetShownFile, falling back to the current time and a placeholder timecode. The alignment is kept
 * in the editor itself.
 */
#include "ui/InlayEditor.h"

#include "app/KtFont.h"
#include "app/TCheckAction.h"
#include "app/TFontAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtActionList.h"
#include "app/TWidestringAction.h"
#include "base/DateFormat.h"
#include "filters/CaptionRules.h"
#include "filters/InlaySettings.h"
#include "ui/DialogSetup.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace tavrin::ui {

namespace {

const char* const kFormats1[] = {"ddddd", "tt", "dddddd", "ddddd tt", "dddddd tt", "d mmm yyyy"};
const char* const kFormats2[] = {"tt", "ddddd", "dddddd", "ddddd t", "dddddd tt", "d mmm yyyy"};
// Entry 0, "auto", does not parse as a number, so WriteFont stores kAutoSize for it; ShowSettings
// shows any negative size as "auto".
const char* const kSizes[] = {"auto", "8",  "9",  "10", "11", "12", "14", "16", "18",
                              "20",   "22", "24", "26", "28", "36", "48", "72"};
// Each entry's index is the value written to border_, so entry i reads as i pixels.
const char* const kOutlines[] = {"No border", "1 pixel", "2 pixels", "3 pixels", "4 pixels", "5 pixels"};
// Each entry's index is both its button id and the value written to when_.
const char* const kWhen[] = {"permanently", "once", "on each new scene", "on each new day"};
// Shown as they are in the help label, one entry per line.
const char* const kHelp[] = {
    "%F = name of file (without extension) ",
    "%E = extension of file (in principle .avi)",
    "%P = path of file",
    "%D = datecode - %T = timecode",
    "%C = codec - %U = duration",
    "%I = dimension of image",
    "%A = audio format ",
};
// "auto": the picture's width decides the size.
constexpr int kAutoSize = -1;

// The alignment buttons in the order shown, with the alignment each sets.
struct AlignmentButton {
  // The button's id in the alignment group, and the value SetAlignment clamps and stores.
  int alignment;
  const char* hint;
};
// The buttons appear in this order, so a button's position differs from its id: the first button
// has id 2 and the last has id 1.
const AlignmentButton kAlignments[] = {
    {2, "Align the two lines at right"},
    {0, "Align the 2 lines at left"},
    {3, "Center the inlayed text in the video\r\nas if it was a subtitle"},
    {1, "Center the two lines together"},
};

// Returns the first action with that object name, cast to A. The result is null when no name
// matches or when the first match is of another type.
template <class A>
A* Find(TKtActionList& list, const char* name) {
  for (TKtAction* action : list.Actions())
    if (action->objectName() == QLatin1String(name)) return dynamic_cast<A*>(action);
  return nullptr;
}

// Two lines of unequal length placed as the alignment places the inlay's.
QIcon AlignmentIcon(int alignment) {
  // In the 24 by 18 pixmap the long line runs from x 3 to 21. The 10-pixel short line starts at 3
  // for alignment 0, at 3 + 4 = 7 for 1 so both lines centre on 12, and at 3 + 8 = 11 for 2 so
  // both end at 21.
  QPixmap pixmap(24, 18);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(Qt::black, 2));
  const int long1 = 18, short2 = 10, top1 = 5, top2 = 12;
  int x1 = 3, x2 = 3;
  switch (alignment) {
    case 0: x1 = x2 = 3; break;                                    // both start where line 2 does
    case 1: x1 = 3; x2 = 3 + (long1 - short2) / 2; break;          // centred together
    case 2: x1 = 3; x2 = 3 + long1 - short2; break;                 // ends together
    case 3: x1 = 3; x2 = 3 + (long1 - short2) / 2;                  // centred in the picture
      // The dotted line at x 12 marks the pixmap's middle; the pen is then set back for the two
      // text lines.
      painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
      painter.drawLine(12, 0, 12, 17);
      painter.setPen(QPen(Qt::black, 2));
      break;
  }
  painter.drawLine(x1, top1, x1 + long1, top1);
  painter.drawLine(x2, top2, x2 + short2, top2);
  return QIcon(pixmap);
}

// The colour swatch is the button's background, written with the colour's #rrggbb name.
QString ColorButtonStyle(const QColor& color) {
  return QStringLiteral("QToolButton { background: %1; border: 1px solid gray; border-radius: 2px; }").arg(color.name());
}

// A checkable 26 by 24 button; the caller sets its font to show the style it toggles.
QToolButton* StyleButton(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(text);
  button->setCheckable(true);
  button->setFixedSize(26, 24);
  return button;
}

}  // namespace

InlayEditor::InlayEditor(TKtActionList& actions, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  SetUpDialog(*this);
  setObjectName(QStringLiteral("EditIncrustForm"));
  setWindowTitle(QStringLiteral("Edit the inlay"));
  // Each lookup may return null. The assertion below covers all of them except editing_, which
  // closeEvent tests before use.
  what_ = Find<TIntegerAction>(actions, "iaWhatIncrust");
  perso1_ = Find<TWidestringAction>(actions, "waPerso1");
  perso2_ = Find<TWidestringAction>(actions, "waperso2");
  format1_ = Find<TWidestringAction>(actions, "waFormatdatecode1");
  format2_ = Find<TWidestringAction>(actions, "waFormatDatecode2");
  font_ = Find<TFontAction>(actions, "faIncrustFont");
  border_ = Find<TIntegerAction>(actions, "iaBorderSize");
  when_ = Find<TIntegerAction>(actions, "iaWhenIncrust");
  duration_ = Find<TIntegerAction>(actions, "iaDureeIncrustation");
  anchorX_ = Find<TIntegerAction>(actions, "iaIncrustX");
  editing_ = Find<TCheckAction>(actions, "caEditerIncrust");
  Q_ASSERT(what_ && perso1_ && perso2_ && format1_ && format2_ && font_ && border_ && when_ && duration_ && anchorX_);

  auto* samples = new QGroupBox(QStringLiteral("Sample"), this);
  sample1_ = new QLabel(samples);
  sample1_->setObjectName(QStringLiteral("LabExemple1"));
  sample2_ = new QLabel(samples);
  sample2_->setObjectName(QStringLiteral("LabExemple2"));
  for (QLabel* s : {sample1_, sample2_}) {
    s->setTextFormat(Qt::PlainText);
    s->setStyleSheet(QStringLiteral("background: #202020; color: white; padding: 2px;"));
  }
  auto* sampleColumn = new QVBoxLayout(samples);
  sampleColumn->setSpacing(0);
  sampleColumn->addWidget(sample1_);
  sampleColumn->addWidget(sample2_);

  QStringList help;
  for (const char* line : kHelp) help << QLatin1String(line);
  auto* helpLabel = new QLabel(help.join(u'\n'), this);
  helpLabel->setObjectName(QStringLiteral("LabAide"));
  auto* note = new QLabel(
      QStringLiteral("When this panel is visible, add CTRL to the keys like Space, +, -, del to launch the corresponding "
                     "commands. "),
      this);
  note->setWordWrap(true);

  auto* left = new QVBoxLayout;
  left->addWidget(MakeWhatGroup());
  left->addWidget(MakeTemplateGroup());
  left->addWidget(samples);
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(MakeFontGroup());
  right->addWidget(MakeAlignmentGroup());
  right->addWidget(MakeWhenGroup());
  right->addWidget(helpLabel);
  right->addStretch();
  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 3);
  columns->addLayout(right, 2);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(columns);
  outer->addWidget(note);

  // ShowSettings fills the controls from the actions. The call with no file leaves the samples on
  // the current time and the placeholder timecode.
  ShowSettings();
  SetShownFile(nullptr, std::nullopt, QString());
}

InlayEditor::~InlayEditor() = default;

QWidget* InlayEditor::MakeWhatGroup() {
  auto* group = new QGroupBox(QStringLiteral("What to inlay?"), this);
  whatButtons_ = new QButtonGroup(group);
  auto* row = new QHBoxLayout(group);
  const char* const names[] = {"rbDatecode", "rbTimecode", "rbPerso"};
  const char* const texts[] = {"datecode", "timecode", "personalized"};
  // Button id i is the value written to what_, so these buttons follow the action's values 0 to 2.
  for (int i = 0; i < 3; ++i) {
    auto* button = new QRadioButton(QLatin1String(texts[i]), group);
    button->setObjectName(QLatin1String(names[i]));
    whatButtons_->addButton(button, i);
    row->addWidget(button);
  }
  // A new choice changes which templates apply, so every control is shown again, which also
  // redraws the samples.
  connect(whatButtons_, &QButtonGroup::idClicked, this, [this](int id) {
    if (showing_) return;
    what_->SetValue(id);
    ShowSettings();
  });
  return group;
}

QWidget* InlayEditor::MakeTemplateGroup() {
  auto* group = new QGroupBox(QStringLiteral("Lines"), this);
  template1_ = new QLineEdit(group);
  template1_->setObjectName(QStringLiteral("EditPerso1"));
  template2_ = new QLineEdit(group);
  template2_->setObjectName(QStringLiteral("EditPerso2"));
  dateFormat1_ = new QComboBox(group);
  dateFormat1_->setObjectName(QStringLiteral("cbFormat1"));
  dateFormat2_ = new QComboBox(group);
  dateFormat2_->setObjectName(QStringLiteral("cbFormat2"));
  for (const char* f : kFormats1) dateFormat1_->addItem(QLatin1String(f));
  for (const char* f : kFormats2) dateFormat2_->addItem(QLatin1String(f));
  for (QComboBox* box : {dateFormat1_, dateFormat2_}) {
    box->setEditable(true);  // any date pattern may be typed
    // NoInsert keeps typed patterns out of the list; the text is still stored through
    // currentTextChanged.
    box->setInsertPolicy(QComboBox::NoInsert);
  }
  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel(QStringLiteral("Line 1"), group), 0, 0);
  grid->addWidget(template1_, 0, 1);
  grid->addWidget(dateFormat1_, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Line 2"), group), 1, 0);
  grid->addWidget(template2_, 1, 1);
  grid->addWidget(dateFormat2_, 1, 2);
  grid->setColumnStretch(1, 1);
  for (QLineEdit* field : {template1_, template2_}) field->setMinimumWidth(230);

  // textChanged also fires for the setText calls in ShowSettings; showing_ keeps those writes from
  // going back to the action.
  connect(template1_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (showing_) return;
    perso1_->SetValue(t);
    ShowSamples();
  });
  connect(template2_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (showing_) return;
    perso2_->SetValue(t);
    ShowSamples();
  });
  connect(dateFormat1_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (showing_) return;
    format1_->SetValue(t);
    ShowSamples();
  });
  connect(dateFormat2_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (showing_) return;
    format2_->SetValue(t);
    ShowSamples();
  });
  return group;
}

QWidget* InlayEditor::MakeFontGroup() {
  auto* group = new QGroupBox(QStringLiteral("Font"), this);
  fontName_ = new QFontComboBox(group);
  fontName_->setObjectName(QStringLiteral("cbFont"));
  fontSize_ = new QComboBox(group);
  fontSize_->setObjectName(QStringLiteral("cbFontSize"));
  // Sizes can be typed or picked; WriteFont reads the text, not the index.
  for (const char* s : kSizes) fontSize_->addItem(QLatin1String(s));
  fontSize_->setEditable(true);
  fontSize_->setInsertPolicy(QComboBox::NoInsert);
  fontSize_->setFixedWidth(64);
  QFont boldFont, italicFont, underlineFont;
  bold_ = StyleButton(QStringLiteral("B"), "sbBold", group);
  boldFont.setBold(true);
  bold_->setFont(boldFont);
  italic_ = StyleButton(QStringLiteral("I"), "sbItalic", group);
  italicFont.setItalic(true);
  italic_->setFont(italicFont);
  underline_ = StyleButton(QStringLiteral("U"), "sbUnderline", group);
  underlineFont.setUnderline(true);
  underline_->setFont(underlineFont);
  color_ = new QToolButton(group);
  color_->setObjectName(QStringLiteral("sbColor"));
  color_->setFixedSize(26, 24);
  color_->setToolTip(QStringLiteral("Colour of the text"));
  auto* names = new QHBoxLayout;
  names->addWidget(fontName_, 1);
  names->addWidget(fontSize_);
  auto* styles = new QHBoxLayout;
  for (QToolButton* b : {bold_, italic_, underline_, color_}) styles->addWidget(b);
  styles->addStretch();
  auto* column = new QVBoxLayout(group);
  column->addLayout(names);
  column->addLayout(styles);

  // The family list shows what a name resolves to ("Arial" as Liberation
  // Sans); the stored name changes only when the user picks another.
  connect(fontName_, &QFontComboBox::currentFontChanged, this, [this] { WriteFont(true); });
  // Size and style changes keep the stored family name and rewrite the size and styles from the
  // controls.
  connect(fontSize_, &QComboBox::currentTextChanged, this, [this] { WriteFont(false); });
  for (QToolButton* b : {bold_, italic_, underline_})
    connect(b, &QToolButton::toggled, this, [this] { WriteFont(false); });
  connect(color_, &QToolButton::clicked, this, &InlayEditor::ChooseColor);
  return group;
}

QWidget* InlayEditor::MakeAlignmentGroup() {
  auto* group = new QGroupBox(QStringLiteral("Alignment"), this);
  alignButtons_ = new QButtonGroup(group);
  auto* row = new QHBoxLayout(group);
  for (const AlignmentButton& a : kAlignments) {
    auto* button = new QToolButton(group);
    button->setObjectName(QStringLiteral("sbAlign%1").arg(a.alignment));
    button->setCheckable(true);
    button->setIcon(AlignmentIcon(a.alignment));
    button->setIconSize(QSize(24, 18));
    button->setToolTip(QString::fromLatin1(a.hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    alignButtons_->addButton(button, a.alignment);
    row->addWidget(button);
  }
  row->addSpacing(8);
  outline_ = new QComboBox(group);
  outline_->setObjectName(QStringLiteral("cbBorder"));
  outline_->setToolTip(QStringLiteral("Outline of the letters"));
  for (const char* o : kOutlines) outline_->addItem(QLatin1String(o));
  row->addWidget(outline_);
  row->addStretch();
  connect(alignButtons_, &QButtonGroup::idClicked, this, &InlayEditor::ChooseAlignment);
  // Index -1 comes from an emptied combo and is not stored.
  connect(outline_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (showing_ || index < 0) return;
    border_->SetValue(index);
  });
  return group;
}

QWidget* InlayEditor::MakeWhenGroup() {
  auto* group = new QGroupBox(QStringLiteral("When to inlay?"), this);
  whenButtons_ = new QButtonGroup(group);
  auto* grid = new QGridLayout(group);
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(QLatin1String(kWhen[i]), group);
    button->setObjectName(QStringLiteral("rbWhen%1").arg(i));
    whenButtons_->addButton(button, i);
    // Two buttons per row: ids 0 and 1 on row 0, ids 2 and 3 on row 1. The duration takes row 2.
    grid->addWidget(button, i / 2, i % 2);
  }
  durationField_ = new QSpinBox(group);
  durationField_->setObjectName(QStringLiteral("edDuree"));
  // The spin box limits the stored duration to 1 through 86400 seconds.
  durationField_->setRange(1, 86400);
  grid->addWidget(new QLabel(QStringLiteral("Duration (in seconds)"), group), 2, 0);
  grid->addWidget(durationField_, 2, 1, Qt::AlignLeft);
  connect(whenButtons_, &QButtonGroup::idClicked, this, [this](int id) {
    if (showing_) return;
    when_->SetValue(id);
  });
  connect(durationField_, &QSpinBox::valueChanged, this, [this](int seconds) {
    if (showing_) return;
    duration_->SetValue(seconds);
  });
  return group;
}

void InlayEditor::ShowSettings() {
  // Set for the whole copy, since setText, setCurrentText, setCurrentFont, setCurrentIndex,
  // setValue and setChecked each raise signals the handlers listen to. It is cleared before
  // ShowSamples so that later edits write again.
  showing_ = true;
  const int what = what_->Value();
  // A value without a matching button leaves the current check as it is.
  if (QAbstractButton* b = whatButtons_->button(what)) b->setChecked(true);
  // Shown from their start, as a long template is read.
  for (auto [field, value] : {std::pair{template1_, perso1_->Value()}, std::pair{template2_, perso2_->Value()}}) {
    if (field->text() == value) continue;  // not under the user's cursor
    field->setText(value);
    field->setCursorPosition(0);
  }
  dateFormat1_->setCurrentText(format1_->Value());
  dateFormat2_->setCurrentText(format2_->Value());

  const KtFont font = font_->Value();
  // setCurrentFont raises currentFontChanged; without showing_, that would store the resolved
  // family as the name.
  fontName_->setCurrentFont(QFont(font.Name));
  fontSize_->setCurrentText(font.Size < 0 ? QStringLiteral("auto") : QString::number(font.Size));
  bold_->setChecked(font.Bold);
  italic_->setChecked(font.Italic);
  underline_->setChecked(font.Underline);
  color_->setStyleSheet(ColorButtonStyle(font.ToQColor()));

  // The alignment comes from alignment_, not from an action.
  if (QAbstractButton* b = alignButtons_->button(alignment_)) b->setChecked(true);
  // A stored border outside 0 to 5 is shown as the nearest entry, and the action is not changed.
  outline_->setCurrentIndex(std::clamp(border_->Value(), 0, int(std::size(kOutlines)) - 1));
  if (QAbstractButton* b = whenButtons_->button(when_->Value())) b->setChecked(true);
  durationField_->setValue(duration_->Value());
  showing_ = false;
  ShowSamples();
}

void InlayEditor::SetShownFile(const filters::TInlayFileFacts* facts, std::optional<TDateTime> datecode,
                               const QString& timecodeText) {
  // The facts are copied, so the caller's object need not outlive the editor; a null pointer
  // clears them.
  facts_ = facts ? std::make_unique<filters::TInlayFileFacts>(*facts) : nullptr;
  datecode_ = datecode;
  timecodeText_ = timecodeText;
  ShowSamples();
}

void InlayEditor::SetAlignment(int alignment) {
  // Out-of-range values are clamped to kInlayAlignment's bounds. This method does not emit
  // AlignmentChanged.
  alignment_ = std::clamp(alignment, filters::kInlayAlignment.min, filters::kInlayAlignment.max);
  if (QAbstractButton* b = alignButtons_->button(alignment_)) b->setChecked(true);
}

QString InlayEditor::SampleLine1() const { return sample1_->text(); }
QString InlayEditor::SampleLine2() const { return sample2_->text(); }

void InlayEditor::WriteFont(bool nameChosen) {
  if (showing_) return;
  // Starts from the stored font so the colour is kept, and the name too when it was not chosen.
  KtFont font = font_->Value();
  // Only a pick in the family list replaces the name, so a stored name that resolves to another
  // family is kept.
  if (nameChosen) font.Name = fontName_->currentFont().family();
  bool isNumber = false;
  // Trimmed text that parses to a positive number becomes the size. "auto", "0", "-3" or any other
  // text stores kAutoSize, which is -1.
  const int size = fontSize_->currentText().trimmed().toInt(&isNumber);
  font.Size = isNumber && size > 0 ? size : kAutoSize;
  font.Bold = bold_->isChecked();
  font.Italic = italic_->isChecked();
  font.Underline = underline_->isChecked();
  font_->SetValue(font);
}

void InlayEditor::ChooseColor() {
  KtFont font = font_->Value();
  const QColor chosen = QColorDialog::getColor(font.ToQColor(), this, QStringLiteral("Colour of the inlay"));
  // A cancelled dialog returns an invalid colour, which leaves the font and the swatch unchanged.
  if (!chosen.isValid()) return;
  font.Color = KtFont::ColorFromQColor(chosen);
  font_->SetValue(font);
  color_->setStyleSheet(ColorButtonStyle(chosen));
}

void InlayEditor::ChooseAlignment(int alignment) {
  // The subtitle position is the middle of the picture: the anchor goes
  // there first, since moving the anchor leaves the picture-centred
  // alignment.
  if (alignment == 3) anchorX_->SetValue(500);
  // SetAlignment clamps, so the emitted value is the stored one, not necessarily the argument.
  SetAlignment(alignment);
  emit AlignmentChanged(alignment_);
}

void InlayEditor::ShowSamples() {
  // An out-of-range what_ is clamped to kInlayWhat's bounds before the templates are expanded. A
  // null facts pointer is passed when no file is shown.
  const filters::TLineTemplates lines = filters::ExpandInlayTemplates(
      filters::TWhatToInlay(std::clamp(what_->Value(), filters::kInlayWhat.min, filters::kInlayWhat.max)),
      perso1_->Value(), perso2_->Value(), facts_.get());
  // Without a datecode the current time is formatted; a format that fails gives an empty date
  // part.
  const TDateTime date = datecode_.value_or(Now());
  filters::TCaptionParts parts;
  parts.D1 = FormatDateTime(format1_->Value(), date).value_or(QString());
  parts.D2 = FormatDateTime(format2_->Value(), date).value_or(QString());
  // A file without a timecode has a short placeholder text.
  parts.T = timecodeText_.size() <= 3 ? QStringLiteral("0:00:00:00") : timecodeText_;
  sample1_->setText(filters::FillCaption(lines.Line1, parts));
  sample2_->setText(filters::FillCaption(lines.Line2, parts));
}

void InlayEditor::closeEvent(QCloseEvent* event) {
  // Closing the window ends the editing of the inlay.
  if (editing_ && editing_->Checked()) editing_->SetChecked(false);
  QWidget::closeEvent(event);
}

}  // namespace tavrin::ui
