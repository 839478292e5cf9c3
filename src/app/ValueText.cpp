/*
 * Reads typed values from plain text and writes them as script literals. ParseBoolean builds on
 * ParseInteger, and SplitCommaText splits a list in one pass, sharing its index with the
 * blank-skipping helper. The Script writers only quote or format.
 */
#include "app/ValueText.h"

#include "base/FormatSettings.h"
#include "base/TextFormat.h"

namespace tavrin::valuetext {
namespace {

// Everything up to and including the space counts as blank, so tabs and line breaks separate items
// too.
bool IsBlankOrControl(QChar c) { return c.unicode() <= u' '; }

}  // namespace

std::optional<qint32> ParseInteger(QStringView text) {
  text = text.trimmed();
  bool negative = false;
  if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
    negative = text.front() == u'-';
    text = text.mid(1);
  }
  int base = 10;
  if (text.startsWith(u'$')) {
    base = 16;
    text = text.mid(1);
  } else if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
    base = 16;
    text = text.mid(2);
  }
  // A sign or a prefix alone, such as "-" or "0x", reads as nothing.
  if (text.isEmpty()) return std::nullopt;
  quint64 magnitude = 0;
  for (const QChar c : text) {
    // Only ASCII digits count, because isDigit also accepts digits of other scripts.
    const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - u'0'
                      : base == 16 && c.toLower() >= u'a' && c.toLower() <= u'f' ? c.toLower().unicode() - u'a' + 10
                                                                               : -1;
    if (digit < 0 || digit >= base) return std::nullopt;
    magnitude = magnitude * base + digit;
    // Checked after every digit, so magnitude never passes 32 bits and the next multiply cannot
    // overflow 64 bits.
    if (magnitude > 0xFFFFFFFFull) return std::nullopt;
  }
  if (base == 16) {
    const auto pattern = qint32(quint32(magnitude));
    // Hex keeps the bit pattern, and a sign negates it: "$FFFFFFFF" is -1, and so is "-$1".
    return negative ? qint32(0u - quint32(pattern)) : pattern;
  }
  if (negative) {
    // The negative range reaches one further: "-2147483648" is accepted, but "2147483648" is not.
    if (magnitude > 0x80000000ull) return std::nullopt;
    return qint32(-qint64(magnitude));
  }
  if (magnitude > 0x7FFFFFFFull) return std::nullopt;
  return qint32(magnitude);
}

bool ParseBoolean(QStringView text) {
  const QString word = text.trimmed().toString().toLower();
  if (word == u"true" || word == u"vrai" || word == u"t" || word == u"v") return true;
  // Reuses the lower-cased word, so "0X1F" reads as hex and gives true.
  const std::optional<qint32> number = ParseInteger(word);
  return number && *number != 0;
}

QStringList SplitCommaText(QStringView text) {
  // The text ends at a NUL character, as it did where these lists come from.
  if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) text = text.left(nul);
  QStringList items;
  qsizetype i = 0;
  const qsizetype n = text.size();
  auto skipBlanks = [&] {
    while (i < n && IsBlankOrControl(text[i])) ++i;
  };
  skipBlanks();
  while (i < n) {
    QString item;
    if (text[i] == u'"') {
      ++i;
      // A quote that is never closed takes the rest of the text.
      while (i < n) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            item += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      const qsizetype start = i;
      while (i < n && !IsBlankOrControl(text[i]) && text[i] != u',') ++i;
      item = text.mid(start, i - start).toString();
    }
    // A blank separates items just as a comma does: the text a b, "x""y", gives a, b, x"y and an
    // empty last item.
    items.append(item);
    skipBlanks();
    if (i < n && text[i] == u',') {
      ++i;
      if (i == n) items.append(QString());
      skipBlanks();
    }
  }
  return items;
}

QString ScriptString(const QString& text) {
  QString quoted = text;
  quoted.replace(u'\'', QStringLiteral("''"));
  return u'\'' + quoted + u'\'';
}

QString ScriptBoolean(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString ScriptNumber(double value) {
  FormatSettings settings = FormatSettings::Classic();
  // The separator is set explicitly, whatever Classic holds.
  settings.DecimalSeparator = QStringLiteral(".");
  return FloatToStr(value, settings);
}

}  // namespace tavrin::valuetext
