#include "base/DateFormat.h"
#include "base/FormatSettings.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <gtest/gtest.h>
#include <limits>

namespace tavrin {
namespace {

// Tuesday 3 September 2024, 14:05:09.007.
const double kAfternoon = *EncodeDateTime(2024, 9, 3, 14, 5, 9, 7);

struct PatternCase {
  const char* pattern;
  const char* expected;
};

TEST(DateFormat, PatternLanguageUnderClassicSettings) {
  const PatternCase cases[] = {
      {" ddddd tt", " 03/09/2024 14:05:09"},
      {"ddddd t", "03/09/2024 14:05"},
      {"dddddd", "Tuesday 3 September 2024"},
      {"yyyy/mm/d", "2024/09/3"},
      {"h:mm:ss", "14:05:09"},  // mm after an hour: minutes
      {"hh 'h' mm", "14 h 05"},  // still minutes with text between
      {"mm/dd hh:nn", "09/03 14:05"},
      {"nn:ss mm", "05:09 09"},  // no hour before: month
      {"dd mmm yyyy", "03 Sep 2024"},
      {"d mmmm yy", "3 September 24"},
      {"m mm mmm mmmm", "9 09 Sep September"},
      {"d dd ddd dddd", "3 03 Tue Tuesday"},
      {"yyyymmddhhnnss", "20240903140509"},
      {"YYYY-MM-DD HH:NN", "2024-09-03 14:05"},  // letters in either case
      {"y yyy", "24 2024"},
      {"z zzz", "7 007"},
      {"n s", "5 9"},
      {"c", "03/09/2024 14:05:09"},
      {"", "03/09/2024 14:05:09"},  // empty means "c"
      {"dddddd 'at' hh:mm:ss", "Tuesday 3 September 2024 at 14:05:09"},
      {"dddddd \"at\" tt", "Tuesday 3 September 2024 at 14:05:09"},
      {"'dd \"mm\"' dd", "dd \"mm\" 03"},
      {"h:nn am/pm", "2:05 pm"},
      {"h:nn AM/PM", "2:05 PM"},
      {"hh:nn a/p", "02:05 p"},
      {"h:nn ampm", "2:05 PM"},
      {"yyyy.mm.dd_hh.nn.ss_am/pm", "2024.09.03_02.05.09_pm"},
      {"hh 'am/pm' hh am/pm", "14 am/pm 02 pm"},  // quoted am/pm is text; the first hour has none before the next hour
      {"hh at", "14 a14:05"},  // a lone "a" is text, "t" the short time
      {"[d] #%", "[3] #%"},
  };
  const FormatSettings classic = FormatSettings::Classic();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), kAfternoon, classic), QString::fromUtf8(c.expected));
  }
}

TEST(DateFormat, TwelveHourClockAroundMidnightAndNoon) {
  const FormatSettings classic = FormatSettings::Classic();
  const struct {
    int hour;
    const char* expected;
  } cases[] = {{0, "12:30 AM"}, {9, "9:30 AM"}, {12, "12:30 PM"}, {23, "11:30 PM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hour);
    EXPECT_EQ(FormatDateTime("h:nn ampm", *EncodeDateTime(2024, 1, 1, c.hour, 30, 0), classic), c.expected);
  }
  // "c" leaves out a midnight time.
  EXPECT_EQ(FormatDateTime("c", *EncodeDate(2024, 1, 1), classic), "01/01/2024");
}

TEST(DateFormat, SeparatorsAndNamesComeFromTheSettings) {
  FormatSettings s = FormatSettings::Classic();
  s.DateSeparator = "-";
  s.TimeSeparator = ".";
  s.ShortDateFormat = "yyyy/mm/dd";
  s.LongTimeFormat = "hh:nn:ss";
  s.TimePMString = "p.m.";
  s.ShortMonthNames[8] = "sept.";
  EXPECT_EQ(FormatDateTime("ddddd tt", kAfternoon, s), "2024-09-03 14.05.09");
  EXPECT_EQ(FormatDateTime("d mmm, h ampm", kAfternoon, s), "3 sept., 2 p.m.");
}

TEST(DateFormat, DatesAtTheEdgesOfTheRange) {
  const FormatSettings classic = FormatSettings::Classic();
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25, classic), "1899-12-29 06:00");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", *EncodeDate(1, 1, 1), classic), "0001-01-01");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", *EncodeDate(9999, 12, 31), classic), "9999-12-31");
}

