#include "exports/RecordingZone.h"

namespace tavrin::exports {

std::optional<QTimeZone> ZoneByName(const QString& name) {
  if (name.compare(QLatin1String("UTC"), Qt::CaseInsensitive) == 0) return QTimeZone::utc();
  // An empty id would give the system's zone.
  if (name.trimmed().isEmpty()) return std::nullopt;
  const QTimeZone zone(name.toUtf8());
  if (!zone.isValid()) return std::nullopt;
  return zone;
}

ZonedDate PlaceInZone(const QDate& date, const QTime& time, const QTimeZone& zone) {
  // The wall clock as if it were UTC: an offset o fits it when the zone's
  // offset at (wall - o) is o itself. Around a change two offsets compete;
  // those half a day either side are the one before and the one after (no
  // zone changes twice in a day).
  const QDateTime wall(date, time, Qt::UTC);
  const int before = zone.offsetFromUtc(wall.addSecs(-12 * 3600));
  const int after = zone.offsetFromUtc(wall.addSecs(12 * 3600));
  const auto fits = [&](int offset) { return zone.offsetFromUtc(wall.addSecs(-offset)) == offset; };
  ZonedDate out;
  out.offsetSeconds = before;
  if (before != after) {
    const bool beforeFits = fits(before);
    const bool afterFits = fits(after);
    if (beforeFits && afterFits)
      out.warning = QStringLiteral("%1 happened twice in %2 (clocks turned back); the earlier one is taken")
                        .arg(wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QString::fromUtf8(zone.id()));
    else if (!beforeFits && !afterFits)
      out.warning = QStringLiteral("%1 never happened in %2 (clocks turned forward); the offset before the change is taken")
                        .arg(wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QString::fromUtf8(zone.id()));
    else if (afterFits)
      out.offsetSeconds = after;
  }
  out.utc = wall.addSecs(-out.offsetSeconds);
  out.local = QDateTime(date, time, Qt::OffsetFromUTC, out.offsetSeconds);
  return out;
}

QString RecordedText(const ZonedDate& date) {
  return date.local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString LocalIsoText(const ZonedDate& date) {
  const int offset = date.offsetSeconds;
  const int magnitude = offset < 0 ? -offset : offset;
  return date.local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
         QStringLiteral("%1%2:%3")
             .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
             .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
             .arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'));
}

QString UtcIsoText(const ZonedDate& date) {
  return date.utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral(".000000Z");
}

}  // namespace tavrin::exports
