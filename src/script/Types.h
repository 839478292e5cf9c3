#pragma once
#include "script/Value.h"

#include <QString>

#include <memory>
#include <vector>

namespace tavrin::script {

enum class TypeKind {
  Integer,   // every integer width; values are qint64, narrowed on store
  Double,
  Boolean,
  Char,
  String,
  Enum,
  Set,       // of an ordinal type whose ordinals lie in 0..255
  Record,
  Array,     // static, with integer bounds
  DynArray,  // dynamic arrays and open-array parameters
  AnyConst,  // element of "array of const": any value keeps its own type
  Literal,   // a "[...]" not yet given a type by its context
};

struct Type;
using TypePtr = std::shared_ptr<const Type>;

struct Field {
  QString name;
  TypePtr type;
};

// A type of the language. Immutable once built; aliases share the object, so
// two enumerations, sets or records are the same type exactly when they are
// the same object.
struct Type {
  TypeKind kind = TypeKind::Integer;
  QString name;              // as written in messages
  int bits = 64;             // Integer: width in bits (64 = no narrowing)
  bool isSigned = true;      // Integer
  std::vector<QString> enumNames;  // Enum: the names of ordinals 0, 1, ...
  TypePtr element;           // Set, Array, DynArray
  qint64 low = 0;            // Array bounds
  qint64 high = -1;
  std::vector<Field> fields;  // Record
  Value initial;             // the value of a fresh variable (records and
                             // static arrays share it until changed)
  qint64 valueCount = 1;     // values a variable holds, nested ones included
};

// The largest static array or record, counted in values: scripts build
// bigger lists with dynamic arrays, whose growth is checked at run time.
inline constexpr qint64 kMaxStaticValues = 1 << 16;

namespace types {
// The language's own types.
const TypePtr& Int64();
const TypePtr& Integer();  // 32-bit signed
const TypePtr& Double();
const TypePtr& Boolean();
const TypePtr& Char();
const TypePtr& String();
const TypePtr& AnyConst();
const TypePtr& Literal();
const TypePtr& ArrayOfAnyConst();
// The built-in type names and their types, aliases included.
const std::vector<std::pair<QString, TypePtr>>& Named();

// Builders; they fill `initial` and `valueCount`. The caller checks
// valueCount against kMaxStaticValues where the type comes from text.
TypePtr MakeIntegerType(const QString& name, int bits, bool isSigned);
TypePtr MakeEnum(const QString& name, std::vector<QString> names);
TypePtr MakeSet(const QString& name, TypePtr element);
TypePtr MakeRecord(const QString& name, std::vector<Field> fields);
TypePtr MakeArray(const QString& name, TypePtr element, qint64 low, qint64 high);
TypePtr MakeDynArray(TypePtr element);
}  // namespace types

bool IsOrdinal(const Type& t);  // Integer, Char, Boolean, Enum
bool IsNumeric(const Type& t);  // Integer, Double
bool IsText(const Type& t);     // String, Char
// Ordinal range of a set's base type; false for a type that cannot be one
// (Integer, Char: too many values).
bool SetRange(const Type& t, qint64* low, qint64* high);
// Same type for assignment without conversion: the identical object, the
// same integer width, or dynamic arrays of the same element type.
bool SameType(const TypePtr& a, const TypePtr& b);
// An integer narrowed to the width of `t` (two's complement, as stores of
// Pascal integers behave without range checks).
qint64 Narrow(qint64 v, const Type& t);

}  // namespace tavrin::script
