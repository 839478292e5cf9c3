// Expressions of the Parser: operators, calls, designators, conversions and
// constant folding.
#include "script/Operators.h"
#include "script/Parser.h"
#include "script/ScriptError.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tavrin::script {

namespace {

// The height of an expression tree, which bounds the interpreter's
// recursion; long operator chains build deep trees without parentheses.
constexpr int kMaxExpressionDepth = 1000;
// Constant texts are joined at compile time only while short, so a long
// chain of literals costs no more than the same chain of variables.
constexpr qsizetype kMaxFoldedText = 1024;

// Gives an operator as it is written in source, for error messages. Symbol tokens are spelled out
// here. Any other token uses the lexer's description with its quotes stripped, because the message
// already puts the operator in quotes.
QString OperatorText(Tok op) {
  switch (op) {
    case Tok::Plus: return QStringLiteral("+");
    case Tok::Minus: return QStringLiteral("-");
    case Tok::Star: return QStringLiteral("*");
    case Tok::Slash: return QStringLiteral("/");
    case Tok::Equal: return QStringLiteral("=");
    case Tok::NotEqual: return QStringLiteral("<>");
    case Tok::Less: return QStringLiteral("<");
    case Tok::LessEqual: return QStringLiteral("<=");
    case Tok::Greater: return QStringLiteral(">");
    case Tok::GreaterEqual: return QStringLiteral(">=");
    default: return Lexer::Describe(op).remove('\'');
  }
}

// Gives a comparison's position within its operator family. Offset adds it to the family's first
// code (EqOrd, EqDouble, EqStr, EqValue), so each family's six comparison codes must follow in the
// order =, <>, <, <=, >, >=. Any other token, which in practice is >=, gives 5.
int ComparisonOffset(Tok op) {
  switch (op) {
    case Tok::Equal: return 0;
    case Tok::NotEqual: return 1;
    case Tok::Less: return 2;
    case Tok::LessEqual: return 3;
    case Tok::Greater: return 4;
    default: return 5;
  }
}

Op Offset(Op base, int offset) { return static_cast<Op>(static_cast<int>(base) + offset); }

// Relies on the six comparison tokens being declared one after another, from Equal to
// GreaterEqual.
bool IsComparison(Tok t) { return t >= Tok::Equal && t <= Tok::GreaterEqual; }

// Bounds of an ordinal type for High and Low.
bool OrdinalBounds(const Type& t, qint64* low, qint64* high) {
  switch (t.kind) {
    case TypeKind::Boolean: *low = 0; *high = 1; return true;
    case TypeKind::Char: *low = 0; *high = 0xFFFF; return true;
    // Enumeration values are the positions of their names, so an enumeration of three names spans
    // 0..2.
    case TypeKind::Enum: *low = 0; *high = static_cast<qint64>(t.enumNames.size()) - 1; return true;
    // Integer bounds follow width and sign: 8 signed bits give -128..127, and 8 unsigned bits give
    // 0..255.
    case TypeKind::Integer:
      // At 64 bits the signed range is used whatever the sign, because qint64 cannot hold a larger
      // unsigned top and the shifts below would overflow.
      if (t.bits >= 64) {
        *low = std::numeric_limits<qint64>::min();
        *high = std::numeric_limits<qint64>::max();
      } else if (t.isSigned) {
        *low = -(qint64{1} << (t.bits - 1));
        *high = (qint64{1} << (t.bits - 1)) - 1;
      } else {
        *low = 0;
        *high = (qint64{1} << t.bits) - 1;
      }
      return true;
    // Any other kind returns false and leaves low and high untouched, so callers must check the
    // result first.
    default: return false;
  }
}

}  // namespace

// ---------------------------------------------------------------- nodes

ExprPtr Parser::Node(ExprKind kind, TypePtr type, SourcePos pos, std::vector<ExprPtr> args) {
  auto e = std::make_unique<Expr>();
  e->kind = kind;
  e->type = std::move(type);
  e->pos = pos;
  // A node's depth is one more than its deepest argument. A leaf is 1 and "a + b * c" is 3. Null
  // arguments, which are open range ends, add nothing.
  int depth = 0;
  for (const ExprPtr& a : args)
    if (a) depth = std::max(depth, a->depth);
  e->depth = depth + 1;
  // The check runs at every node, so an overlong chain fails at the operator that crosses the
  // limit.
  if (e->depth > kMaxExpressionDepth) Fail(pos, QStringLiteral("Expression too complex"));
  e->args = std::move(args);
  return e;
}

// Builds a leaf holding an already known value. Its type is the one the caller passes, not one
// derived from the value.
ExprPtr Parser::Constant(Value value, TypePtr type, SourcePos pos) {
  ExprPtr e = Node(ExprKind::Constant, std::move(type), pos);
  e->value = std::move(value);
  return e;
}

