#pragma once
// What each operation of the compiled tree does to values. The compiler
// folds constant operands with these same functions, so a constant and the
// run-time result never differ.
#include "script/Ast.h"

namespace tavrin::script {

Value ApplyUnary(Op op, const Value& a);
// Every binary operation but the short-circuit `and` and `or`, which the
// interpreter evaluates itself. Throws ScriptError (division by zero, a text
// longer than the limits allow).
Value ApplyBinary(Op op, const Value& a, const Value& b, const Limits& limits);
Value ApplyConvert(Op op, const Value& a, const Type& target);

// A value that a registered routine gave (or a constant the host
// registers), in the representation of `t`: integers narrowed, a Char from a
// one-character text, the empty value as the type's initial value. Throws
// ScriptError naming `routine` when the kinds do not match.
Value Conform(const Value& v, const Type& t, const QString& routine);

// A double as the language writes it: up to 15 significant digits, "." as
// the decimal separator, "1E20" style exponents, "INF", "-INF" and "NAN".
QString FloatText(double v);

}  // namespace tavrin::script
