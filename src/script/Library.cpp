/*
 * Supplies the built-in names every script can use. DeclareLibrary fills a scope with the named
 * types, the constants True, False and MaxInt, the intrinsics, and a table of standard routines
 * written as script headings with native bodies. Each heading is parsed into a routine against
 * that same scope. Its lambda receives the evaluated arguments in parameter order, and a var
 * parameter gets its new value written into its slot of the span. The helpers above the table do
 * integer parsing, float-to-integer conversion and Delphi-style Format.
 */
#include "script/Library.h"

#include "script/Operators.h"
#include "script/Parser.h"
#include "script/ScriptError.h"

#include <cmath>

namespace tavrin::script {

namespace {

// Accepts one leading sign, then '$' or '0x' for hexadecimal, or plain decimal. Hex is read as
// unsigned and reinterpreted, so "$FFFFFFFFFFFFFFFF" gives -1. Negation works on the unsigned
// value to avoid signed overflow, so "-$8000000000000000" wraps back to the lowest qint64.
qint64 ParseInteger(const QString& text, bool* ok) {
  QString s = text.trimmed();
  const bool negative = s.startsWith('-');
  if (negative || s.startsWith('+')) s.remove(0, 1);
  qint64 v = 0;
  if (s.startsWith('$') || s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    s.remove(0, s.startsWith('$') ? 1 : 2);
    v = static_cast<qint64>(s.toULongLong(ok, 16));
  } else {
    v = s.toLongLong(ok, 10);
  }
  return negative ? static_cast<qint64>(0 - static_cast<quint64>(v)) : v;
}

// Rejects NaN, infinities and values outside [-2^63, 2^63) before the cast, because converting
// those to qint64 is undefined; the constant is 2^63.
qint64 FloatToInteger(double x) {
  if (!std::isfinite(x) || x >= 9.2233720368547758e18 || x < -9.2233720368547758e18)
    throw ScriptError(QStringLiteral("Invalid floating point operation"));
  return static_cast<qint64>(x);
}

// Example: -1234567.5 with 2 decimals formats as "1234567.50". The point is at 7, so commas go in
// at 4 and then at 1, giving "1,234,567.50", and then the sign is added.
QString Grouped(double v, int decimals) {
  QString s = QString::number(std::fabs(v), 'f', decimals);
  qsizetype point = s.indexOf('.');
  if (point < 0) point = s.size();
  for (qsizetype i = point - 3; i > 0; i -= 3) s.insert(i, ',');
  return v < 0 ? QLatin1Char('-') + s : s;
}

// digits counts the mantissa digits, one of them before the point. Qt's exponent, such as "e+03",
// is rewritten in upper case with at least three digits. Text without an 'e', as for infinity, is
// returned as Qt gave it.
QString Scientific(double v, int digits) {
  // "1.23450000000000E+003": the mantissa, then a signed three-digit exponent.
  QString s = QString::number(v, 'e', std::max(digits, 1) - 1);
  const qsizetype e = s.indexOf('e');
  if (e < 0) return s;
  const int exponent = s.mid(e + 1).toInt();
  return s.left(e) + (exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) +
         QStringLiteral("%1").arg(std::abs(exponent), 3, 10, QLatin1Char('0'));
}

// The common part of Delphi's Format: %[index:][-][width][.precision]type
// with the types d, u, x, e, f, g, n and s.
QString FormatText(const QString& format, std::span<const Value> args, const Limits& limits) {
  QString out;
  // next is the index of the argument the next field takes. An explicit "index:" resets it, and
  // later fields continue after that index, so "%1:s %s" uses the second and then the third
  // argument.
  size_t next = 0;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c != '%') {
      out.append(c);
      continue;
    }
    const qsizetype start = i++;
    if (i < format.size() && format[i] == '%') {
      out.append('%');
      continue;
    }
    // Returns -1 when no digit is present, which the steps below read as not given; once the
    // number passes limits.Max() it is handed to CheckLength before more digits can enlarge it.
    auto number = [&]() -> qint64 {
      qint64 n = -1;
      while (i < format.size() && format[i].isDigit()) {
        n = std::max<qint64>(n, 0) * 10 + format[i++].digitValue();
        if (n > limits.Max()) limits.CheckLength(n);
      }
      return n;
    };
    qint64 width = number();
    // The first number is the width, unless a ':' follows; in that case it was the argument index,
    // and the width is read after the optional '-'.
    if (i < format.size() && format[i] == ':') {
      next = static_cast<size_t>(std::max<qint64>(width, 0));
      ++i;
      width = -1;
    }
    // For "%-8s" the first number() finds no digits, the '-' is taken, and the width 8 is read
    // next.
    const bool left = i < format.size() && format[i] == '-';
    if (left) ++i;
    if (width < 0) width = number();
    qint64 precision = -1;
    if (i < format.size() && format[i] == '.') {
      ++i;
      precision = std::max<qint64>(number(), 0);
    }
    // The text from '%' through the type letter names the field in error messages.
    const QString field = format.mid(start, i - start + 1);
    const auto invalid = [&] {
      return ScriptError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(field));
    };
    // Fails if the format ends inside a field or if no argument is left for it.
    if (i >= format.size() || next >= args.size()) throw invalid();
    const Value& arg = args[next++];
    const ValueKind kind = arg.Kind();
    const bool isInteger = kind == ValueKind::Integer;
    const bool isNumber = isInteger || kind == ValueKind::Double;
    QString piece;
    // Type letters match in either case.
    switch (format[i].toLower().unicode()) {
      case 'd':
        if (!isInteger) throw invalid();
        // The digits of the magnitude are zero-padded to the precision before the sign goes on, so
        // Format('%.5d', [-42]) gives "-00042".
        piece = QString::number(std::abs(arg.ToInteger()));
        if (precision > piece.size()) piece = QString(precision - piece.size(), '0') + piece;
        if (arg.ToInteger() < 0) piece.prepend('-');
        break;
      case 'u':
        if (!isInteger) throw invalid();
        // A negative integer shows in its unsigned 64-bit form, so -1 becomes
        // 18446744073709551615.
        piece = QString::number(static_cast<quint64>(arg.ToInteger()));
        break;
      case 'x':
        if (!isInteger) throw invalid();
        piece = QString::number(static_cast<quint64>(arg.ToInteger()), 16).toUpper();
        if (precision > piece.size()) piece = QString(precision - piece.size(), '0') + piece;
        break;
      case 'e':
        if (!isNumber) throw invalid();
        // Precision counts mantissa digits: 15 when absent, and at most 17.
        piece = Scientific(arg.ToDouble(), precision < 0 ? 15 : static_cast<int>(std::min<qint64>(precision, 17)));
        break;
      case 'f':
        if (!isNumber) throw invalid();
        // Precision is the number of decimals: 2 when absent, and at most 18.
        piece = QString::number(arg.ToDouble(), 'f', precision < 0 ? 2 : static_cast<int>(std::min<qint64>(precision, 18)));
        break;
      case 'g':
        if (!isNumber) throw invalid();
        // Precision has no effect on 'g'.
        piece = FloatText(arg.ToDouble());
        break;
      case 'n':
        if (!isNumber) throw invalid();
        piece = Grouped(arg.ToDouble(), precision < 0 ? 2 : static_cast<int>(std::min<qint64>(precision, 18)));
        break;
      case 's':
        if (kind != ValueKind::String && kind != ValueKind::Char) throw invalid();
        piece = arg.ToString();
        // Precision cuts the string to at most that many characters.
        if (precision >= 0 && precision < piece.size()) piece.truncate(precision);
        break;
      default: throw invalid();
    }
    // Width is only a minimum, so a wider piece is never cut.
    if (width > piece.size()) {
      const QString pad(width - piece.size(), ' ');
      piece = left ? piece + pad : pad + piece;
    }
    // The total length is checked before the piece is appended.
    limits.CheckLength(out.size() + piece.size());
    out += piece;
  }
  return out;
}

