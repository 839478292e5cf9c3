/*
 * Sets the dialogs' common font, converts between date fields and day-count date-time values, and
 * gives time fields two-digit text.
 */
#include "ui/DialogSetup.h"

#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QFont>
#include <QWidget>
#include <cmath>

namespace tavrin::ui {
namespace {

// Day 0 of the date-time values.
const QDate kEpoch(1899, 12, 30);

}  // namespace

void SetUpDialog(QWidget& dialog) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  dialog.setFont(font);
}

// Returns days since kEpoch, so the day after the epoch gives 1.0; an invalid date gives 0, the
// epoch itself.
TDateTime DateFieldValue(const QDate& date) { return date.isValid() ? double(kEpoch.daysTo(date)) : 0.0; }

QDate DateFieldDate(TDateTime value) {
  // floor drops the time of day, also for negative values: -0.25 gives the day before the epoch.
  // Infinities and NaN give the epoch.
  return std::isfinite(value) ? kEpoch.addDays(qint64(std::floor(value))) : kEpoch;
}

void Show(QSpinBox& field, int value) {
  if (field.value() != value) field.setValue(value);
}

void Show(QDateEdit& field, const QDate& date) {
  if (field.date() != date) field.setDate(date);
}

TimeFieldSpinBox::TimeFieldSpinBox(const char* name, int max, QWidget* parent) : QSpinBox(parent) {
  setObjectName(QLatin1String(name));
  setRange(0, max);
  setAlignment(Qt::AlignRight);
}

// Zero-padded to width 2, so 5 shows as 05.
QString TimeFieldSpinBox::textFromValue(int value) const { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace tavrin::ui