ExprPtr Parser::Fold(ExprPtr e) {
  // Folds only when every present argument is a constant. Null entries, the missing ends of set
  // ranges, are skipped. Otherwise the node is returned unchanged.
  for (const ExprPtr& a : e->args)
    if (a && a->kind != ExprKind::Constant) return e;
  const Limits limits(kMaxFoldedText);
  Value v;
  switch (e->kind) {
    case ExprKind::Unary: v = ApplyUnary(e->op, e->args[0]->value); break;
    case ExprKind::Convert: v = ApplyConvert(e->op, e->args[0]->value, *e->type); break;
    case ExprKind::Binary:
      // Two constant texts whose combined length passes kMaxFoldedText, say 600 and 500
      // characters, stay a run-time concatenation instead of one constant.
      if (e->op == Op::Concat &&
          e->args[0]->value.ToString().size() + e->args[1]->value.ToString().size() > kMaxFoldedText)
        return e;
      // An error the operator raises while evaluating constants becomes a compile error at the
      // operator's position, not a run-time fault.
      try {
        v = ApplyBinary(e->op, e->args[0]->value, e->args[1]->value, limits);
      } catch (const ScriptError& error) {
        Fail(e->pos, error.Text());
      }
      break;
    case ExprKind::BuildArray: {
      std::vector<Value> items;
      for (const ExprPtr& a : e->args) items.push_back(a->value);
      v = Value::Array(std::move(items));
      break;
    }
    case ExprKind::BuildSet: {
      Value::SetBits bits;
      // Items come in pairs of a start and an optional end; a lone start is a one-element range.
      // Each range is clipped to 0..255, so [250..300] sets bits 250 to 255 and negative values
      // set nothing.
      for (size_t i = 0; i < e->args.size(); i += 2) {
        const qint64 low = e->args[i]->value.ToInteger();
        const qint64 high = e->args[i + 1] ? e->args[i + 1]->value.ToInteger() : low;
        for (qint64 o = std::max<qint64>(low, 0); o <= std::min<qint64>(high, 255); ++o) bits.set(o);
      }
      v = Value(bits);
      break;
    }
    // Other kinds, such as calls or InSet, are never folded, even when their arguments are
    // constant.
    default: return e;
  }
  // The folded constant keeps the node's type and position, so later conversions and messages
  // treat it as they would the unfolded node.
  return Constant(std::move(v), e->type, e->pos);
}

// Builds and folds at once, so "-5" or "not True" ends up as a constant.
ExprPtr Parser::MakeUnary(Op op, TypePtr type, ExprPtr operand, SourcePos pos) {
  std::vector<ExprPtr> args;
  args.push_back(std::move(operand));
  ExprPtr e = Node(ExprKind::Unary, std::move(type), pos, std::move(args));
  e->op = op;
  return Fold(std::move(e));
}

// The conversion takes its operand's position, since an implicit conversion has no token of its
// own.
ExprPtr Parser::MakeConvert(Op op, TypePtr type, ExprPtr operand) {
  const SourcePos pos = operand->pos;
  std::vector<ExprPtr> args;
  args.push_back(std::move(operand));
  ExprPtr e = Node(ExprKind::Convert, std::move(type), pos, std::move(args));
  e->op = op;
  return Fold(std::move(e));
}

// A node without a type comes from a procedure call or from an intrinsic such as Inc. The message
// names the procedure when one is attached.
void Parser::RequireValue(const Expr& e, SourcePos pos) const {
  if (e.type) return;
  if (e.routine) Fail(pos, QStringLiteral("'%1' is a procedure and gives no value").arg(e.routine->name));
  Fail(pos, QStringLiteral("Expression has no value"));
}

QString Parser::Incompatible(const TypePtr& target, const TypePtr& source) const {
  return QStringLiteral("Incompatible types: '%1' and '%2'").arg(target->name, source->name);
}

// ---------------------------------------------------------------- conversions

ExprPtr Parser::Coerce(ExprPtr e, const TypePtr& target, SourcePos pos) {
  // The source type must exist before its kind is read below.
  RequireValue(*e, pos);
  const TypePtr source = e->type;
  // A bracket literal has no type of its own, so it takes the target's type through LiteralTo.
  if (source->kind == TypeKind::Literal) return LiteralTo(std::move(e), target, pos);
  // Identical types pass through unchanged, with no conversion node.
  if (SameType(source, target)) return e;
  switch (target->kind) {
    case TypeKind::Integer:
      if (source->kind != TypeKind::Integer) break;
      // A narrower source always fits; anything else wraps to the target's width.
      if (source->bits < target->bits && (target->isSigned || !source->isSigned)) return e;
      // For example, a 32-bit signed value into a 16-bit unsigned target, or equal widths of
      // different sign, gets a ToInt node. An 8-bit unsigned value into a 16-bit signed target
      // needs none.
      return MakeConvert(Op::ToInt, target, std::move(e));
    case TypeKind::Double:
      // Integer to Double is the only implicit numeric widening; there is no implicit Double to
      // Integer.
      if (source->kind == TypeKind::Integer) return MakeConvert(Op::IntToDouble, target, std::move(e));
      break;
    case TypeKind::String:
      if (source->kind == TypeKind::Char) return MakeConvert(Op::CharToString, target, std::move(e));
      break;
    // An AnyConst target accepts any value exactly as it is.
    case TypeKind::AnyConst: return e;
    case TypeKind::DynArray:
      // A static array passes as an open array of its elements.
      if ((source->kind == TypeKind::Array || source->kind == TypeKind::DynArray) &&
          (SameType(source->element, target->element) || target->element->kind == TypeKind::AnyConst))
        return e;
      break;
    default: break;
  }
  // Every other pair fails, including Double to Integer and String to Char.
  Fail(pos, Incompatible(target, source));
}

