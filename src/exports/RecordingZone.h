#pragma once
// The time zone a recording's local datecode is read in, and the instant it
// stands for. A camera writes its wall clock without any zone; the exports
// need both that wall clock and the instant in UTC.
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace tavrin::exports {

// A zone by its IANA name ("Europe/Paris") or "UTC"; none for a name the
// system's zone database does not know.
std::optional<QTimeZone> ZoneByName(const QString& name);

struct ZonedDate {
  QDateTime local;     // the wall clock as recorded, with `offsetSeconds` attached
  QDateTime utc;
  int offsetSeconds = 0;
  // Set when the wall clock falls in a daylight-saving gap (a time that
  // never happened) or overlap (one that happened twice): the offset in
  // force before the change is taken, and this says so.
  QString warning;
};

// The wall-clock time `local` (its own zone ignored) read in `zone`.
ZonedDate PlaceInZone(const QDate& date, const QTime& time, const QTimeZone& zone);

// "2006-08-12 14:03:21" (the DATE_RECORDED form), "2006-08-12T14:03:21+02:00"
// and "2006-08-12T12:03:21.000000Z" (the creation_time form).
QString RecordedText(const ZonedDate& date);
QString LocalIsoText(const ZonedDate& date);
QString UtcIsoText(const ZonedDate& date);

}  // namespace tavrin::exports
