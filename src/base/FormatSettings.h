#pragma once
#include <QString>
#include <array>
#include <memory>

class QLocale;

// The locale facts that date and number texts follow. Patterns are in the
// date-time pattern language of DateFormat.h.
namespace tavrin {

struct FormatSettings {
  QString ShortDateFormat;
  QString LongDateFormat;
  QString ShortTimeFormat;
  QString LongTimeFormat;
  QString DateSeparator;  // what "/" in a pattern stands for
  QString TimeSeparator;  // what ":" in a pattern stands for
  QString DecimalSeparator;
  QString ThousandSeparator;
  QString TimeAMString;
  QString TimePMString;
  std::array<QString, 12> ShortMonthNames;  // January first
  std::array<QString, 12> LongMonthNames;
  std::array<QString, 7> ShortDayNames;  // Sunday first
  std::array<QString, 7> LongDayNames;

  // A locale's settings, its patterns translated from Qt's pattern letters.
  static FormatSettings FromLocale(const QLocale& locale);
  static FormatSettings FromSystem();  // FromLocale(QLocale::system())
  // Fixed English settings for tests: "dd/mm/yyyy", "dddd d mmmm yyyy",
  // "hh:nn", "hh:nn:ss", "/", ":", ".", ",", "AM", "PM".
  static FormatSettings Classic();
};

// Translates a date or time pattern of Qt's language (QLocale::dateFormat and
// timeFormat) into ours. Characters equal to `dateSeparator` or
// `timeSeparator` become "/" and ":"; time-zone fields are dropped.
QString PatternFromQt(const QString& qtPattern, const QString& dateSeparator, const QString& timeSeparator);

// The settings every formatting overload without explicit settings uses.
// Taken from the system locale at first use unless set before. Safe to call
// from any thread; a caller keeps the value it got even if it is replaced.
std::shared_ptr<const FormatSettings> CurrentFormatSettings();
void SetCurrentFormatSettings(const FormatSettings& settings);

}  // namespace tavrin
