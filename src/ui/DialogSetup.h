#pragma once
// What every small dialog of the program does on creation, and the date
// fields' conversion to and from date-time values.
#include "base/DateTime.h"

#include <QSpinBox>

class QDate;
class QDateEdit;
class QWidget;

namespace tavrin::ui {

// Arial, no automatic scaling: the dialogs are laid out at a fixed design
// size.
void SetUpDialog(QWidget& dialog);

// Midnight of a date field's day, and a date field's day of a value.
TDateTime DateFieldValue(const QDate& date);
QDate DateFieldDate(TDateTime value);

// A field shows a value only when it is another one: setting the same
// value again would write the text anew under the user's cursor.
void Show(QSpinBox& field, int value);
void Show(QDateEdit& field, const QDate& date);

// A spin edit of a time field: hours, minutes or seconds in two digits.
class TimeFieldSpinBox final : public QSpinBox {
 public:
  TimeFieldSpinBox(const char* name, int max, QWidget* parent);

 protected:
  QString textFromValue(int value) const override;
};

}  // namespace tavrin::ui