ExprPtr Parser::LiteralTo(ExprPtr literal, const TypePtr& target, SourcePos pos) {
  // The items are the pairs of start and end-or-null that ParseLiteralArray built.
  std::vector<ExprPtr>& items = literal->args;
  switch (target->kind) {
    case TypeKind::Set: {
      // Each start and each range end is converted to the set's element type. Null ends stay null,
      // and Fold reads them as single items.
      for (ExprPtr& item : items) {
        if (!item) continue;
        const SourcePos at = item->pos;
        item = Coerce(std::move(item), target->element, at);
      }
      ExprPtr e = Node(ExprKind::BuildSet, target, literal->pos, std::move(items));
      return Fold(std::move(e));
    }
    case TypeKind::DynArray: {
      std::vector<ExprPtr> elements;
      for (size_t i = 0; i < items.size(); i += 2) {
        // An array literal allows no ranges, so every odd entry must be null.
        if (items[i + 1]) Fail(items[i + 1]->pos, QStringLiteral("Ranges are only allowed in sets"));
        const SourcePos at = items[i]->pos;
        // Each start becomes one element converted to the target's element type. For example, [1,
        // 2] for an array of Double gets two IntToDouble conversions, which fold to doubles.
        elements.push_back(Coerce(std::move(items[i]), target->element, at));
      }
      ExprPtr e = Node(ExprKind::BuildArray, target, literal->pos, std::move(elements));
      return Fold(std::move(e));
    }
    // An AnyConst target lets the literal choose its own type through Settle.
    case TypeKind::AnyConst: return Settle(std::move(literal));
    // Any other target, such as an integer or a record, rejects a bracket literal.
    default: Fail(pos, Incompatible(target, literal->type));
  }
}

ExprPtr Parser::Settle(ExprPtr e) {
  // Only bracket literals change; typed expressions pass through as they are.
  if (!e->type || e->type->kind != TypeKind::Literal) return e;
  std::vector<ExprPtr>& items = e->args;
  // Inner literals are settled first, so the outer literal classifies typed items.
  for (ExprPtr& item : items)
    if (item) item = Settle(std::move(item));
  bool ranges = false;
  bool sameEnum = !items.empty();
  bool texts = true;
  bool numbers = true;
  bool doubles = false;
  bool booleans = true;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i]) continue;
    // Any non-null odd entry is the end of a range.
    ranges = ranges || i % 2 == 1;
    RequireValue(*items[i], items[i]->pos);
    const Type& t = *items[i]->type;
    // Every item must share the very same enumeration type object as the first item.
    sameEnum = sameEnum && t.kind == TypeKind::Enum && items[i]->type == items[0]->type;
    texts = texts && IsText(t);
    numbers = numbers && IsNumeric(t);
    doubles = doubles || t.kind == TypeKind::Double;
    booleans = booleans && t.kind == TypeKind::Boolean;
  }
  const SourcePos pos = e->pos;
  // Items that are all of one enumeration make a set of it. This test comes before the range
  // check, so [Red..Blue] is allowed as a set.
  if (sameEnum) return LiteralTo(std::move(e), types::MakeSet({}, items[0]->type), pos);
  // An empty [] becomes an empty array of AnyConst.
  if (items.empty()) return LiteralTo(std::move(e), types::ArrayOfAnyConst(), pos);
  if (ranges) Fail(pos, QStringLiteral("Ranges are only allowed in sets"));
  // The element type is chosen here. All texts give String. All numeric items give Int64, or
  // Double if any item is Double, so [1, 2.5] is an array of Double with 1 converted. All Boolean
  // items give Boolean. Mixed items, such as [1, 'a'], give an array of AnyConst.
  TypePtr element = types::AnyConst();
  if (texts) element = types::String();
  else if (numbers) element = doubles ? types::Double() : types::Int64();
  else if (booleans) element = types::Boolean();
  return LiteralTo(std::move(e), element == types::AnyConst() ? types::ArrayOfAnyConst() : types::MakeDynArray(element),
                   pos);
}

// ---------------------------------------------------------------- operators

ExprPtr Parser::ParseExpression() { return Settle(ParseRaw()); }

// Parses without settling, so a bracket literal takes the wanted type through Coerce. Errors
// report at the start of the expression.
ExprPtr Parser::ParseExpressionAs(const TypePtr& type) {
  const SourcePos pos = tok_.pos;
  return Coerce(ParseRaw(), type, pos);
}

// Comparisons and 'in' have the lowest precedence and group left to right, so "a = b = c" compares
// the Boolean result of "a = b" with c.
ExprPtr Parser::ParseRaw() {
  ExprPtr left = ParseSimple();
  while (IsComparison(tok_.kind) || tok_.kind == Tok::In) {
    const Tok op = tok_.kind;
    const SourcePos pos = tok_.pos;
    Next();
    ExprPtr right = ParseSimple();
    left = op == Tok::In ? MakeIn(std::move(left), std::move(right), pos)
                         : MakeBinary(op, std::move(left), std::move(right), pos);
  }
  return left;
}

