// The camera's wall clock read in a zone: the offset of that day, and the
// offset before the change when the clock time falls in a DST gap or overlap.
#include "exports/RecordingZone.h"

#include <gtest/gtest.h>

namespace tavrin::exports {
namespace {

struct ZoneCase {
  const char* name;
  const char* zone;
  QDateTime wall;  // as recorded, its zone ignored
  const char* utc;
  const char* local;
  bool warned;
};

TEST(RecordingZone, TheOffsetOfTheDayAndTheOneBeforeAChange) {
  const auto at = [](int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); };
  const ZoneCase cases[] = {
      {"Paris summer", "Europe/Paris", at(2006, 8, 12, 14, 3, 21), "2006-08-12T12:03:21.000000Z", "2006-08-12T14:03:21+02:00", false},
      {"Paris winter", "Europe/Paris", at(2006, 1, 15, 10, 0, 0), "2006-01-15T09:00:00.000000Z", "2006-01-15T10:00:00+01:00", false},
      // 2006-03-26 02:00 -> 03:00: 02:30 never happened; +01:00 held before.
      {"Paris gap", "Europe/Paris", at(2006, 3, 26, 2, 30, 0), "2006-03-26T01:30:00.000000Z", "2006-03-26T02:30:00+01:00", true},
      // 2006-10-29 03:00 -> 02:00: 02:30 happened twice; +02:00 held before.
      {"Paris overlap", "Europe/Paris", at(2006, 10, 29, 2, 30, 0), "2006-10-29T00:30:00.000000Z", "2006-10-29T02:30:00+02:00", true},
      {"New York", "America/New_York", at(2025, 6, 14, 10, 20, 30), "2025-06-14T14:20:30.000000Z", "2025-06-14T10:20:30-04:00", false},
      {"Kolkata", "Asia/Kolkata", at(1999, 12, 31, 23, 59, 50), "1999-12-31T18:29:50.000000Z", "1999-12-31T23:59:50+05:30", false},
      {"UTC", "UTC", at(2025, 6, 14, 10, 20, 30), "2025-06-14T10:20:30.000000Z", "2025-06-14T10:20:30+00:00", false},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<QTimeZone> zone = ZoneByName(QString::fromLatin1(c.zone));
    ASSERT_TRUE(zone);
    const ZonedDate date = PlaceInZone(c.wall.date(), c.wall.time(), *zone);
    EXPECT_EQ(UtcIsoText(date).toStdString(), c.utc);
    EXPECT_EQ(LocalIsoText(date).toStdString(), c.local);
    EXPECT_EQ(RecordedText(date), c.wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(!date.warning.isEmpty(), c.warned) << date.warning.toStdString();
  }
}

TEST(RecordingZone, AnUnknownNameIsNoZone) {
  EXPECT_FALSE(ZoneByName(QStringLiteral("Mars/Olympus_Mons")));
  EXPECT_FALSE(ZoneByName(QString()));
  EXPECT_TRUE(ZoneByName(QStringLiteral("utc")));
}

}  // namespace
}  // namespace tavrin::exports
