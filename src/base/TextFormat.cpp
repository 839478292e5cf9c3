/*
 * Formats numbers and format-string fields and reads number texts, using the decimal and thousands
 * separators of the given settings. Each number is first turned into its exact decimal digits
 * (Decimal), rounded half away from zero on those digits, then laid out either as fixed text with
 * a set number of decimals and optional groups, or as general text that turns scientific for very
 * small or very wide values. Format walks the pattern once, takes one argument per field in order,
 * and faults on any mismatch of kind or count.
 */
#include "base/TextFormat.h"

#include "base/FormatSettings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tavrin {
namespace {

// A double's exact decimal expansion has at most 767 significant digits.
constexpr int kMaxDigits = 768;

// The magnitude of a number as decimal digits: 0.d1d2...dn × 10^pointPos,
// with d1 and dn not zero; no digits at all for zero.
struct Decimal {
  std::array<char, kMaxDigits> digits;
  int count = 0;
  int pointPos = 0;
  bool negative = false;

  // Positions outside the stored digits read as '0'; this gives the zeros before the first digit
  // and after the last when text is laid out.
  char Digit(int index) const { return index >= 0 && index < count ? digits[index] : '0'; }
  void DropTrailingZeros() {
    while (count > 0 && digits[count - 1] == '0') --count;
    if (count == 0) pointPos = 0;
  }
};

Decimal ExactDecimal(double value) {
  Decimal d;
  d.negative = std::signbit(value);
  if (value == 0) return d;
  // "d.ddd...e±x" with every digit of the exact binary value.
  char text[kMaxDigits + 16];
  // Scientific form with 767 decimals gives 768 significant digits, enough for the exact value;
  // e.g. 0.5 yields "5.000...e-01", so digits "5" and pointPos -1 + 1 = 0.
  const auto result =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, kMaxDigits - 1);
  const char* p = text;
  for (; p < result.ptr && *p != 'e'; ++p)
    if (*p != '.') d.digits[d.count++] = *p;
  int exponent = 0;
  // std::from_chars does not read a '+' sign, so it is skipped.
  std::from_chars(*(p + 1) == '+' ? p + 2 : p + 1, result.ptr, exponent);
  d.pointPos = exponent + 1;
  d.DropTrailingZeros();
  return d;
}

Decimal IntegerDecimal(bool negative, std::uint64_t magnitude) {
  Decimal d;
  d.negative = negative;
  const auto result = std::to_chars(d.digits.data(), d.digits.data() + d.digits.size(), magnitude);
  // Zero would store "0"; count 0 keeps the no-digits form instead. 1200 gives digits "12" after
  // dropping zeros, with pointPos 4.
  d.count = magnitude == 0 ? 0 : int(result.ptr - d.digits.data());
  d.pointPos = d.count;
  d.DropTrailingZeros();
  return d;
}

// Keeps `keep` significant digits (none or fewer than none rounds to zero or
// to one unit of the next place), rounding half away from zero.
void RoundToDigits(Decimal& d, int keep) {
  if (keep >= d.count) return;
  if (keep < 0) {
    d.count = 0;
    d.pointPos = 0;
    return;
  }
  // Only the first dropped digit decides; with the exact expansion behind it this is half away
  // from zero on the magnitude.
  const bool up = d.digits[keep] >= '5';
  d.count = keep;
  if (up) {
    int k = keep - 1;
    while (k >= 0 && d.digits[k] == '9') --k;
    // Every kept digit was 9: 995 kept to 2 digits becomes "1" with pointPos 4, i.e. 1000; 0.6
    // kept to 0 digits becomes 1 the same way.
    if (k < 0) {
      d.digits[0] = '1';
      d.count = 1;
      ++d.pointPos;
    } else {
      ++d.digits[k];
      d.count = k + 1;
    }
  }
  d.DropTrailingZeros();
}

QString FixedText(Decimal d, int decimals, const FormatSettings& settings, bool grouped) {
  // Keeps the digits up to the `decimals` place: 1234.5678 with 2 decimals has pointPos 4, keeps 6
  // digits and gives 1234.57.
  RoundToDigits(d, d.pointPos + decimals);
  QString out;
  // The sign is checked after rounding, so -0.001 with 2 decimals prints "0.00", not "-0.00".
  if (d.negative && d.count > 0) out += u'-';
  if (d.pointPos <= 0) out += u'0';
  for (int k = 0; k < d.pointPos; ++k) {
    // A separator goes before digit k when the digits left are a multiple of three: pointPos 7
    // puts them before k 1 and 4, as in 1,234,567.
    if (grouped && k > 0 && (d.pointPos - k) % 3 == 0) out += settings.ThousandSeparator;
    out += QLatin1Char(d.Digit(k));
  }
  if (decimals > 0) {
    out += settings.DecimalSeparator;
    for (int j = 0; j < decimals; ++j) out += QLatin1Char(d.Digit(d.pointPos + j));
  }
  return out;
}

