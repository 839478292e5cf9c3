#include "base/FormatSettings.h"

#include <QLocale>
#include <algorithm>
#include <optional>
#include <mutex>

namespace tavrin {
namespace {

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The first character of a Qt pattern that separates its fields: not a
// letter, a space, a direction mark or quoted text.
QString SeparatorOf(const QString& qtPattern, const QString& fallback) {
  bool quoted = false;
  for (const QChar c : qtPattern) {
    if (c == u'\'') {
      quoted = !quoted;
    } else if (!quoted && !c.isLetter() && !c.isSpace() && c.category() != QChar::Other_Format) {
      return QString(c);
    }
  }
  return fallback;
}

// Copies text that must come out as it is, quoting it when one of its
// characters would mean something to our pattern language.
void AppendLiteral(QString& out, const QString& text) {
  const bool plain = std::none_of(text.begin(), text.end(), [](QChar c) {
    return IsAsciiLetter(c) || c == u'/' || c == u':' || c == u'"' || c == u'\'';
  });
  if (plain) {
    out += text;
    return;
  }
  out += u'"';
  for (const QChar c : text) {
    if (c == u'"')
      out += QStringLiteral("\"'\"'\"");  // close, the quote inside single quotes, reopen
    else
      out += c;
  }
  out += u'"';
}

// Our token for a run of `count` times the Qt pattern letter `letter`, or
// nothing when the letter is no Qt field.
std::optional<QString> TokenForQt(QChar letter, qsizetype count) {
  const auto repeat = [](char16_t c, qsizetype n) { return QString(n, QChar(c)); };
  switch (letter.unicode()) {
    case u'd': return repeat(u'd', std::min<qsizetype>(count, 4));
    case u'M': return repeat(u'm', std::min<qsizetype>(count, 4));
    case u'y': return count == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
    case u'h':
    case u'H': return repeat(u'h', std::min<qsizetype>(count, 2));
    case u'm': return repeat(u'n', std::min<qsizetype>(count, 2));
    case u's': return repeat(u's', std::min<qsizetype>(count, 2));
    case u'z': return count == 1 ? QStringLiteral("z") : QStringLiteral("zzz");
    case u'a':
    case u'A': return QStringLiteral("ampm");
    default: return std::nullopt;
  }
}

struct CurrentValue {
  std::mutex mutex;
  std::shared_ptr<const FormatSettings> value;
};

CurrentValue& Current() {
  static CurrentValue current;
  return current;
}

}  // namespace

QString PatternFromQt(const QString& qtPattern, const QString& dateSeparator, const QString& timeSeparator) {
  QString out;
  const qsizetype n = qtPattern.size();
  bool afterDroppedZone = false;
  qsizetype i = 0;
  while (i < n) {
    const QChar c = qtPattern[i];
    if (c == u'\'') {
      // Qt quotes with single quotes and writes a quote itself as two of them,
      // inside quoted text and outside.
      QString text;
      if (i + 1 < n && qtPattern[i + 1] == u'\'') {
        text = QStringLiteral("'");
        i += 2;
      } else {
        for (++i; i < n; ++i) {
          if (qtPattern[i] != u'\'') {
            text += qtPattern[i];
          } else if (i + 1 < n && qtPattern[i + 1] == u'\'') {
            text += u'\'';
            ++i;
          } else {
            ++i;
            break;
          }
        }
      }
      AppendLiteral(out, text);
      afterDroppedZone = false;
      continue;
    }
    if (IsAsciiLetter(c)) {
      qsizetype run = 1;
      while (i + run < n && qtPattern[i + run] == c) ++run;
      if (c == u't') {
        // A time-zone name has no counterpart: drop it with the space around
        // it, and with the brackets some locales put around it.
        i += run;
        while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
        if (out.endsWith(u'(') && i < n && qtPattern[i] == u')') {
          out.chop(1);
          ++i;
          while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
        }
        afterDroppedZone = true;
        continue;
      }
      // "AP" and "ap" are one field, "A" and "a" another way to write it.
      if ((c == u'A' || c == u'a') && i + run < n && qtPattern[i + run].toLower() == u'p') ++run;
      const auto token = TokenForQt(c, run);
      if (token)
        out += *token;
      else
        AppendLiteral(out, qtPattern.mid(i, run));
      afterDroppedZone = false;
      i += run;
      continue;
    }
    ++i;
    if (afterDroppedZone && c.isSpace()) continue;
    afterDroppedZone = false;
    if (QStringView(&c, 1) == dateSeparator)
      out += u'/';
    else if (QStringView(&c, 1) == timeSeparator)
      out += u':';
    else
      AppendLiteral(out, QString(c));
  }
  return out;
}

FormatSettings FormatSettings::FromSystem() { return FromLocale(QLocale::system()); }

FormatSettings FormatSettings::FromLocale(const QLocale& locale) {
  FormatSettings s;
  const QString qtShortDate = locale.dateFormat(QLocale::ShortFormat);
  const QString qtShortTime = locale.timeFormat(QLocale::ShortFormat);
  s.DateSeparator = SeparatorOf(qtShortDate, QStringLiteral("/"));
  s.TimeSeparator = SeparatorOf(qtShortTime, QStringLiteral(":"));
  s.ShortDateFormat = PatternFromQt(qtShortDate, s.DateSeparator, s.TimeSeparator);
  s.LongDateFormat = PatternFromQt(locale.dateFormat(QLocale::LongFormat), s.DateSeparator, s.TimeSeparator);
  s.ShortTimeFormat = PatternFromQt(qtShortTime, s.DateSeparator, s.TimeSeparator);
  s.LongTimeFormat = PatternFromQt(locale.timeFormat(QLocale::LongFormat), s.DateSeparator, s.TimeSeparator);
  s.DecimalSeparator = locale.decimalPoint();
  s.ThousandSeparator = locale.groupSeparator();
  s.TimeAMString = locale.amText();
  s.TimePMString = locale.pmText();
  for (int m = 1; m <= 12; ++m) {
    s.ShortMonthNames[m - 1] = locale.monthName(m, QLocale::ShortFormat);
    s.LongMonthNames[m - 1] = locale.monthName(m, QLocale::LongFormat);
  }
  // Qt counts Monday as 1 and Sunday as 7; ours start on Sunday.
  for (int d = 0; d < 7; ++d) {
    const int qtDay = d == 0 ? 7 : d;
    s.ShortDayNames[d] = locale.dayName(qtDay, QLocale::ShortFormat);
    s.LongDayNames[d] = locale.dayName(qtDay, QLocale::LongFormat);
  }
  return s;
}

FormatSettings FormatSettings::Classic() {
  FormatSettings s;
  s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  s.LongDateFormat = QStringLiteral("dddd d mmmm yyyy");
  s.ShortTimeFormat = QStringLiteral("hh:nn");
  s.LongTimeFormat = QStringLiteral("hh:nn:ss");
  s.DateSeparator = QStringLiteral("/");
  s.TimeSeparator = QStringLiteral(":");
  s.DecimalSeparator = QStringLiteral(".");
  s.ThousandSeparator = QStringLiteral(",");
  s.TimeAMString = QStringLiteral("AM");
  s.TimePMString = QStringLiteral("PM");
  static constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
  static constexpr const char* kDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
  for (int m = 0; m < 12; ++m) {
    s.LongMonthNames[m] = QString::fromLatin1(kMonths[m]);
    s.ShortMonthNames[m] = s.LongMonthNames[m].left(3);
  }
  for (int d = 0; d < 7; ++d) {
    s.LongDayNames[d] = QString::fromLatin1(kDays[d]);
    s.ShortDayNames[d] = s.LongDayNames[d].left(3);
  }
  return s;
}

std::shared_ptr<const FormatSettings> CurrentFormatSettings() {
  CurrentValue& current = Current();
  const std::lock_guard lock(current.mutex);
  if (!current.value) current.value = std::make_shared<const FormatSettings>(FormatSettings::FromSystem());
  return current.value;
}

void SetCurrentFormatSettings(const FormatSettings& settings) {
  auto value = std::make_shared<const FormatSettings>(settings);
  CurrentValue& current = Current();
  const std::lock_guard lock(current.mutex);
  current.value = std::move(value);
}

}  // namespace tavrin