// One table entry: a heading in script syntax and the native function that runs it.
struct Standard {
  const char* declaration;
  NativeFunction function;
};

const std::vector<Standard>& StandardRoutines() {
  static const std::vector<Standard> table = {
      {"function IntToStr(Value: Int64): string;",
       [](const Limits&, std::span<Value> a) { return Value(QString::number(a[0].ToInteger())); }},
      {"function StrToInt(const S: string): Int64;",
       [](const Limits&, std::span<Value> a) {
         bool ok = false;
         const qint64 v = ParseInteger(a[0].ToString(), &ok);
         if (!ok) throw ScriptError(QStringLiteral("'%1' is not a valid integer value").arg(a[0].ToString()));
         return Value(v);
       }},
      {"function StrToIntDef(const S: string; Default: Int64): Int64;",
       [](const Limits&, std::span<Value> a) {
         bool ok = false;
         const qint64 v = ParseInteger(a[0].ToString(), &ok);
         // For a string that does not parse, the second argument is returned as it was passed.
         return ok ? Value(v) : a[1];
       }},
      {"function FloatToStr(Value: Double): string;",
       [](const Limits&, std::span<Value> a) { return Value(FloatText(a[0].ToDouble())); }},
      {"function StrToFloat(const S: string): Double;",
       [](const Limits&, std::span<Value> a) {
         bool ok = false;
         const double v = a[0].ToString().trimmed().toDouble(&ok);
         if (!ok) throw ScriptError(QStringLiteral("'%1' is not a valid floating point value").arg(a[0].ToString()));
         return Value(v);
       }},
      {"function IntToHex(Value: Int64; Digits: Integer): string;",
       [](const Limits&, std::span<Value> a) {
         const QString hex = QString::number(static_cast<quint64>(a[0].ToInteger()), 16).toUpper();
         // Padding is capped at 32 digits, and a Digits below the length of the hex text adds
         // none.
         const qint64 digits = std::min<qint64>(a[1].ToInteger(), 32);
         return Value(digits > hex.size() ? QString(digits - hex.size(), '0') + hex : hex);
       }},
      {"function Copy(const S: string; Index, Count: Int64): string;",
       [](const Limits&, std::span<Value> a) {
         const QString s = a[0].ToString();
         // Index counts from 1, and values below 1 act as 1. Copy('hello', 2, 3) takes mid(1, 3),
         // which is "ell". An index past the end or a count of 0 or less gives an empty string.
         const qint64 index = std::max<qint64>(a[1].ToInteger(), 1);
         const qint64 count = a[2].ToInteger();
         if (count <= 0 || index > s.size()) return Value(QString());
         return Value(s.mid(index - 1, std::min<qint64>(count, s.size())));
       }},
      {"function Pos(const SubStr, S: string): Integer;",
       [](const Limits&, std::span<Value> a) {
         const QString sub = a[0].ToString();
         // indexOf gives -1 when SubStr is absent, so the result is then 0, as it also is for an
         // empty SubStr.
         return Value(sub.isEmpty() ? qint64{0} : a[1].ToString().indexOf(sub) + 1);
       }},
      {"procedure Delete(var S: string; Index, Count: Int64);",
       [](const Limits&, std::span<Value> a) {
         QString s = a[0].ToString();
         const qint64 index = a[1].ToInteger();
         const qint64 count = a[2].ToInteger();
         // An index outside 1..length or a count of 0 or less leaves S unchanged; the result goes
         // back through a[0], the var parameter.
         if (index >= 1 && index <= s.size() && count > 0) s.remove(index - 1, std::min<qint64>(count, s.size()));
         a[0] = Value(s);
         return Value();
       }},
      {"procedure Insert(const Source: string; var S: string; Index: Int64);",
       [](const Limits& limits, std::span<Value> a) {
         const QString source = a[0].ToString();
         QString s = a[1].ToString();
         // The length limit is checked before the text is inserted.
         limits.CheckLength(s.size() + source.size());
         // Index is clamped to 1..length+1, so a value too small inserts at the start and one too
         // large appends.
         const qint64 index = std::clamp<qint64>(a[2].ToInteger(), 1, s.size() + 1);
         s.insert(index - 1, source);
         a[1] = Value(s);
         return Value();
       }},
      {"function UpperCase(const S: string): string;",
       [](const Limits&, std::span<Value> a) { return Value(a[0].ToString().toUpper()); }},
      {"function LowerCase(const S: string): string;",
       [](const Limits&, std::span<Value> a) { return Value(a[0].ToString().toLower()); }},
      {"function Trim(const S: string): string;",
       [](const Limits&, std::span<Value> a) { return Value(a[0].ToString().trimmed()); }},
      {"function Format(const Fmt: string; const Args: array of const): string;",
       [](const Limits& limits, std::span<Value> a) {
         // The items of the Args value are the elements of the open array, in order.
         return Value(FormatText(a[0].ToString(), a[1].Items(), limits));
       }},
      {"function Round(X: Double): Int64;",
       [](const Limits&, std::span<Value> a) {
         // Halves go to the even neighbour, as the language's Round does.
         return Value(FloatToInteger(std::nearbyint(a[0].ToDouble())));
       }},
      {"function Trunc(X: Double): Int64;",
       [](const Limits&, std::span<Value> a) { return Value(FloatToInteger(std::trunc(a[0].ToDouble()))); }},
  };
  return table;
}

}  // namespace