// Adding operators (+, -, or, xor) bind tighter than comparisons and group left to right, so "a -
// b - c" is "(a - b) - c".
ExprPtr Parser::ParseSimple() {
  ExprPtr left = ParseTerm();
  while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus || tok_.kind == Tok::Or || tok_.kind == Tok::Xor) {
    const Tok op = tok_.kind;
    const SourcePos pos = tok_.pos;
    Next();
    left = MakeBinary(op, std::move(left), ParseTerm(), pos);
  }
  return left;
}

// Multiplying operators, including and, shl and shr, bind tightest of the binary operators.
ExprPtr Parser::ParseTerm() {
  ExprPtr left = ParseFactor();
  while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash || tok_.kind == Tok::Div || tok_.kind == Tok::Mod ||
         tok_.kind == Tok::And || tok_.kind == Tok::Shl || tok_.kind == Tok::Shr) {
    const Tok op = tok_.kind;
    const SourcePos pos = tok_.pos;
    Next();
    left = MakeBinary(op, std::move(left), ParseFactor(), pos);
  }
  return left;
}

ExprPtr Parser::MakeBinary(Tok op, ExprPtr left, ExprPtr right, SourcePos pos) {
  // "[...]" beside a set takes the set's type; otherwise it types itself.
  const auto isSet = [](const ExprPtr& e) { return e->type && e->type->kind == TypeKind::Set; };
  if (left->type && left->type->kind == TypeKind::Literal && isSet(right)) left = LiteralTo(std::move(left), right->type, pos);
  if (right->type && right->type->kind == TypeKind::Literal && isSet(left)) right = LiteralTo(std::move(right), left->type, pos);
  // Any literal still untyped settles on its own. Two bracket literals therefore combine only if
  // both settle as sets of the same enumeration, as in [Red] + [Blue].
  left = Settle(std::move(left));
  right = Settle(std::move(right));
  RequireValue(*left, left->pos);
  RequireValue(*right, right->pos);
  const Type& l = *left->type;
  const Type& r = *right->type;
  const bool ints = l.kind == TypeKind::Integer && r.kind == TypeKind::Integer;
  const bool numbers = IsNumeric(l) && IsNumeric(r);
  const bool texts = IsText(l) && IsText(r);
  const bool booleans = l.kind == TypeKind::Boolean && r.kind == TypeKind::Boolean;
  const bool sets = l.kind == TypeKind::Set && SameType(left->type, right->type);
  // An ordinal comparison needs two integers, two Chars, two Booleans, or the same enumeration
  // type object on both sides.
  const bool ordinals = ints || (l.kind == r.kind && (l.kind == TypeKind::Char || l.kind == TypeKind::Boolean)) ||
                        (l.kind == TypeKind::Enum && left->type == right->type);

  // pick keeps only the first match, so the order of the picks sets priority. Two integers give
  // AddInt with an Int64 result, even though numbers is also true. An integer beside a Double
  // falls through to AddDouble.
  std::optional<Op> code;
  TypePtr type;
  auto pick = [&](bool when, Op o, const TypePtr& t) {
    if (!code && when) {
      code = o;
      type = t;
    }
  };
  switch (op) {
    case Tok::Plus:
      // Integer results are always Int64, whatever the operand widths. Storing one into a narrower
      // type later gets a ToInt node from Coerce.
      pick(ints, Op::AddInt, types::Int64());
      pick(numbers, Op::AddDouble, types::Double());
      pick(texts, Op::Concat, types::String());
      pick(sets, Op::Union, left->type);
      break;
    case Tok::Minus:
      pick(ints, Op::SubInt, types::Int64());
      pick(numbers, Op::SubDouble, types::Double());
      pick(sets, Op::Difference, left->type);
      break;
    case Tok::Star:
      pick(ints, Op::MulInt, types::Int64());
      pick(numbers, Op::MulDouble, types::Double());
      pick(sets, Op::Intersection, left->type);
      break;
    // '/' exists only in its Double form, so it gives a Double even for two integers.
    case Tok::Slash: pick(numbers, Op::DivDouble, types::Double()); break;
    case Tok::Div: pick(ints, Op::DivInt, types::Int64()); break;
    case Tok::Mod: pick(ints, Op::ModInt, types::Int64()); break;
    case Tok::Shl: pick(ints, Op::Shl, types::Int64()); break;
    case Tok::Shr: pick(ints, Op::Shr, types::Int64()); break;
    case Tok::And:
      // and, or and xor are logical on Booleans and bitwise on integers.
      pick(booleans, Op::AndBool, types::Boolean());
      pick(ints, Op::AndInt, types::Int64());
      break;
    case Tok::Or:
      pick(booleans, Op::OrBool, types::Boolean());
      pick(ints, Op::OrInt, types::Int64());
      break;
    case Tok::Xor:
      pick(booleans, Op::XorBool, types::Boolean());
      pick(ints, Op::XorInt, types::Int64());
      break;
    default: {
      const int offset = ComparisonOffset(op);
      pick(ordinals, Offset(Op::EqOrd, offset), types::Boolean());
      pick(numbers, Offset(Op::EqDouble, offset), types::Boolean());
      pick(texts, Offset(Op::EqStr, offset), types::Boolean());
      if (sets) {
        // Sets have no strict order. '<' and '>' (offsets 2 and 4) are skipped and fail, while
        // '<=' tests subset and '>=' tests superset.
        const Op setOps[] = {Op::EqSet, Op::NeSet, Op::SubSet, Op::SubSet, Op::SuperSet, Op::SuperSet};
        pick(offset != 2 && offset != 4, setOps[offset], types::Boolean());
      }
      // Records and arrays of the same type compare only with = and <>.
      const bool aggregates = (l.kind == TypeKind::Record || l.kind == TypeKind::Array || l.kind == TypeKind::DynArray) &&
                              SameType(left->type, right->type);
      pick(aggregates && offset < 2, Offset(Op::EqValue, offset), types::Boolean());
      break;
    }
  }
  if (!code)
    Fail(pos, QStringLiteral("Operator '%1' not applicable to '%2' and '%3'").arg(OperatorText(op), l.name, r.name));
  std::vector<ExprPtr> args;
  args.push_back(std::move(left));
  args.push_back(std::move(right));
  // The node is built and then folded, so "2 * 3 + 1" becomes the constant 7 at compile time.
  ExprPtr e = Node(ExprKind::Binary, type, pos, std::move(args));
  e->op = *code;
  return Fold(std::move(e));
}

