#pragma once
// What every small dialog of the program does on creation, and the date
// fields' conversion to and from date-time values.
#include "base/DateTime.h"

class QDate;
class QWidget;

namespace tavrin::ui {

// Arial, no automatic scaling: the dialogs are laid out at a fixed design
// size.
void SetUpDialog(QWidget& dialog);

// Midnight of a date field's day, and a date field's day of a value.
TDateTime DateFieldValue(const QDate& date);
QDate DateFieldDate(TDateTime value);

}  // namespace tavrin::ui
