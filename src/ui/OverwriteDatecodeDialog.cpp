/*
 * Shows a small tool dialog that stays on top and asks for the date and time the first frame is to
 * carry; the model holds the values. Prepare opens the model at a given moment, copies its fields
 * into the date edit and the hour, minute and second boxes, and runs the dialog modally. Each edit
 * is written into the model as it happens. OK confirms the model and Cancel cancels it, and
 * Prepare returns the model's start time only when it was confirmed.
 */
#include "ui/OverwriteDatecodeDialog.h"

#include "commands/OverwriteDatecodeModel.h"
#include "ui/DialogSetup.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavrin::ui {

using Texts = commands::OverwriteDatecodeTexts;

OverwriteDatecodeDialog::OverwriteDatecodeDialog(commands::OverwriteDatecodeModel& model, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), model_(model) {
  SetUpDialog(*this);
  setObjectName(QStringLiteral("IntroduireForm"));
  setWindowTitle(Texts::Caption);

  auto* group = new QGroupBox(Texts::StartGroup, this);
  group->setObjectName(QStringLiteral("gbFin"));
  group->setToolTip(Texts::StartHint);
  date_ = new QDateEdit(group);
  date_->setObjectName(QStringLiteral("DateEdit2"));
  date_->setCalendarPopup(true);
  date_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  hour_ = new TimeFieldSpinBox("RxSpinEdit4", 23, group);
  minute_ = new TimeFieldSpinBox("RxSpinEdit5", 59, group);
  second_ = new TimeFieldSpinBox("RxSpinEdit6", 59, group);
  auto* grid = new QGridLayout(group);
  // The date spans the five columns above the hour, colon, minute, colon, second row, and the
  // stretch in column 5 keeps that row packed to the left.
  grid->addWidget(date_, 0, 0, 1, 5);
  grid->addWidget(hour_, 1, 0);
  grid->addWidget(new QLabel(QStringLiteral(":"), group), 1, 1);
  grid->addWidget(minute_, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral(":"), group), 1, 3);
  grid->addWidget(second_, 1, 4);
  grid->setColumnStretch(5, 1);

  auto* cancel = new QPushButton(Texts::Cancel, this);
  cancel->setObjectName(QStringLiteral("bbCancel"));
  cancel->setToolTip(Texts::CancelHint);
  cancel->setAutoDefault(false);
  auto* ok = new QPushButton(Texts::Ok, this);
  ok->setObjectName(QStringLiteral("bbOK"));
  ok->setToolTip(Texts::OkHint);
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  auto* column = new QVBoxLayout(this);
  column->addWidget(group);
  column->addLayout(buttons);
  // Fixed at the layout's own size, but at least 240 pixels wide.
  setFixedSize(sizeHint().expandedTo(QSize(240, 0)));

  const auto changed = [this](const std::function<void()>& change) {
    // While ShowModel fills the controls, their change signals still fire, and this guard keeps
    // them from writing the shown values back into the model.
    if (showing_) return;
    change();
  };
  connect(date_, &QDateEdit::dateChanged, this,
          [this, changed](const QDate& d) { changed([&] { model_.SetDate(DateFieldValue(d)); }); });
  connect(hour_, &QSpinBox::valueChanged, this, [this, changed](int v) { changed([&] { model_.SetHour(v); }); });
  connect(minute_, &QSpinBox::valueChanged, this, [this, changed](int v) { changed([&] { model_.SetMinute(v); }); });
  connect(second_, &QSpinBox::valueChanged, this, [this, changed](int v) { changed([&] { model_.SetSecond(v); }); });
  connect(ok, &QPushButton::clicked, this, [this] {
    // The model is confirmed before accept ends exec, so Prepare finds Confirmed set.
    model_.Ok();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &OverwriteDatecodeDialog::reject);
}

std::optional<TDateTime> OverwriteDatecodeDialog::Prepare(TDateTime now) {
  model_.Open(now);
  ShowModel();
  exec();
  if (!model_.Confirmed()) return std::nullopt;
  return model_.StartTime();
}

void OverwriteDatecodeDialog::reject() {
  model_.Cancel();
  QDialog::reject();
}

void OverwriteDatecodeDialog::ShowModel() {
  // The guard covers the whole fill, so a dialog left unchanged returns the start time exactly as
  // Open set it.
  showing_ = true;
  Show(*date_, DateFieldDate(model_.Date()));
  Show(*hour_, model_.Hour());
  Show(*minute_, model_.Minute());
  Show(*second_, model_.Second());
  showing_ = false;
}

}  // namespace tavrin::ui