ExprPtr Parser::MakeIn(ExprPtr left, ExprPtr right, SourcePos pos) {
  // Only the left side is settled; the right stays raw, so a bracket list is kept as a list.
  left = Settle(std::move(left));
  RequireValue(*left, left->pos);
  RequireValue(*right, right->pos);
  const TypePtr type = left->type;
  // With a set on the right, the left is converted to the set's element type. The result is not
  // folded.
  if (right->type->kind == TypeKind::Set) {
    std::vector<ExprPtr> args;
    args.push_back(Coerce(std::move(left), right->type->element, pos));
    args.push_back(std::move(right));
    return Node(ExprKind::InSet, types::Boolean(), pos, std::move(args));
  }
  // Otherwise the right side must be an unsettled bracket list.
  if (right->type->kind != TypeKind::Literal)
    Fail(pos, QStringLiteral("Operator 'in' needs a set or a list in brackets"));
  // "x in [a, b..c]" tests the list directly, so it also works for texts,
  // large numbers and characters that no set could hold.
  Op family = Op::EqOrd;
  // The equality family comes from the left's type. Integers, Chars, Booleans and enumerations use
  // ordinal equality.
  if (type->kind == TypeKind::Double) family = Op::EqDouble;
  else if (type->kind == TypeKind::String) family = Op::EqStr;
  else if (!IsOrdinal(*type)) Fail(pos, QStringLiteral("Operator 'in' not applicable to '%1'").arg(type->name));
  std::vector<ExprPtr> args;
  args.push_back(std::move(left));
  // Each item and range end is converted to the left's type. The arguments are the left operand,
  // then pairs of start and end-or-null, so "x in [1, 3..5]" holds x, 1, null, 3, 5.
  for (ExprPtr& item : right->args) {
    if (item) {
      const SourcePos at = item->pos;
      item = Coerce(Settle(std::move(item)), type, at);
    }
    args.push_back(std::move(item));
  }
  ExprPtr e = Node(ExprKind::InList, types::Boolean(), pos, std::move(args));
  e->op = family;
  return e;
}

// ---------------------------------------------------------------- factors

