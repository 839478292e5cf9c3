/*
 * Builds the time-shift tool window over a shared TimeShiftModel and keeps its widgets and the
 * model in step. Each widget edit goes through UserChanged, which hands the value to the model and
 * then redraws every field from it with ShowModel. While ShowModel or ApplyAdvanced sets widgets
 * themselves, showing_ is true, so the change signals those setters raise are not sent back to the
 * model. The model's DisplayShiftChanged hook is re-emitted as the dialog's signal. Prepare opens
 * the model, runs the dialog modally and returns the model's shift only when the model reports it
 * confirmed.
 */
#include "ui/TimeShiftDialog.h"

#include "commands/TimeShiftModel.h"
#include "ui/DialogSetup.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavrin::ui {

using commands::TimeShiftModel;
using Texts = commands::TimeShiftTexts;

namespace {

// Gives the spin box its object name and range; the caller places it in a layout.
QSpinBox* SpinEdit(const char* name, int min, int max, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QLatin1String(name));
  spin->setRange(min, max);
  return spin;
}

}  // namespace

TimeShiftDialog::TimeShiftDialog(TimeShiftModel& model, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), model_(model) {
  SetUpDialog(*this);
  setObjectName(QStringLiteral("DecalageForm"));
  setWindowTitle(Texts::Caption);

  result_ = new QLabel(Texts::ResultInitial, this);
  result_->setObjectName(QStringLiteral("LabResultat"));
  result_->setToolTip(Texts::ResultHint);
  result_->setAlignment(Qt::AlignCenter);
  // QLabel::font returns a copy, so the font is changed here and set back on the label.
  QFont bold = result_->font();
  bold.setBold(true);
  bold.setPixelSize(16);
  result_->setFont(bold);
  result_->setStyleSheet(QStringLiteral("color: maroon;"));

  hoursPanel_ = new QWidget(this);
  hoursPanel_->setObjectName(QStringLiteral("Panel1"));
  // The hours range comes from the model's own limits, so the box cannot offer a value the model
  // would reject.
  hours_ = SpinEdit("rxHeureSolo", TimeShiftModel::kMinHours, TimeShiftModel::kMaxHours, hoursPanel_);
  auto* hoursRow = new QHBoxLayout(hoursPanel_);
  hoursRow->addStretch();
  hoursRow->addWidget(hours_);
  hoursRow->addWidget(new QLabel(Texts::HoursLabel, hoursPanel_));
  hoursRow->addStretch();

  newDate_ = new QGroupBox(Texts::NewDateGroup, this);
  newDate_->setObjectName(QStringLiteral("gbFin"));
  newDate_->setToolTip(Texts::NewDateHint);
  date_ = new QDateEdit(newDate_);
  date_->setObjectName(QStringLiteral("DateEdit2"));
  date_->setCalendarPopup(true);
  date_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  hour_ = new TimeFieldSpinBox("RxSpinEdit4", 23, newDate_);
  minute_ = new TimeFieldSpinBox("RxSpinEdit5", 59, newDate_);
  second_ = new TimeFieldSpinBox("RxSpinEdit6", 59, newDate_);
  auto* dateGrid = new QGridLayout(newDate_);
  // The date spans the five columns of the hour : minute : second row below it.
  dateGrid->addWidget(date_, 0, 0, 1, 5);
  dateGrid->addWidget(hour_, 1, 0);
  dateGrid->addWidget(new QLabel(QStringLiteral(":"), newDate_), 1, 1);
  dateGrid->addWidget(minute_, 1, 2);
  dateGrid->addWidget(new QLabel(QStringLiteral(":"), newDate_), 1, 3);
  dateGrid->addWidget(second_, 1, 4);
  // Only the empty sixth column stretches, so the time fields stay packed to the left.
  dateGrid->setColumnStretch(5, 1);

  advanced_ = new QCheckBox(Texts::Advanced, this);
  advanced_->setObjectName(QStringLiteral("cbAvance"));
  zero_ = new QPushButton(Texts::ResetToZero, this);
  zero_->setObjectName(QStringLiteral("bbZero"));
  // Zero and Cancel are not auto-default, so Enter always reaches OK, the default button.
  zero_->setAutoDefault(false);
  cancel_ = new QPushButton(Texts::Cancel, this);
  cancel_->setObjectName(QStringLiteral("bbCancel"));
  cancel_->setToolTip(Texts::CancelHint);
  cancel_->setAutoDefault(false);
  ok_ = new QPushButton(Texts::Ok, this);
  ok_->setObjectName(QStringLiteral("bbOK"));
  ok_->setToolTip(Texts::OkHint);
  ok_->setDefault(true);

  auto* options = new QHBoxLayout;
  options->addWidget(advanced_);
  options->addStretch();
  options->addWidget(zero_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);
  auto* column = new QVBoxLayout(this);
  column->addWidget(result_);
  column->addWidget(hoursPanel_);
  column->addWidget(newDate_);
  column->addStretch();
  column->addLayout(options);
  column->addLayout(buttons);
  setFixedSize(283, 253);

  // The lambda captures this, so the destructor clears the hook before the model can outlive the
  // dialog.
  model_.DisplayShiftChanged = [this](double days) { emit DisplayShiftChanged(days); };
  connect(hours_, &QSpinBox::valueChanged, this, [this](int v) { UserChanged([&] { model_.SetHours(v); }); });
  connect(date_, &QDateEdit::dateChanged, this,
          [this](const QDate& d) { UserChanged([&] { model_.SetDate(DateFieldValue(d)); }); });
  connect(hour_, &QSpinBox::valueChanged, this, [this](int v) { UserChanged([&] { model_.SetFieldHour(v); }); });
  connect(minute_, &QSpinBox::valueChanged, this, [this](int v) { UserChanged([&] { model_.SetFieldMinute(v); }); });
  connect(second_, &QSpinBox::valueChanged, this, [this](int v) { UserChanged([&] { model_.SetFieldSecond(v); }); });
  // When ApplyAdvanced ticks the box itself, showing_ is true and the toggle is ignored; only a
  // user's click switches the model's mode and emits AdvancedChanged.
  connect(advanced_, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    ApplyAdvanced(on);
    model_.ModeSwitched();
    ShowModel();
    emit AdvancedChanged(on);
  });
  // Not routed through UserChanged: it comes from a click rather than from a field's value, so it
  // resets the model and redraws directly.
  connect(zero_, &QPushButton::clicked, this, [this] {
    model_.ResetToZero();
    ShowModel();
  });
  // Ok runs before accept, so when exec returns in Prepare the model already reports the shift as
  // confirmed.
  connect(ok_, &QPushButton::clicked, this, [this] {
    model_.Ok();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &TimeShiftDialog::reject);
  // The groups shown at start follow the mode the model already holds.
  ApplyAdvanced(model_.Advanced());
}

