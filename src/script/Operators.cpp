/*
 * Implements what each compiled operation does to values. ApplyUnary, ApplyBinary and ApplyConvert
 * each switch on the Op and read their operands through the Value accessors. Integer arithmetic
 * runs in quint64 and goes back through Wrap, so overflow wraps instead of being undefined. The
 * six comparisons of each family share Compare, which turns a three-way order into a truth value.
 * Conform checks a routine's result against a Type, recursing into records and arrays, and
 * FloatText writes doubles in the language's own notation.
 */
#include "script/Operators.h"

#include "script/ScriptError.h"

#include <cmath>
#include <limits>

namespace tavrin::script {

namespace {

// Turns the unsigned result back into qint64 with the same bit pattern, so sums done in quint64
// wrap modulo 2^64. MaxInt + 1, for example, gives the smallest qint64.
qint64 Wrap(quint64 v) { return static_cast<qint64>(v); }

// `order` is negative, zero or positive, as from Order or QString::compare, and the result is 1 or
// 0. For example, LtStr with order -3 has offset 2 and returns 1. Any offset from 5 upward falls
// to the Ge case.
int Compare(Op eqOp, Op op, int order) {
  // `op - eqOp` picks Eq, Ne, Lt, Le, Gt, Ge in that order.
  switch (static_cast<int>(op) - static_cast<int>(eqOp)) {
    case 0: return order == 0;
    case 1: return order != 0;
    case 2: return order < 0;
    case 3: return order <= 0;
    case 4: return order > 0;
    default: return order >= 0;
  }
}

template <typename T>
int Order(const T& a, const T& b) {
  // Uses only operator<, so two values where neither is less than the other count as equal.
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// A length equal to maxLength_ passes; only a longer one throws.
void Limits::CheckLength(qint64 length) const {
  if (length > maxLength_)
    throw ScriptError(QStringLiteral("Out of memory: a text or list of %1 items is longer than the limit of %2")
                          .arg(length)
                          .arg(maxLength_));
}

Value ApplyUnary(Op op, const Value& a) {
  switch (op) {
    // Negating in unsigned means that negating the smallest qint64 gives that same value back
    // rather than overflowing.
    case Op::NegInt: return Wrap(0 - static_cast<quint64>(a.ToInteger()));
    case Op::NegDouble: return -a.ToDouble();
    case Op::NotBool: return !a.ToBoolean();
    case Op::NotInt: return ~a.ToInteger();
    // For the same reason, Abs of the smallest qint64 stays negative.
    case Op::AbsInt: return a.ToInteger() < 0 ? Wrap(0 - static_cast<quint64>(a.ToInteger())) : a.ToInteger();
    case Op::AbsDouble: return std::fabs(a.ToDouble());
    // Counts UTF-16 code units of the QString.
    case Op::LengthText: return static_cast<qint64>(a.ToString().size());
    case Op::LengthArray: return static_cast<qint64>(a.Items().size());
    // Any other op returns its operand unchanged.
    default: return a;
  }
}

Value ApplyBinary(Op op, const Value& a, const Value& b, const Limits& limits) {
  switch (op) {
    case Op::AddInt: return Wrap(static_cast<quint64>(a.ToInteger()) + static_cast<quint64>(b.ToInteger()));
    case Op::SubInt: return Wrap(static_cast<quint64>(a.ToInteger()) - static_cast<quint64>(b.ToInteger()));
    case Op::MulInt: return Wrap(static_cast<quint64>(a.ToInteger()) * static_cast<quint64>(b.ToInteger()));
    case Op::DivInt:
    case Op::ModInt: {
      const qint64 x = a.ToInteger();
      const qint64 y = b.ToInteger();
      if (y == 0) throw ScriptError(QStringLiteral("Division by zero"));
      // The one quotient that does not fit wraps, as the hardware's does.
      if (y == -1) return op == Op::DivInt ? Wrap(0 - static_cast<quint64>(x)) : qint64{0};
      // C++ division truncates toward zero, so -7 div 2 is -3 and -7 mod 2 is -1: the remainder
      // takes the dividend's sign.
      return op == Op::DivInt ? x / y : x % y;
    }
    // Only the low 6 bits of the count are used, so shl 65 acts as shl 1 and a negative count
    // still gives a shift from 0 to 63. Shr works on the unsigned value, so -1 shr 60 is 15.
    case Op::Shl: return Wrap(static_cast<quint64>(a.ToInteger()) << (b.ToInteger() & 63));
    case Op::Shr: return Wrap(static_cast<quint64>(a.ToInteger()) >> (b.ToInteger() & 63));
    case Op::AndInt: return a.ToInteger() & b.ToInteger();
    case Op::OrInt: return a.ToInteger() | b.ToInteger();
    case Op::XorInt: return a.ToInteger() ^ b.ToInteger();
    case Op::AddDouble: return a.ToDouble() + b.ToDouble();
    case Op::SubDouble: return a.ToDouble() - b.ToDouble();
    case Op::MulDouble: return a.ToDouble() * b.ToDouble();
    case Op::DivDouble: {
      const double y = b.ToDouble();
      // Double division by zero throws instead of giving INF or NaN; -0.0 compares equal to 0.0,
      // so it throws too.
      if (y == 0.0) throw ScriptError(QStringLiteral("Division by zero"));
      return a.ToDouble() / y;
    }
    case Op::Concat: {
      const QString x = a.ToString();
      const QString y = b.ToString();
      // Checks the combined length before joining, so an oversized text is never built.
      limits.CheckLength(x.size() + y.size());
      return x + y;
    }
    // Both operands have already been evaluated by the time these cases run.
    case Op::AndBool: return a.ToBoolean() && b.ToBoolean();
    case Op::OrBool: return a.ToBoolean() || b.ToBoolean();
    case Op::XorBool: return a.ToBoolean() != b.ToBoolean();
    // Sets are bit sets: Difference keeps the members of a that are not in b.
    case Op::Union: return a.ToSet() | b.ToSet();
    case Op::Difference: return a.ToSet() & ~b.ToSet();
    case Op::Intersection: return a.ToSet() & b.ToSet();
    case Op::EqOrd: case Op::NeOrd: case Op::LtOrd: case Op::LeOrd: case Op::GtOrd: case Op::GeOrd:
      // Compare gives 1 or 0, and the test turns it into a Boolean value.
      return Compare(Op::EqOrd, op, Order(a.ToInteger(), b.ToInteger())) != 0;
    case Op::EqDouble: case Op::NeDouble: case Op::LtDouble: case Op::LeDouble: case Op::GtDouble: case Op::GeDouble: {
      const double x = a.ToDouble();
      const double y = b.ToDouble();
      // NaN compares unequal to everything, itself included.
      if (std::isnan(x) || std::isnan(y)) return op == Op::NeDouble;
      // Without the NaN test above, Order would give 0 for a NaN pair, and Eq, Le and Ge would
      // then hold.
      return Compare(Op::EqDouble, op, Order(x, y)) != 0;
    }
    case Op::EqStr: case Op::NeStr: case Op::LtStr: case Op::LeStr: case Op::GtStr: case Op::GeStr:
      // A case-sensitive QString::compare orders by UTF-16 code values, so 'B' sorts before 'a'.
      return Compare(Op::EqStr, op, QString::compare(a.ToString(), b.ToString(), Qt::CaseSensitive)) != 0;
    case Op::EqSet: return a.ToSet() == b.ToSet();
    case Op::NeSet: return a.ToSet() != b.ToSet();
    // a <= b holds when a has no member outside b; SuperSet makes the same test with the operands
    // swapped.
    case Op::SubSet: return (a.ToSet() & ~b.ToSet()).none();
    case Op::SuperSet: return (b.ToSet() & ~a.ToSet()).none();
    case Op::EqValue: return a == b;
    case Op::NeValue: return !(a == b);
    default: return {};
  }
}

Value ApplyConvert(Op op, const Value& a, const Type& target) {
  switch (op) {
    case Op::IntToDouble: return static_cast<double>(a.ToInteger());
    case Op::CharToString: return a.ToString();
    case Op::ToInt: return Narrow(a.ToInteger(), target);
    // Keeps only the low 16 bits: 65601 is 0x10041, and masking gives 65, 'A'.
    case Op::ToChar: return QChar(static_cast<char16_t>(a.ToInteger() & 0xFFFF));
    case Op::ToBool: return a.ToInteger() != 0;
    case Op::ToEnum: return a.ToInteger();
    default: return a;
  }
}

Value Conform(const Value& v, const Type& t, const QString& routine) {
  using K = ValueKind;
  const K k = v.Kind();
  // A routine that gives the empty value yields the type's initial value instead.
  if (k == K::None) return t.initial;
  bool ok = false;
  switch (t.kind) {
    case TypeKind::Integer:
    case TypeKind::Enum: ok = k == K::Integer; break;
    case TypeKind::Double: ok = k == K::Double || k == K::Integer; break;
    case TypeKind::Boolean: ok = k == K::Boolean; break;
    // A one-character String is accepted for Char, and the second switch takes its first
    // character.
    case TypeKind::Char: ok = k == K::Char || (k == K::String && v.ToString().size() == 1); break;
    case TypeKind::String: ok = k == K::String || k == K::Char; break;
    case TypeKind::Set: ok = k == K::Set; break;
    // Aggregates must have the type's shape, or reading a field would go
    // past the end of the list.
    case TypeKind::Record: ok = k == K::Record && v.Items().size() == t.fields.size(); break;
    // The item count must equal the bound span, so array[1..3] needs exactly 3 items.
    case TypeKind::Array: ok = k == K::Array && static_cast<qint64>(v.Items().size()) == t.high - t.low + 1; break;
    case TypeKind::DynArray: ok = k == K::Array; break;
    // Other kinds are taken as they are.
    default: ok = true; break;
  }
  if (!ok) throw ScriptError(QStringLiteral("'%1' gave a value that is not of type '%2'").arg(routine, t.name));
  switch (t.kind) {
    case TypeKind::Integer: return Narrow(v.ToInteger(), t);
    case TypeKind::Double: return v.ToDouble();
    case TypeKind::Char: return v.Kind() == K::Char ? v : Value(v.ToString()[0]);
    case TypeKind::String: return v.ToString();
    case TypeKind::Record:
    case TypeKind::Array:
    case TypeKind::DynArray: {
      std::vector<Value> items;
      items.reserve(v.Items().size());
      // Each item is conformed recursively, against the field type at the same position or against
      // the element type. An error names the same routine.
      for (size_t i = 0; i < v.Items().size(); ++i)
        items.push_back(Conform(v.Items()[i], t.kind == TypeKind::Record ? *t.fields[i].type : *t.element, routine));
      return t.kind == TypeKind::Record ? Value::Record(std::move(items)) : Value::Array(std::move(items));
    }
    default: return v;
  }
}

QString FloatText(double v) {
  if (std::isnan(v)) return QStringLiteral("NAN");
  if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  // With 'g' and 15 significant digits, an exponent appears only for large or very small
  // magnitudes, such as 1e20 written as "1e+20".
  QString s = QString::number(v, 'g', 15);
  const qsizetype e = s.indexOf('e');
  if (e < 0) return s;
  // "1.5e-06" -> "1.5E-6", "1e+20" -> "1E20"
  QString exponent = s.mid(e + 1);
  const bool negative = exponent.startsWith('-');
  // Drops the sign character, '+' or '-', whose meaning is already kept in `negative`. The loop
  // then strips leading zeros but leaves at least one digit.
  exponent.remove(0, 1);
  while (exponent.size() > 1 && exponent.startsWith('0')) exponent.remove(0, 1);
  return s.left(e) + (negative ? QStringLiteral("E-") : QStringLiteral("E")) + exponent;
}

}  // namespace tavrin::script