ExprPtr Parser::ParseFactor() {
  // The Nest guard is held while this factor and every factor nested inside it are read.
  Nest nest(*this, tok_.pos);
  const SourcePos pos = tok_.pos;
  switch (tok_.kind) {
    // Integer literals are always Int64, and decimal literals are always Double.
    case Tok::Integer: {
      const qint64 v = tok_.integer;
      Next();
      return Constant(Value(v), types::Int64(), pos);
    }
    case Tok::Real: {
      const double v = tok_.real;
      Next();
      return Constant(Value(v), types::Double(), pos);
    }
    case Tok::String:
    case Tok::CharCode: {
      const QString s = tok_.str;
      Next();
      // A one-character literal is a Char, which converts to a string wherever one is wanted.
      if (s.size() == 1) return Constant(Value(s[0]), types::Char(), pos);
      // Empty or longer literals are Strings and may be indexed, as in 'abc'[2].
      return ParseSelectors(Constant(Value(s), types::String(), pos));
    }
    case Tok::Identifier: {
      // The identifier is read as a value, not a statement, so a function's own name here is a
      // call. A procedure is then rejected for giving no value.
      ExprPtr e = ParseIdentifier(false);
      RequireValue(*e, pos);
      return e;
    }
    case Tok::LParen: {
      Next();
      // A parenthesised expression settles on its own, so a literal inside parentheses takes no
      // type from outside. Selectors may follow, as in (s)[1].
      ExprPtr e = ParseExpression();
      Expect(Tok::RParen);
      return ParseSelectors(std::move(e));
    }
    case Tok::LBracket: return ParseLiteralArray();
    case Tok::Not: {
      Next();
      // The operand is settled first. not is logical on Booleans and bitwise on integers.
      ExprPtr operand = Settle(ParseFactor());
      const TypeKind kind = operand->type->kind;
      if (kind == TypeKind::Boolean) return MakeUnary(Op::NotBool, types::Boolean(), std::move(operand), pos);
      if (kind == TypeKind::Integer) return MakeUnary(Op::NotInt, types::Int64(), std::move(operand), pos);
      Fail(pos, QStringLiteral("Operator 'not' not applicable to '%1'").arg(operand->type->name));
    }
    case Tok::Minus:
    case Tok::Plus: {
      const bool minus = tok_.kind == Tok::Minus;
      Next();
      ExprPtr operand = Settle(ParseFactor());
      const TypeKind kind = operand->type->kind;
      if (kind != TypeKind::Integer && kind != TypeKind::Double)
        Fail(pos, QStringLiteral("Operator '%1' not applicable to '%2'").arg(minus ? '-' : '+').arg(operand->type->name));
      // Unary plus adds no node; the operand is only checked to be numeric.
      if (!minus) return operand;
      // A negated constant, such as -5, folds to a constant.
      return kind == TypeKind::Integer ? MakeUnary(Op::NegInt, types::Int64(), std::move(operand), pos)
                                       : MakeUnary(Op::NegDouble, types::Double(), std::move(operand), pos);
    }
    default: Unexpected(QStringLiteral("Expression"));
  }
}

ExprPtr Parser::ParseLiteralArray() {
  const SourcePos pos = tok_.pos;
  Expect(Tok::LBracket);
  std::vector<ExprPtr> items;
  if (!Accept(Tok::RBracket)) {
    // Items are stored in pairs of start and end-or-null: [1, 3..5] gives 1, null, 3, 5, and []
    // gives no items. They are parsed raw, so nested lists stay untyped until Settle or LiteralTo.
    do {
      items.push_back(ParseRaw());
      items.push_back(Accept(Tok::DotDot) ? ParseRaw() : nullptr);
    } while (Accept(Tok::Comma));
    Expect(Tok::RBracket);
  }
  return Node(ExprKind::BuildArray, types::Literal(), pos, std::move(items));
}

ExprPtr Parser::ParseIdentifier(bool statement) {
  const SourcePos pos = tok_.pos;
  const QString name = tok_.text;
  Next();
  // The name is looked up from scope_, which is the routine's locals while a body is read and the
  // globals otherwise.
  const Symbol* s = scope_->Find(name);
  if (!s) Fail(pos, QStringLiteral("Unknown identifier '%1'").arg(name));
  switch (s->kind) {
    case Symbol::Kind::Constant: return ParseSelectors(Constant(s->value, s->type, pos));
    case Symbol::Kind::Variable: {
      // A read-only variable gives a node that cannot be assigned.
      ExprPtr e = Node(s->global ? ExprKind::Global : ExprKind::Local, s->type, pos);
      e->index = s->slot;
      e->assignable = !s->readOnly;
      return ParseSelectors(std::move(e));
    }
    case Symbol::Kind::Type:
      // A type name is a value only as a cast, "T(x)".
      if (tok_.kind != Tok::LParen) Fail(pos, QStringLiteral("'%1' is a type, not a value").arg(name));
      return ParseSelectors(ParseTypeCast(s->type, pos));
    // Builtins read their own parentheses and arguments.
    case Symbol::Kind::Intrinsic: return ParseBuiltin(s->builtin, pos);
    case Symbol::Kind::Routine:
      // Inside a function its own name on the left of ":=" is its result.
      if (statement && current_.routine == s->routine && tok_.kind == Tok::Assign) {
        // The result slot is returned directly, with no selectors after it.
        ExprPtr e = Node(ExprKind::Local, s->routine->result, pos);
        e->index = current_.resultSlot;
        e->assignable = true;
        return e;
      }
      // Any other use of a routine name calls it. "f" with no parentheses is a call with no
      // arguments.
      return ParseSelectors(ParseCall(s->routine, pos));
  }
  return nullptr;
}