TimeShiftDialog::~TimeShiftDialog() { model_.DisplayShiftChanged = nullptr; }

// Open must come before ShowModel so the fields show this file's values; exec blocks until OK,
// Cancel, Escape or the close box ends the dialog.
std::optional<double> TimeShiftDialog::Prepare(TDateTime baseTime, double displayShift) {
  model_.Open(baseTime, displayShift);
  ShowModel();
  exec();
  if (!model_.Confirmed()) return std::nullopt;
  return model_.TimeShift();
}

// The model takes the mode first so the visibility queries below see it; showing_ keeps setChecked
// from re-entering the toggled handler.
void TimeShiftDialog::ApplyAdvanced(bool advanced) {
  model_.SetAdvanced(advanced);
  showing_ = true;
  advanced_->setChecked(advanced);
  showing_ = false;
  newDate_->setVisible(model_.NewDateGroupVisible());
  hoursPanel_->setVisible(model_.HoursPanelVisible());
}

// Redraws from the model before each showing, so the fields never show values left from an earlier
// opening.
void TimeShiftDialog::showEvent(QShowEvent* event) {
  ShowModel();
  QDialog::showEvent(event);
}

void TimeShiftDialog::reject() {
  // The button, Escape and the close box all come here.
  model_.Cancel();
  QDialog::reject();
}

// Dropped while showing_ is set, so a redraw never writes a half-updated set of fields back into
// the model.
void TimeShiftDialog::UserChanged(const std::function<void()>& change) {
  if (showing_) return;
  change();
  ShowModel();
}

// Every field is set under showing_, then the result text; the change signals raised here all
// return early in UserChanged.
void TimeShiftDialog::ShowModel() {
  showing_ = true;
  Show(*hours_, model_.Hours());
  Show(*date_, DateFieldDate(model_.Date()));
  Show(*hour_, model_.FieldHour());
  Show(*minute_, model_.FieldMinute());
  Show(*second_, model_.FieldSecond());
  result_->setText(model_.ResultText());
  showing_ = false;
}

}  // namespace tavrin::ui