QString GeneralText(Decimal d, int precision, const FormatSettings& settings) {
  RoundToDigits(d, precision);
  // Only zero itself gets here, since rounding a nonzero value to one or more digits never empties
  // it.
  if (d.count == 0) return QStringLiteral("0");
  QString out;
  if (d.negative) out += u'-';
  const auto appendDigits = [&](int from, int to) {
    for (int k = from; k < to; ++k) out += QLatin1Char(d.Digit(k));
  };
  // pointPos < -4: below 0.00001.
  if (d.pointPos > precision || d.pointPos < -4) {
    appendDigits(0, 1);
    if (d.count > 1) {
      out += settings.DecimalSeparator;
      appendDigits(1, d.count);
    }
    out += u'E';
    // 0.d1d2... × 10^pointPos is d1.d2... × 10^(pointPos-1); 1E-6 has pointPos -5.
    out += QString::number(d.pointPos - 1);
  } else if (d.pointPos <= 0) {
    out += u'0';
    out += settings.DecimalSeparator;
    // 0.00012 has pointPos -3, so three zeros follow "0." before "12".
    out += QString(-d.pointPos, u'0');
    appendDigits(0, d.count);
  } else {
    appendDigits(0, d.pointPos);
    if (d.count > d.pointPos) {
      out += settings.DecimalSeparator;
      appendDigits(d.pointPos, d.count);
    }
  }
  return out;
}

std::optional<QString> NonFiniteText(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  return std::nullopt;
}

[[noreturn]] void Fault(const QString& pattern, const char* what) {
  throw std::invalid_argument(std::string("Format(\"") + pattern.toStdString() + "\"): " + what);
}

struct Integer {
  bool negative;
  std::uint64_t magnitude;
};

Integer AsInteger(const FormatArg& arg, const QString& pattern) {
  if (const auto* v = std::get_if<std::int64_t>(&arg.Value()))
    return {*v < 0, *v < 0 ? 0 - std::uint64_t(*v) : std::uint64_t(*v)};
  if (const auto* v = std::get_if<std::uint64_t>(&arg.Value())) return {false, *v};
  Fault(pattern, "an integer field was given no integer");
}

// The 64-bit pattern of an integer, for the unsigned fields.
std::uint64_t AsUnsigned(const FormatArg& arg, const QString& pattern) {
  const Integer i = AsInteger(arg, pattern);
  // Negation modulo 2^64: -1 gives all 64 bits set, FFFFFFFFFFFFFFFF in hex.
  return i.negative ? 0 - i.magnitude : i.magnitude;
}

QString IntegerText(bool negative, std::uint64_t magnitude, int base, int minDigits) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, magnitude, base);
  // Upper-cases the hex letters; minDigits -1 (no precision given) adds no zeros.
  QString digits = QString::fromLatin1(text, result.ptr - text).toUpper();
  if (digits.size() < minDigits) digits.prepend(QString(minDigits - digits.size(), u'0'));
  return negative ? u'-' + digits : digits;
}

// A number field's argument: its text when it is not finite, else its digits.
std::variant<QString, Decimal> AsNumber(const FormatArg& arg, const QString& pattern) {
  if (const auto* v = std::get_if<double>(&arg.Value())) {
    if (auto text = NonFiniteText(*v)) return *text;
    return ExactDecimal(*v);
  }
  const Integer i = AsInteger(arg, pattern);
  return IntegerDecimal(i.negative, i.magnitude);
}

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Width and precision are small numbers written by programmers.
int ReadCount(const QString& pattern, qsizetype& i) {
  int value = 0;
  for (; i < pattern.size() && IsDigit(pattern[i]); ++i) {
    value = value * 10 + pattern[i].digitValue();
    // The cap keeps the int from overflowing; no digits give 0, which pads nothing as a width and,
    // after ".", means precision 0.
    if (value > 9999) Fault(pattern, "width or precision too large");
  }
  return value;
}

}  // namespace

