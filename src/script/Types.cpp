/*
 * Builds the language's types and answers questions about them. The built-in types are created
 * once, in function-local statics, so every use and every alias refers to one shared object. The
 * Make builders fill in kind, name, initial value and valueCount for derived types. IsOrdinal,
 * SetRange, SameType and Narrow read these fields to decide type compatibility and how values are
 * stored.
 */
#include "script/Types.h"

namespace tavrin::script {

namespace types {

namespace {

// Builds a scalar type that needs no width, bounds or elements.
TypePtr Simple(TypeKind kind, const char* name, Value initial) {
  auto t = std::make_shared<Type>();
  t->kind = kind;
  t->name = QString::fromLatin1(name);
  t->initial = std::move(initial);
  return t;
}

}  // namespace

TypePtr MakeIntegerType(const QString& name, int bits, bool isSigned) {
  auto t = std::make_shared<Type>();
  t->kind = TypeKind::Integer;
  t->name = name;
  t->bits = bits;
  t->isSigned = isSigned;
  t->initial = Value(qint64{0});
  return t;
}

const TypePtr& Int64() {
  // The static is built on first call. Later calls return the same pointer, which SameType's
  // identity test relies on.
  static const TypePtr t = MakeIntegerType(QStringLiteral("Int64"), 64, true);
  return t;
}
const TypePtr& Integer() {
  static const TypePtr t = MakeIntegerType(QStringLiteral("Integer"), 32, true);
  return t;
}
const TypePtr& Double() {
  static const TypePtr t = Simple(TypeKind::Double, "Double", Value(0.0));
  return t;
}
const TypePtr& Boolean() {
  static const TypePtr t = Simple(TypeKind::Boolean, "Boolean", Value(false));
  return t;
}
const TypePtr& Char() {
  static const TypePtr t = Simple(TypeKind::Char, "Char", Value(QChar(0)));
  return t;
}
const TypePtr& String() {
  static const TypePtr t = Simple(TypeKind::String, "String", Value(QString()));
  return t;
}
const TypePtr& AnyConst() {
  static const TypePtr t = Simple(TypeKind::AnyConst, "const", Value());
  return t;
}
const TypePtr& Literal() {
  static const TypePtr t = Simple(TypeKind::Literal, "array constructor", Value());
  return t;
}
const TypePtr& ArrayOfAnyConst() {
  static const TypePtr t = MakeDynArray(AnyConst());
  return t;
}

const std::vector<std::pair<QString, TypePtr>>& Named() {
  // The derived integer types are made once inside the initializer. Aliases therefore share one
  // object, and Cardinal, LongWord and DWord are identical for SameType.
  static const std::vector<std::pair<QString, TypePtr>> table = [] {
    const TypePtr cardinal = MakeIntegerType(QStringLiteral("Cardinal"), 32, false);
    const TypePtr word = MakeIntegerType(QStringLiteral("Word"), 16, false);
    const TypePtr smallInt = MakeIntegerType(QStringLiteral("SmallInt"), 16, true);
    const TypePtr byte = MakeIntegerType(QStringLiteral("Byte"), 8, false);
    const TypePtr shortInt = MakeIntegerType(QStringLiteral("ShortInt"), 8, true);
    return std::vector<std::pair<QString, TypePtr>>{
        {QStringLiteral("Integer"), Integer()},   {QStringLiteral("LongInt"), Integer()},
        {QStringLiteral("Cardinal"), cardinal},   {QStringLiteral("LongWord"), cardinal},
        {QStringLiteral("DWord"), cardinal},      {QStringLiteral("Word"), word},
        {QStringLiteral("SmallInt"), smallInt},   {QStringLiteral("Byte"), byte},
        {QStringLiteral("ShortInt"), shortInt},   {QStringLiteral("Int64"), Int64()},
        {QStringLiteral("Double"), Double()},     {QStringLiteral("Single"), Double()},
        {QStringLiteral("Extended"), Double()},   {QStringLiteral("Real"), Double()},
        {QStringLiteral("Currency"), Double()},   {QStringLiteral("TDateTime"), Double()},
        {QStringLiteral("String"), String()},     {QStringLiteral("WideString"), String()},
        {QStringLiteral("AnsiString"), String()}, {QStringLiteral("UnicodeString"), String()},
        {QStringLiteral("Char"), Char()},         {QStringLiteral("WideChar"), Char()},
        {QStringLiteral("AnsiChar"), Char()},     {QStringLiteral("Boolean"), Boolean()},
    };
  }();
  return table;
}

TypePtr MakeEnum(const QString& name, std::vector<QString> names) {
  auto t = std::make_shared<Type>();
  t->kind = TypeKind::Enum;
  t->name = name;
  t->enumNames = std::move(names);
  // A fresh enum variable holds ordinal 0, its first name.
  t->initial = Value(qint64{0});
  return t;
}

TypePtr MakeSet(const QString& name, TypePtr element) {
  auto t = std::make_shared<Type>();
  t->kind = TypeKind::Set;
  // An unnamed set is named from its element, e.g. "set of Byte".
  t->name = name.isEmpty() ? QStringLiteral("set of ") + element->name : name;
  t->element = std::move(element);
  t->initial = Value(Value::SetBits{});
  return t;
}

TypePtr MakeRecord(const QString& name, std::vector<Field> fields) {
  auto t = std::make_shared<Type>();
  t->kind = TypeKind::Record;
  t->name = name.isEmpty() ? QStringLiteral("record") : name;
  std::vector<Value> initial;
  // Starts at 1 for the record itself and adds each field's count. For a record of Integer and
  // array[1..3] of Integer, the array is 1 + 3 × 1 = 4, so the record is 1 + 1 + 4 = 6.
  t->valueCount = 1;
  for (const Field& f : fields) {
    // Each field begins as its type's own initial value, in field order.
    initial.push_back(f.type->initial);
    t->valueCount += f.type->valueCount;
  }
  t->fields = std::move(fields);
  t->initial = Value::Record(std::move(initial));
  return t;
}

TypePtr MakeArray(const QString& name, TypePtr element, qint64 low, qint64 high) {
  auto t = std::make_shared<Type>();
  t->kind = TypeKind::Array;
  t->name = name.isEmpty()
                ? QStringLiteral("array[%1..%2] of %3").arg(low).arg(high).arg(element->name)
                : name;
  t->low = low;
  t->high = high;
  // For bounds 1..10, count is 10. With Byte elements, valueCount is 1 + 10 × 1 = 11.
  const qint64 count = high - low + 1;
  // The caller rejects oversized arrays before anything is allocated.
  t->valueCount = 1 + count * element->valueCount;
  // Above the limit, initial stays the empty Value, so no oversized list of values is built.
  if (t->valueCount <= kMaxStaticValues)
    t->initial = Value::Array(std::vector<Value>(static_cast<size_t>(count), element->initial));
  t->element = std::move(element);
  return t;
}

TypePtr MakeDynArray(TypePtr element) {
  auto t = std::make_shared<Type>();
  t->kind = TypeKind::DynArray;
  t->name = QStringLiteral("array of ") + element->name;
  t->element = std::move(element);
  t->initial = Value::Array({});
  return t;
}

}  // namespace types

bool IsOrdinal(const Type& t) {
  return t.kind == TypeKind::Integer || t.kind == TypeKind::Char || t.kind == TypeKind::Boolean ||
         t.kind == TypeKind::Enum;
}

bool IsNumeric(const Type& t) { return t.kind == TypeKind::Integer || t.kind == TypeKind::Double; }

bool IsText(const Type& t) { return t.kind == TypeKind::String || t.kind == TypeKind::Char; }

bool SetRange(const Type& t, qint64* low, qint64* high) {
  switch (t.kind) {
    case TypeKind::Boolean: *low = 0; *high = 1; return true;
    // An enum of three names gives 0..2.
    case TypeKind::Enum: *low = 0; *high = static_cast<qint64>(t.enumNames.size()) - 1; return true;
    case TypeKind::Integer:
      // Byte is the one integer type small enough for a set.
      *low = 0;
      *high = 255;
      return t.bits == 8 && !t.isSigned;
    default: return false;
  }
}

bool SameType(const TypePtr& a, const TypePtr& b) {
  // Identical objects match first. Enum, Record and static Array reach only the default case, so
  // they match only as the same object.
  if (a == b) return true;
  if (!a || !b || a->kind != b->kind) return false;
  switch (a->kind) {
    case TypeKind::Integer: return a->bits == b->bits && a->isSigned == b->isSigned;
    case TypeKind::Double:
    case TypeKind::Boolean:
    case TypeKind::Char:
    case TypeKind::String: return true;
    // Dynamic arrays and sets compare their elements recursively, so two separately built "array
    // of Integer" types match.
    case TypeKind::DynArray: return SameType(a->element, b->element);
    case TypeKind::Set: return SameType(a->element, b->element);
    default: return false;
  }
}

qint64 Narrow(qint64 v, const Type& t) {
  // A width of 64 or more keeps the value as it is, and this also avoids shifting by 64.
  if (t.kind != TypeKind::Integer || t.bits >= 64) return v;
  const quint64 mask = (quint64{1} << t.bits) - 1;
  quint64 u = static_cast<quint64>(v) & mask;
  // The sign bit is extended. ShortInt with 200: u = 200 & 0xFF = 200, bit 7 is set, so the result
  // is -56. Byte with 300 gives 300 & 0xFF = 44.
  if (t.isSigned && (u >> (t.bits - 1)) != 0) u |= ~mask;
  return static_cast<qint64>(u);
}

}  // namespace tavrin::script