void DeclareLibrary(Scope& scope) {
  // Types go in first, because the headings parsed below name types such as Int64 and string and
  // are parsed against this scope.
  for (const auto& [name, type] : types::Named()) scope.Add(Symbol{Symbol::Kind::Type, name, type});
  scope.Add(Symbol{Symbol::Kind::Constant, QStringLiteral("True"), types::Boolean(), Value(true)});
  scope.Add(Symbol{Symbol::Kind::Constant, QStringLiteral("False"), types::Boolean(), Value(false)});
  // MaxInt is 2^31-1.
  scope.Add(Symbol{Symbol::Kind::Constant, QStringLiteral("MaxInt"), types::Integer(), Value(2147483647)});
  // Intrinsics get a Builtin tag instead of a routine.
  const std::pair<const char*, Builtin> builtins[] = {
      {"Ord", Builtin::Ord},       {"Chr", Builtin::Chr},   {"Inc", Builtin::Inc},
      {"Dec", Builtin::Dec},       {"Length", Builtin::Length}, {"SetLength", Builtin::SetLength},
      {"High", Builtin::High},     {"Low", Builtin::Low},   {"Abs", Builtin::Abs},
  };
  for (const auto& [name, builtin] : builtins) {
    Symbol s{Symbol::Kind::Intrinsic, QString::fromLatin1(name)};
    s.builtin = builtin;
    scope.Add(std::move(s));
  }
  for (const Standard& standard : StandardRoutines()) {
    // Each heading is parsed against the scope built so far; the native lambda is attached and the
    // routine is marked defined.
    RoutinePtr routine = Parser::ParseHeading(QString::fromLatin1(standard.declaration), scope);
    routine->native = standard.function;
    routine->defined = true;
    Symbol s{Symbol::Kind::Routine, routine->name};
    s.routine = std::move(routine);
    scope.Add(std::move(s));
  }
}

}  // namespace tavrin::script