QString Format(const QString& pattern, std::span<const FormatArg> args, const FormatSettings& settings) {
  QString out;
  std::size_t next = 0;
  // Arguments are taken strictly in field order; there are no positional fields.
  const auto nextArg = [&]() -> const FormatArg& {
    if (next >= args.size()) Fault(pattern, "more fields than arguments");
    return args[next++];
  };
  const qsizetype n = pattern.size();
  qsizetype i = 0;
  while (i < n) {
    const qsizetype percent = pattern.indexOf(u'%', i);
    if (percent < 0) {
      out += QStringView(pattern).mid(i);
      break;
    }
    out += QStringView(pattern).mid(i, percent - i);
    i = percent + 1;
    if (i < n && pattern[i] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    const bool leftJustify = i < n && pattern[i] == u'-';
    if (leftJustify) ++i;
    const int width = ReadCount(pattern, i);
    int precision = -1;
    if (i < n && pattern[i] == u'.') {
      ++i;
      precision = ReadCount(pattern, i);
    }
    if (i >= n) Fault(pattern, "a field without a type");
    // Types are case-insensitive: "%D" is read as "%d".
    const char16_t type = pattern[i++].toLower().unicode();

    QString field;
    switch (type) {
      case u'd': {
        const Integer v = AsInteger(nextArg(), pattern);
        field = IntegerText(v.negative, v.magnitude, 10, precision);
        break;
      }
      case u'u': field = IntegerText(false, AsUnsigned(nextArg(), pattern), 10, precision); break;
      case u'x': field = IntegerText(false, AsUnsigned(nextArg(), pattern), 16, precision); break;
      case u'f':
      case u'n':
      case u'g': {
        const auto number = AsNumber(nextArg(), pattern);
        // NAN and INF texts go out as they are, without rounding or separators.
        if (const auto* text = std::get_if<QString>(&number)) {
          field = *text;
        } else if (type == u'g') {
          field = GeneralText(std::get<Decimal>(number), precision < 1 ? 15 : std::min(precision, 18), settings);
        } else {
          // Only n groups thousands; an integer argument uses its exact digits the same way as a
          // double.
          field = FixedText(std::get<Decimal>(number), precision < 0 ? 2 : precision, settings, type == u'n');
        }
        break;
      }
      case u's': {
        const auto* text = std::get_if<QString>(&nextArg().Value());
        if (!text) Fault(pattern, "a text field was given no text");
        field = precision < 0 ? *text : text->left(precision);
        break;
      }
      default: Fault(pattern, "unknown field type");
    }
    // A field longer than the width is never cut.
    if (field.size() < width) {
      const QString pad(width - field.size(), u' ');
      field = leftJustify ? field + pad : pad + field;
    }
    out += field;
  }
  // Checked after the whole pattern, so unused arguments fault even when every field was valid.
  if (next != args.size()) Fault(pattern, "more arguments than fields");
  return out;
}

QString Format(const QString& pattern, std::span<const FormatArg> args) {
  return Format(pattern, args, *CurrentFormatSettings());
}

QString FloatToStr(double value, const FormatSettings& settings) {
  if (auto text = NonFiniteText(value)) return *text;
  return GeneralText(ExactDecimal(value), 15, settings);
}

QString FloatToStr(double value) { return FloatToStr(value, *CurrentFormatSettings()); }

std::optional<double> TryStrToFloat(const QString& text, const FormatSettings& settings) {
  const QString t = text.trimmed();
  // After trimming, the names of the non-numbers match regardless of case.
  if (t.compare(u"NAN", Qt::CaseInsensitive) == 0) return std::nan("");
  if (t.compare(u"INF", Qt::CaseInsensitive) == 0 || t.compare(u"+INF", Qt::CaseInsensitive) == 0)
    return HUGE_VAL;
  if (t.compare(u"-INF", Qt::CaseInsensitive) == 0) return -HUGE_VAL;

  // Rewritten in the form std::from_chars reads, which knows no locale.
  std::string plain;
  const qsizetype n = t.size();
  qsizetype i = 0;
  if (i < n && (t[i] == u'+' || t[i] == u'-')) {
    // A '+' is dropped because std::from_chars does not accept one.
    if (t[i] == u'-') plain += '-';
    ++i;
  }
  int mantissaDigits = 0;
  for (; i < n && IsDigit(t[i]); ++i, ++mantissaDigits) plain += char(t[i].unicode());
  const QString& separator = settings.DecimalSeparator;
  // The separator may be longer than one character; an empty one allows no fraction at all.
  if (!separator.isEmpty() && QStringView(t).mid(i).startsWith(separator)) {
    plain += '.';
    for (i += separator.size(); i < n && IsDigit(t[i]); ++i, ++mantissaDigits) plain += char(t[i].unicode());
  }
  // Digits on either side of the separator count, so "5." and ".5" pass (with "." as separator),
  // but "." alone does not.
  if (mantissaDigits == 0) return std::nullopt;
  if (i < n && (t[i] == u'e' || t[i] == u'E')) {
    plain += 'e';
    ++i;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) plain += char(t[i++].unicode());
    int exponentDigits = 0;
    for (; i < n && IsDigit(t[i]); ++i, ++exponentDigits) plain += char(t[i].unicode());
    if (exponentDigits == 0) return std::nullopt;
  }
  // Anything after the number, such as a thousands separator or a unit, rejects the whole text.
  if (i != n) return std::nullopt;
  double value = 0;
  const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // Out-of-range texts such as "1E400" give nothing rather than infinity.
  if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) return std::nullopt;
  return value;
}

std::optional<double> TryStrToFloat(const QString& text) { return TryStrToFloat(text, *CurrentFormatSettings()); }

}  // namespace tavrin
