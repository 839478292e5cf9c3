#include "ui/DialogSetup.h"

#include <QDate>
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

TDateTime DateFieldValue(const QDate& date) { return date.isValid() ? double(kEpoch.daysTo(date)) : 0.0; }

QDate DateFieldDate(TDateTime value) {
  return std::isfinite(value) ? kEpoch.addDays(qint64(std::floor(value))) : kEpoch;
}

}  // namespace tavrin::ui
