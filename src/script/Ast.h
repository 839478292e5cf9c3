#pragma once
// The compiled form of a script: a tree whose every node already has its
// type, its resolved variable slot or routine and the exact operation to
// run, so that the interpreter only dispatches.
#include "script/Lexer.h"
#include "script/Types.h"
#include "script/Value.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace tavrin::script {

struct Routine;

// The built-in procedures that write to their variable argument.
enum class Intrinsic { Inc, Dec, SetLength };

enum class ExprKind {
  Constant,
  Global,      // index: slot among the globals
  Local,       // index: slot in the current frame
  Field,       // args[0] a record; index: field number
  Element,     // args[0] an array, args[1] the index; index: the low bound
  CharAt,      // args[0] a text, args[1] the 1-based position
  Unary,       // op, args[0]
  Binary,      // op, args[0], args[1]
  Convert,     // op, args[0]; the target is `type`
  Call,        // routine, args in parameter order
  Intrinsic,   // intrinsic, args
  BuildArray,  // args: the elements
  BuildSet,    // args: pairs of low and high ordinals (high null: a single element)
  InSet,       // args[0] an ordinal, args[1] a set
  InList,      // args[0] a value, then pairs of low and high bounds (high may be null);
               // op: the equality of the compared family (EqOrd, EqDouble, EqStr)
};

enum class Op {
  // unary
  NegInt, NegDouble, NotBool, NotInt, AbsInt, AbsDouble, LengthText, LengthArray,
  // binary
  AddInt, SubInt, MulInt, DivInt, ModInt, Shl, Shr, AndInt, OrInt, XorInt,
  AddDouble, SubDouble, MulDouble, DivDouble,
  Concat,
  AndBool, OrBool, XorBool,  // and / or evaluate their right side only when needed
  Union, Difference, Intersection,
  EqOrd, NeOrd, LtOrd, LeOrd, GtOrd, GeOrd,  // integers, chars, booleans, enumerations
  EqDouble, NeDouble, LtDouble, LeDouble, GtDouble, GeDouble,
  EqStr, NeStr, LtStr, LeStr, GtStr, GeStr,
  EqSet, NeSet, SubSet, SuperSet,
  EqValue, NeValue,  // records and arrays, field by field
  // conversions to `type`
  IntToDouble, CharToString, ToInt, ToChar, ToBool, ToEnum,
};

struct Expr {
  ExprKind kind = ExprKind::Constant;
  Op op = Op::NegInt;
  TypePtr type;
  SourcePos pos;
  int depth = 1;  // height of the tree below, to bound recursion
  Value value;    // Constant
  qint64 index = 0;
  Intrinsic intrinsic = Intrinsic::Inc;
  bool assignable = false;  // a variable, or a part of one that is not read-only
  const Routine* routine = nullptr;
  std::vector<std::unique_ptr<Expr>> args;
};
using ExprPtr = std::unique_ptr<Expr>;

enum class StmtKind { Empty, Assign, Call, If, While, Repeat, For, Case, Block, Exit, Break, Continue };

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;

struct CaseArm {
  std::vector<std::pair<Value, Value>> labels;  // low and high of each label
  StmtPtr body;
};

struct Stmt {
  StmtKind kind = StmtKind::Empty;
  SourcePos pos;
  ExprPtr target;  // Assign: the designator; For: the control variable
  ExprPtr expr;    // Assign: the value; Call; If, While, Repeat: the condition; For: the start; Case: the selector
  ExprPtr limit;   // For: the end
  bool downto = false;
  bool textCase = false;       // Case on texts rather than ordinals
  std::vector<StmtPtr> body;   // Block, Repeat: the statements; If: then and else (may be null); While, For: one
  std::vector<CaseArm> arms;   // Case; its else part is `body`
};

// Checks a limit that a registered routine must respect when it builds a
// text or a list; throws ScriptError when it is exceeded.
class Limits {
 public:
  explicit Limits(qint64 maxLength) : maxLength_(maxLength) {}
  void CheckLength(qint64 length) const;
  qint64 Max() const { return maxLength_; }

 private:
  qint64 maxLength_;
};

using NativeFunction = std::function<Value(const Limits&, std::span<Value>)>;

enum class ParamMode { Value, Const, Var, Out };

struct Param {
  QString name;
  TypePtr type;
  ParamMode mode = ParamMode::Value;
};

struct Routine {
  QString name;
  std::vector<Param> params;
  TypePtr result;  // none for a procedure
  NativeFunction native;  // set for registered routines
  // Script routines: the frame holds the parameters, then the result (for a
  // function), then the local variables, whose initial values `locals` gives.
  StmtPtr body;
  std::vector<Value> locals;
  SourcePos declared;
  bool defined = false;  // false while only declared forward
};
using RoutinePtr = std::shared_ptr<Routine>;

struct Program {
  std::vector<Value> globals;     // initial values
  StmtPtr main;
  std::vector<RoutinePtr> routines;  // every routine the tree calls
};

}  // namespace tavrin::script