// Loops so that selectors chain, as in r.a[i].b.
ExprPtr Parser::ParseSelectors(ExprPtr base) {
  for (;;) {
    const SourcePos pos = tok_.pos;
    if (tok_.kind == Tok::Dot) {
      Next();
      const QString name = ExpectIdentifier();
      RequireValue(*base, pos);
      if (base->type->kind != TypeKind::Record) Fail(pos, QStringLiteral("Record type required"));
      const auto& fields = base->type->fields;
      // Field names match case-insensitively, and the field's position becomes the node's index.
      const auto it = std::find_if(fields.begin(), fields.end(), [&](const Field& f) {
        return f.name.compare(name, Qt::CaseInsensitive) == 0;
      });
      if (it == fields.end()) Fail(pos, QStringLiteral("Unknown field '%1'").arg(name));
      // Assignability passes from the base, so a field of a constant or read-only variable cannot
      // be assigned.
      const bool assignable = base->assignable;
      std::vector<ExprPtr> args;
      args.push_back(std::move(base));
      base = Node(ExprKind::Field, it->type, pos, std::move(args));
      base->index = it - fields.begin();
      base->assignable = assignable;
    } else if (tok_.kind == Tok::LBracket) {
      Next();
      // "a[i, j]" is read as a[i][j]. Each index is converted to Int64.
      do {
        RequireValue(*base, pos);
        const TypePtr type = base->type;
        ExprKind kind = ExprKind::Element;
        TypePtr element = type->element;
        // Indexing a string gives a Char through CharAt.
        if (type->kind == TypeKind::String) {
          kind = ExprKind::CharAt;
          element = types::Char();
        } else if (type->kind != TypeKind::Array && type->kind != TypeKind::DynArray) {
          Fail(pos, QStringLiteral("Array type required"));
        }
        const bool assignable = base->assignable;
        std::vector<ExprPtr> args;
        args.push_back(std::move(base));
        args.push_back(ParseExpressionAs(types::Int64()));
        base = Node(kind, element, pos, std::move(args));
        // For a static array, index holds its low bound so evaluation can offset the subscript;
        // for dynamic arrays and strings it is 0.
        base->index = type->kind == TypeKind::Array ? type->low : 0;
        base->assignable = assignable;
      } while (Accept(Tok::Comma));
      Expect(Tok::RBracket);
    } else {
      return base;
    }
  }
}

ExprPtr Parser::ParseCall(const RoutinePtr& routine, SourcePos pos) {
  std::vector<ExprPtr> args;
  const std::vector<Param>& params = routine->params;
  // "f" and "f()" both pass no arguments.
  if (Accept(Tok::LParen) && !Accept(Tok::RParen)) {
    do {
      // Arguments match parameters by position. The first extra argument reports at its own token.
      if (args.size() >= params.size()) Fail(tok_.pos, QStringLiteral("Too many actual parameters"));
      const Param& p = params[args.size()];
      // var and out parameters need an assignable argument of identical type. Other arguments are
      // converted as in an assignment.
      const bool byReference = p.mode == ParamMode::Var || p.mode == ParamMode::Out;
      args.push_back(byReference ? ParseVarArgument(p.type) : ParseExpressionAs(p.type));
    } while (Accept(Tok::Comma));
    Expect(Tok::RParen);
  }
  // There are no default parameters, so every parameter must be given.
  if (args.size() < params.size()) Fail(pos, QStringLiteral("Not enough actual parameters"));
  // The result type is null for a procedure, so such a call gives no value.
  ExprPtr e = Node(ExprKind::Call, routine->result, pos, std::move(args));
  e->routine = routine.get();
  // Native routines are added to the program once each; used_ keeps track of them by pointer.
  if (routine->native && used_.insert(routine.get()).second) program_.routines.push_back(routine);
  return e;
}

ExprPtr Parser::ParseVarArgument(const TypePtr& type) {
  const SourcePos pos = tok_.pos;
  // The argument is settled, so a bracket literal never counts as a variable.
  ExprPtr e = ParseExpression();
  if (!e->assignable) Fail(pos, QStringLiteral("Variable required"));
  // A null type accepts any type. Otherwise the match must be exact: an Int32 variable fails for
  // an Int64 var parameter.
  if (type && !SameType(e->type, type))
    Fail(pos, QStringLiteral("Types of actual and formal var parameters must be identical: '%1' and '%2'")
                  .arg(type->name, e->type->name));
  return e;
}

ExprPtr Parser::ParseTypeCast(const TypePtr& type, SourcePos pos) {
  Expect(Tok::LParen);
  ExprPtr e = ParseExpression();
  Expect(Tok::RParen);
  RequireValue(*e, pos);
  const Type& source = *e->type;
  // Between two ordinals, the target's kind chooses an explicit conversion: to Char, to Boolean,
  // to an enumeration, or an integer of the target's width.
  if (IsOrdinal(*type) && IsOrdinal(source)) {
    switch (type->kind) {
      case TypeKind::Char: return MakeConvert(Op::ToChar, type, std::move(e));
      case TypeKind::Boolean: return MakeConvert(Op::ToBool, type, std::move(e));
      case TypeKind::Enum: return MakeConvert(Op::ToEnum, type, std::move(e));
      default: return MakeConvert(Op::ToInt, type, std::move(e));
    }
  }
  // Otherwise a cast is allowed only text to text, numeric to Double, or same type to same type,
  // and it uses the implicit rules. For example, Double(3) gives IntToDouble.
  if ((IsText(*type) && IsText(source)) || (type->kind == TypeKind::Double && IsNumeric(source)) ||
      SameType(type, e->type))
    return Coerce(std::move(e), type, pos);
  // For example, Integer(2.5) fails, since a Double is not an ordinal.
  Fail(pos, QStringLiteral("Invalid typecast from '%1' to '%2'").arg(source.name, type->name));
}