TEST(DateFormat, ReportsWhatItCannotFormat) {
  const FormatSettings classic = FormatSettings::Classic();
  EXPECT_FALSE(FormatDateTime("dd 'open", kAfternoon, classic));
  EXPECT_FALSE(FormatDateTime("dd \"open'", kAfternoon, classic));
  EXPECT_FALSE(FormatDateTime("dd", std::numeric_limits<double>::quiet_NaN(), classic));
  EXPECT_FALSE(FormatDateTime("dd", std::numeric_limits<double>::infinity(), classic));
  EXPECT_FALSE(FormatDateTime("dd", -700000, classic));  // before year 1
  EXPECT_FALSE(FormatDateTime("dd", 3e6, classic));      // after year 9999
  // An unterminated quote inside the settings' own patterns is an error too.
  FormatSettings broken = classic;
  broken.LongTimeFormat = "hh'";
  EXPECT_FALSE(FormatDateTime("tt", kAfternoon, broken));
}

TEST(DateFormat, SettingsThatNameThemselvesDoNotRecurse) {
  FormatSettings s = FormatSettings::Classic();
  s.ShortDateFormat = "ddddd";
  s.ShortTimeFormat = "c t";
  EXPECT_EQ(FormatDateTime("[ddddd]", kAfternoon, s), "[]");
  // "t" expands to "c t", whose own fields are not expanded again.
  EXPECT_EQ(FormatDateTime("[t]", kAfternoon, s), "[  ]");
}

TEST(DateFormat, CurrentSettingsCanBeInjected) {
  const auto saved = CurrentFormatSettings();
  FormatSettings s = FormatSettings::Classic();
  s.DateSeparator = ".";
  SetCurrentFormatSettings(s);
  EXPECT_EQ(FormatDateTime("yyyy/mm/dd", kAfternoon), "2024.09.03");
  SetCurrentFormatSettings(*saved);
}

struct QtPatternCase {
  const char* qt;
  const char* dateSeparator;
  const char* ours;
};

TEST(FormatSettings, TranslatesQtPatterns) {
  const QtPatternCase cases[] = {
      {"M/d/yy", "/", "m/d/yy"},
      {"dddd, MMMM d, yyyy", "/", "dddd, mmmm d, yyyy"},
      {"h:mm:ss AP t", "/", "h:nn:ss ampm"},  // the zone is dropped with its space
      {"HH:mm:ss t", "/", "hh:nn:ss"},
      {"H:mm:ss (t)", "/", "h:nn:ss"},
      {"h:mm ap", "/", "h:nn ampm"},
      {"dd.MM.yyyy", ".", "dd/mm/yyyy"},
      {"yyyy-MM-dd", "-", "yyyy/mm/dd"},
      {"d/M/yyyy", ".", "d\"/\"m\"/\"yyyy"},  // a "/" that is not the separator stays a slash
      {"dddd, d 'de' MMMM 'de' yyyy", "/", "dddd, d \"de\" mmmm \"de\" yyyy"},
      {"HH 'h' mm", "/", "hh \"h\" nn"},
      {"'It''s' d", "/", "\"It's\" d"},
      {"d 'a\"b'", "/", "d \"a\"'\"'\"b\""},
      {"yyyy'年'M'月'd'日'", "/", "yyyy年m月d日"},  // no letter of ours: copied without quotes
      {"d x", "/", "d \"x\""},
      {"d\u200F/M\u200F/yyyy", "/", "d\u200F/m\u200F/yyyy"},  // direction marks stay text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qt);
    EXPECT_EQ(PatternFromQt(QString::fromUtf8(c.qt), c.dateSeparator, ":"), QString::fromUtf8(c.ours));
  }
}

TEST(FormatSettings, LocaleSettingsFormatAsQtDoes) {
  // Qt renders the locale's own patterns; ours, translated, must agree.
  const QDate date(2024, 9, 3);
  const QTime time(14, 5, 9);
  const double value = *EncodeDateTime(2024, 9, 3, 14, 5, 9);
  for (const char* name : {"C", "en_US", "en_GB", "de_DE", "fr_FR", "es_ES", "it_IT", "nl_NL", "pt_BR", "ru_RU",
                           "pl_PL", "sv_SE", "ja_JP", "fr_CA", "hu_HU", "bg_BG"}) {
    SCOPED_TRACE(name);
    const QLocale locale(QString::fromLatin1(name));
    const FormatSettings s = FormatSettings::FromLocale(locale);
    EXPECT_EQ(FormatDateTime("ddddd", value, s), locale.toString(date, QLocale::ShortFormat));
    EXPECT_EQ(FormatDateTime("dddddd", value, s), locale.toString(date, QLocale::LongFormat));
    EXPECT_EQ(FormatDateTime("t", value, s), locale.toString(time, QLocale::ShortFormat));
    EXPECT_EQ(s.DecimalSeparator, locale.decimalPoint());
  }
  // Right-to-left patterns mark the direction around their separators.
  EXPECT_EQ(FormatSettings::FromLocale(QLocale(QLocale::Arabic, QLocale::Egypt)).DateSeparator, "/");
  // The system locale gives usable settings whatever it is.
  EXPECT_TRUE(FormatDateTime(" ddddd tt", value, FormatSettings::FromSystem()));
}

}  // namespace
}  // namespace tavrin