ExprPtr Parser::ParseBuiltin(Builtin builtin, SourcePos pos) {
  // Every builtin needs parentheses, and the closing one is read after the switch.
  Expect(Tok::LParen);
  const SourcePos argPos = tok_.pos;
  ExprPtr result;
  switch (builtin) {
    case Builtin::Ord: {
      ExprPtr a = ParseExpression();
      RequireValue(*a, argPos);
      if (!IsOrdinal(*a->type)) Fail(argPos, QStringLiteral("Ordinal type required"));
      // Ord turns any ordinal into Int64, folding a constant argument.
      result = MakeConvert(Op::ToInt, types::Int64(), std::move(a));
      break;
    }
    // Chr accepts anything that converts to Int64.
    case Builtin::Chr: result = MakeConvert(Op::ToChar, types::Char(), ParseExpressionAs(types::Int64())); break;
    case Builtin::Abs: {
      ExprPtr a = ParseExpression();
      RequireValue(*a, argPos);
      if (a->type->kind == TypeKind::Integer) result = MakeUnary(Op::AbsInt, types::Int64(), std::move(a), pos);
      else if (a->type->kind == TypeKind::Double) result = MakeUnary(Op::AbsDouble, types::Double(), std::move(a), pos);
      else Fail(argPos, QStringLiteral("Numeric type required"));
      break;
    }
    case Builtin::Length: {
      ExprPtr a = ParseExpression();
      RequireValue(*a, argPos);
      const Type& t = *a->type;
      if (IsText(t)) result = MakeUnary(Op::LengthText, types::Int64(), std::move(a), pos);
      else if (t.kind == TypeKind::DynArray) result = MakeUnary(Op::LengthArray, types::Int64(), std::move(a), pos);
      else if (t.kind == TypeKind::Array) result = Constant(Value(t.high - t.low + 1), types::Int64(), pos);
      else Fail(argPos, QStringLiteral("Text or array required"));
      break;
    }
    case Builtin::High:
    case Builtin::Low: {
      const bool high = builtin == Builtin::High;
      TypePtr type;
      ExprPtr a;
      // A type name gives bounds from the type itself, without reading a value. Otherwise the
      // bounds come from the expression's type.
      if (const Symbol* s = tok_.kind == Tok::Identifier ? scope_->Find(tok_.text) : nullptr;
          s && s->kind == Symbol::Kind::Type) {
        type = s->type;
        Next();
      } else {
        a = ParseExpression();
        RequireValue(*a, argPos);
        type = a->type;
      }
      qint64 lo = 0;
      qint64 hi = 0;
      if (type->kind == TypeKind::Array) {
        result = Constant(Value(high ? type->high : type->low), types::Int64(), pos);
      } else if (OrdinalBounds(*type, &lo, &hi)) {
        Value v(high ? hi : lo);
        if (type->kind == TypeKind::Char) v = Value(QChar(static_cast<char16_t>(high ? hi : lo)));
        if (type->kind == TypeKind::Boolean) v = Value(high);
        result = Constant(std::move(v), type, pos);
      } else if (a && (type->kind == TypeKind::DynArray || type->kind == TypeKind::String)) {
        const bool text = type->kind == TypeKind::String;
        if (!high) {
          result = Constant(Value(qint64{text ? 1 : 0}), types::Int64(), pos);
        } else {
          ExprPtr length = MakeUnary(text ? Op::LengthText : Op::LengthArray, types::Int64(), std::move(a), pos);
          if (text) result = std::move(length);
          else result = MakeBinary(Tok::Minus, std::move(length), Constant(Value(qint64{1}), types::Int64(), pos), pos);
        }
      } else {
        Fail(argPos, QStringLiteral("Ordinal type or array required"));
      }
      break;
    }
    case Builtin::Inc:
    case Builtin::Dec: {
      ExprPtr target = ParseVarArgument(nullptr);
      // Inc and Dec accept any ordinal variable except a Boolean, and the step defaults to 1.
      if (!IsOrdinal(*target->type) || target->type->kind == TypeKind::Boolean)
        Fail(argPos, QStringLiteral("Ordinal variable required"));
      ExprPtr step = Accept(Tok::Comma) ? ParseExpressionAs(types::Int64()) : Constant(Value(qint64{1}), types::Int64(), pos);
      std::vector<ExprPtr> args;
      args.push_back(std::move(target));
      args.push_back(std::move(step));
      // Intrinsic nodes have no type, so RequireValue rejects them wherever a value is needed.
      result = Node(ExprKind::Intrinsic, nullptr, pos, std::move(args));
      result->intrinsic = builtin == Builtin::Inc ? Intrinsic::Inc : Intrinsic::Dec;
      break;
    }
    case Builtin::SetLength: {
      ExprPtr target = ParseVarArgument(nullptr);
      if (target->type->kind != TypeKind::String && target->type->kind != TypeKind::DynArray)
        Fail(argPos, QStringLiteral("Text or dynamic array variable required"));
      // SetLength has no default length, so the comma and second argument are required.
      Expect(Tok::Comma);
      std::vector<ExprPtr> args;
      args.push_back(std::move(target));
      args.push_back(ParseExpressionAs(types::Int64()));
      result = Node(ExprKind::Intrinsic, nullptr, pos, std::move(args));
      result->intrinsic = Intrinsic::SetLength;
      break;
    }
  }
  Expect(Tok::RParen);
  return result;
}

}  // namespace tavrin::script
