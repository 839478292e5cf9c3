/*
 * Walks the compiled tree directly. Exec runs statements and returns a Flow (Normal, Break,
 * Continue or Exit); Eval returns a Value for each expression node. Globals sit in their own
 * vector, copied afresh by Run. Each call pushes its arguments onto one value stack, and a script
 * routine also gets the values of `locals` there. base_ marks the current frame, and Local slots
 * are offsets from it. A part of a variable is addressed by a Location, which is a root slot plus
 * a path of offsets; Resolve builds it, and Peek, Load and Store follow it. pos_ follows the
 * running node for error positions, and Step enforces the step budget and cancellation.
 */
#include "script/Interpreter.h"

#include "script/Operators.h"

namespace tavrin::script {

namespace {

// Native stack a run may use below its start before it stops with "Stack
// overflow", whatever the call depth: a deep expression in each of many
// nested calls could otherwise exhaust the thread's stack.
constexpr std::ptrdiff_t kStackBudget = 3 << 20;

// Turns an integer back into a value of an ordinal type. Char keeps only the low 16 bits (65 gives
// 'A', 65601 gives 'A' too), Boolean is true for any nonzero value, and other types go through
// Narrow.
Value OrdinalValue(const Type& t, qint64 v) {
  switch (t.kind) {
    case TypeKind::Char: return QChar(static_cast<char16_t>(v & 0xFFFF));
    case TypeKind::Boolean: return v != 0;
    default: return Narrow(v, t);
  }
}

}  // namespace

Interpreter::Interpreter(const Program& program, const RunOptions& options)
    : program_(program), options_(options), limits_(options.maxTextLength) {}

void Interpreter::Run() {
  globals_ = program_.globals;
  stack_.clear();
  stack_.reserve(256);
  base_ = 0;
  steps_ = 0;
  depth_ = 0;
  // This frame address is the reference from which Call measures the native stack used by the run.
  stackStart_ = static_cast<const char*>(__builtin_frame_address(0));
  Exec(*program_.main);
}

void Interpreter::Step() {
  ++steps_;
  // A maxSteps of 0 means no limit; with maxSteps 100, the 101st step throws.
  if (options_.maxSteps > 0 && steps_ > options_.maxSteps)
    throw ScriptError(QStringLiteral("Script stopped after %1 steps").arg(options_.maxSteps));
  // The cancel callback is asked only when the count reaches a multiple of 1024 (1024, 2048, ...).
  if ((steps_ & 1023) == 0 && options_.cancelled && options_.cancelled())
    throw ScriptError(QStringLiteral("Script cancelled"));
}

// ---------------------------------------------------------------- statements

Interpreter::Flow Interpreter::ExecList(const std::vector<StmtPtr>& list) {
  for (const StmtPtr& s : list) {
    const Flow f = Exec(*s);
    // A Break, Continue or Exit stops the list and goes up to the enclosing loop or routine, which
    // decides what it means.
    if (f != Flow::Normal) return f;
  }
  return Flow::Normal;
}

// Exec and Eval recurse once per level of the script's nesting, so they
// only dispatch: every case that needs locals has its own function, which
// keeps the recursive frames small (sanitizer builds inflate them most).
Interpreter::Flow Interpreter::Exec(const Stmt& s) {
  // pos_ is set before Step, so a step-limit or cancel error points at this statement.
  pos_ = s.pos;
  Step();
  switch (s.kind) {
    case StmtKind::Empty: return Flow::Normal;
    case StmtKind::Assign: ExecAssign(s); return Flow::Normal;
    case StmtKind::Call: Discard(*s.expr); return Flow::Normal;
    case StmtKind::If:
      // body[1] is the else part, null when the statement has none.
      if (Test(*s.expr)) return Exec(*s.body[0]);
      return s.body[1] ? Exec(*s.body[1]) : Flow::Normal;
    case StmtKind::While:
      while (Test(*s.expr)) {
        const Flow f = Exec(*s.body[0]);
        // Continue only ends this turn: the loop tests its condition again.
        if (f == Flow::Break) break;
        if (f == Flow::Exit) return f;
      }
      return Flow::Normal;
    case StmtKind::Repeat:
      for (;;) {
        const Flow f = ExecList(s.body);
        if (f == Flow::Break) break;
        if (f == Flow::Exit) return f;
        // The condition is tested after the body, so the body runs at least once, and true ends
        // the loop.
        if (Test(*s.expr)) break;
        Step();  // an empty body still counts
      }
      return Flow::Normal;
    case StmtKind::For: return ExecFor(s);
    case StmtKind::Case: return ExecCase(s);
    case StmtKind::Block: return ExecList(s.body);
    case StmtKind::Exit: return Flow::Exit;
    case StmtKind::Break: return Flow::Break;
    case StmtKind::Continue: return Flow::Continue;
  }
  return Flow::Normal;
}

void Interpreter::ExecAssign(const Stmt& s) {
  // The value is evaluated before the target is resolved, so an index in the target is evaluated
  // after the right side.
  Value v = Eval(*s.expr);
  // A whole variable is written straight into its slot; a part goes through Resolve and Store,
  // which check each index.
  if (s.target->kind == ExprKind::Global || s.target->kind == ExprKind::Local) {
    Slot(*s.target) = std::move(v);
  } else {
    const Location at = Resolve(*s.target);
    Store(at, std::move(v));
  }
}

bool Interpreter::Test(const Expr& condition) { return Eval(condition).ToBoolean(); }

void Interpreter::Discard(const Expr& e) { Eval(e); }

Interpreter::Flow Interpreter::ExecFor(const Stmt& s) {
  const qint64 from = Eval(*s.expr).ToInteger();
  const qint64 to = Eval(*s.limit).ToInteger();
  // An empty range, such as 5 to 3, runs the body zero times and leaves the variable unchanged.
  if (s.downto ? from < to : from > to) return Flow::Normal;
  const Type& type = *s.target->type;
  // The bounds are taken once and the counter kept apart from the variable,
  // so the loop ends at `to` even when its body changes the variable.
  for (qint64 i = from;; i += s.downto ? -1 : 1) {
    // The variable is set from the counter at every turn, so any change the body made to it is
    // overwritten.
    Slot(*s.target) = OrdinalValue(type, i);
    const Flow f = Exec(*s.body[0]);
    if (f == Flow::Break) break;
    if (f == Flow::Exit) return f;
    // Stopping on i == to after the body, instead of testing past `to`, keeps the counter from
    // stepping beyond `to`; a limit at the end of qint64 therefore does not overflow.
    if (i == to) break;
    // The step for each further turn is charged between turns, as Repeat does.
    Step();
  }
  return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecCase(const Stmt& s) {
  // The selector is evaluated once. Arms and labels are tried in order, and the first match runs,
  // so an overlap goes to the earlier arm.
  const Value selector = Eval(*s.expr);
  for (const CaseArm& arm : s.arms) {
    for (const auto& [low, high] : arm.labels) {
      // A label matches when the selector lies within low..high inclusive, by text order for a
      // text case and by ordinal otherwise.
      const bool match =
          s.textCase ? (ApplyBinary(Op::GeStr, selector, low, limits_).ToBoolean() &&
                        ApplyBinary(Op::LeStr, selector, high, limits_).ToBoolean())
                     : (selector.ToInteger() >= low.ToInteger() && selector.ToInteger() <= high.ToInteger());
      if (match) return Exec(*arm.body);
    }
  }
  // When no label matched, the else statements in body run; an empty body does nothing.
  return ExecList(s.body);
}

// ---------------------------------------------------------------- expressions

Value Interpreter::Eval(const Expr& e) {
  switch (e.kind) {
    case ExprKind::Constant: return e.value;
    case ExprKind::Global:
    case ExprKind::Local: return Slot(e);
    case ExprKind::Field: return EvalField(e);
    case ExprKind::Element: return EvalElement(e);
    case ExprKind::CharAt: return EvalCharAt(e);
    case ExprKind::Unary:
    case ExprKind::Convert: return EvalUnary(e);
    case ExprKind::Binary: return EvalBinary(e);
    case ExprKind::Call: return Call(e);
    // An intrinsic is a procedure, so its node yields an empty value.
    case ExprKind::Intrinsic: Intrinsic(e); return {};
    case ExprKind::BuildArray: return EvalArray(e);
    case ExprKind::BuildSet: return EvalSet(e);
    case ExprKind::InSet: return EvalInSet(e);
    case ExprKind::InList: return InList(e);
  }
  return {};
}

Value Interpreter::EvalField(const Expr& e) {
  // The whole record is evaluated, then one field is copied; the field number comes from
  // compilation and is not checked.
  const Value record = Eval(*e.args[0]);
  return record.Items()[static_cast<size_t>(e.index)];
}

Value Interpreter::EvalElement(const Expr& e) {
  const Value array = Eval(*e.args[0]);
  const qint64 index = Eval(*e.args[1]).ToInteger();
  // pos_ is set again after the operands, which may have moved it, so an index error points at
  // this element.
  pos_ = e.pos;
  const auto& items = array.Items();
  // e.index holds the low bound: for array[1..3], index 2 reads items[1].
  return items[static_cast<size_t>(CheckIndex(index, e.index, static_cast<qint64>(items.size())))];
}

Value Interpreter::EvalCharAt(const Expr& e) {
  const QString text = Eval(*e.args[0]).ToString();
  const qint64 index = Eval(*e.args[1]).ToInteger();
  pos_ = e.pos;
  // Text positions start at 1: position 1 reads text[0], and the count is the text's length.
  return text[CheckIndex(index, 1, text.size())];
}

Value Interpreter::EvalUnary(const Expr& e) {
  const Value a = Eval(*e.args[0]);
  return e.kind == ExprKind::Unary ? ApplyUnary(e.op, a) : ApplyConvert(e.op, a, *e.type);
}

Value Interpreter::EvalBinary(const Expr& e) {
  // And/or skip the right side when the left side decides: false and X, true or X.
  if (e.op == Op::AndBool) return Test(*e.args[0]) && Test(*e.args[1]);
  if (e.op == Op::OrBool) return Test(*e.args[0]) || Test(*e.args[1]);
  const Value a = Eval(*e.args[0]);
  const Value b = Eval(*e.args[1]);
  pos_ = e.pos;
  return ApplyBinary(e.op, a, b, limits_);
}

Value Interpreter::EvalArray(const Expr& e) {
  std::vector<Value> items;
  items.reserve(e.args.size());
  for (const ExprPtr& a : e.args) items.push_back(Eval(*a));
  return Value::Array(std::move(items));
}

Value Interpreter::EvalSet(const Expr& e) {
  Value::SetBits bits;
  for (size_t i = 0; i < e.args.size(); i += 2) {
    const qint64 low = Eval(*e.args[i]).ToInteger();
    const qint64 high = e.args[i + 1] ? Eval(*e.args[i + 1]).ToInteger() : low;
    // Ordinals are clipped to 0..255: a range 250..300 sets bits 250 to 255, and a low above high
    // sets nothing.
    for (qint64 o = std::max<qint64>(low, 0); o <= std::min<qint64>(high, 255); ++o) bits.set(o);
  }
  return bits;
}

bool Interpreter::EvalInSet(const Expr& e) {
  const qint64 o = Eval(*e.args[0]).ToInteger();
  // An ordinal outside 0..255 is false without evaluating the set at all.
  return o >= 0 && o < 256 && Eval(*e.args[1]).ToSet().test(static_cast<size_t>(o));
}

bool Interpreter::InList(const Expr& e) {
  const Value x = Eval(*e.args[0]);
  // The family's comparisons follow its equality: +3 is <=, +5 is >=.
  const Op eq = e.op;
  // This depends on the order of the Op enumeration, where each family runs Eq, Ne, Lt, Le, Gt,
  // Ge, so e.op must be the Eq of its family.
  const Op le = static_cast<Op>(static_cast<int>(eq) + 3);
  const Op ge = static_cast<Op>(static_cast<int>(eq) + 5);
  for (size_t i = 1; i < e.args.size(); i += 2) {
    const Value low = Eval(*e.args[i]);
    // A null high marks a single value, compared by equality.
    if (!e.args[i + 1]) {
      if (ApplyBinary(eq, x, low, limits_).ToBoolean()) return true;
    } else if (ApplyBinary(ge, x, low, limits_).ToBoolean() &&
               ApplyBinary(le, x, Eval(*e.args[i + 1]), limits_).ToBoolean()) {
      return true;
    }
  }
  return false;
}

Value Interpreter::Call(const Expr& e) {
  const Routine& r = *e.routine;
  pos_ = e.pos;
  const auto* here = static_cast<const char*>(__builtin_frame_address(0));
  // The call count and the native stack are both bounded. The stack used is the distance from the
  // frame address saved by Run, which is positive when the stack grows toward lower addresses.
  if (++depth_ > options_.maxCallDepth || stackStart_ - here > kStackBudget)
    throw ScriptError(QStringLiteral("Stack overflow: too many nested calls"));
  const size_t frame = stack_.size();
  References references;  // allocates only for var parameters
  PushArguments(e, &references);
  // Frame holds the index where this call's arguments begin, and the stack is cut back to it
  // afterwards.
  Value result = r.native ? CallNative(r, frame, e.args.size(), references) : CallScript(r, frame);
  // Var and out arguments are written back to the caller's locations through Store, which checks
  // again each index on their path.
  for (auto& [i, at] : references) Store(at, std::move(stack_[frame + i]));
  stack_.resize(frame);
  // When an exception leaves the call, depth_ and the stack are left as they are; the run is over
  // then, and Run resets both.
  --depth_;
  return result;
}

void Interpreter::PushArguments(const Expr& e, References* references) {
  for (size_t i = 0; i < e.args.size(); ++i) {
    const ParamMode mode = e.routine->params[i].mode;
    // For a var or out parameter, the location is resolved once, its current value is copied into
    // the frame, and it is kept for writing back. The caller's variable therefore changes only
    // when the call returns.
    if (mode == ParamMode::Var || mode == ParamMode::Out) {
      Location at = Resolve(*e.args[i]);
      stack_.push_back(Load(at));
      references->emplace_back(i, std::move(at));
    } else {
      Value v = Eval(*e.args[i]);
      stack_.push_back(std::move(v));
    }
  }
  // Native routines get only their arguments. Script routines also get the initial values of
  // `locals`, which make up the rest of the frame.
  if (!e.routine->native) stack_.insert(stack_.end(), e.routine->locals.begin(), e.routine->locals.end());
}

Value Interpreter::CallNative(const Routine& r, size_t frame, size_t count, const References& references) {
  Value result;
  try {
    // The span covers exactly this call's arguments, so a callback can change var parameters in
    // place.
    result = r.native(limits_, std::span<Value>(stack_.data() + frame, count));
  } catch (const ScriptError&) {
    throw;
  } catch (const std::exception& error) {
    // The text of a standard exception becomes a script error; any other thrown object gives a
    // message that names the routine.
    throw ScriptError(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    throw ScriptError(QStringLiteral("Unknown error in '%1'").arg(r.name));
  }
  for (const auto& reference : references) {
    Value& v = stack_[frame + reference.first];
    // What the callback left in var parameters is converted back to the declared type before Call
    // writes it back.
    v = Conform(v, *r.params[reference.first].type, r.name);
  }
  // Whatever a procedure's callback returns is dropped.
  return r.result ? Conform(result, *r.result, r.name) : Value();
}

Value Interpreter::CallScript(const Routine& r, size_t frame) {
  const size_t callerBase = base_;
  // base_ is switched so that Local slots index the new frame, and it is restored for the caller.
  base_ = frame;
  Exec(*r.body);
  base_ = callerBase;
  // The result slot comes right after the parameters: with two parameters, the function's value is
  // read from stack_[frame + 2].
  return r.result ? std::move(stack_[frame + r.params.size()]) : Value();
}

void Interpreter::Intrinsic(const Expr& e) {
  // The target is resolved before the amount is evaluated.
  const Location at = Resolve(*e.args[0]);
  const qint64 n = Eval(*e.args[1]).ToInteger();
  pos_ = e.pos;
  const Type& type = *e.args[0]->type;
  switch (e.intrinsic) {
    case Intrinsic::Inc:
    case Intrinsic::Dec: {
      // Adding and subtracting in unsigned arithmetic wraps instead of overflowing a signed value;
      // OrdinalValue then narrows the sum to the variable's type.
      const auto current = static_cast<quint64>(Load(at).ToInteger());
      const auto step = static_cast<quint64>(n);
      const quint64 next = e.intrinsic == Intrinsic::Inc ? current + step : current - step;
      Store(at, OrdinalValue(type, static_cast<qint64>(next)));
      return;
    }
    case Intrinsic::SetLength: {
      // A negative length counts as 0.
      const qint64 length = std::max<qint64>(n, 0);
      limits_.CheckLength(length);
      Value v = Load(at);
      if (type.kind == TypeKind::String) {
        QString text = v.ToString();
        // A text grows with NUL characters and shrinks by cutting its end.
        text.resize(length, QChar(0));
        v = Value(text);
      } else {
        // An array grows with copies of its element type's initial value.
        v.MutableItems().resize(static_cast<size_t>(length), type.element->initial);
      }
      Store(at, std::move(v));
      return;
    }
  }
}

// ---------------------------------------------------------------- locations

qint64 Interpreter::CheckIndex(qint64 index, qint64 low, qint64 count) {
  // The offset is computed in unsigned arithmetic so that a far-off index cannot overflow. For
  // index 5, low 3 and count 2, the offset is 2, which is not below 2, so the error reads "Index 5
  // out of range 3..4".
  const auto offset = static_cast<qint64>(static_cast<quint64>(index) - static_cast<quint64>(low));
  if (index < low || offset >= count) {
    if (count == 0) throw ScriptError(QStringLiteral("Index %1 out of range: empty").arg(index));
    throw ScriptError(QStringLiteral("Index %1 out of range %2..%3").arg(index).arg(low).arg(low + count - 1));
  }
  return offset;
}

Value& Interpreter::Slot(const Expr& variable) {
  // Global indexes the globals; Local is an offset from the current frame's base.
  return variable.kind == ExprKind::Global ? globals_[static_cast<size_t>(variable.index)]
                                           : stack_[base_ + static_cast<size_t>(variable.index)];
}

Interpreter::Location Interpreter::Resolve(const Expr& d) {
  switch (d.kind) {
    case ExprKind::Global: return Location{true, static_cast<size_t>(d.index), {}};
    // The Local slot is stored as an absolute stack index, so the Location stays right after base_
    // changes for a call.
    case ExprKind::Local: return Location{false, base_ + static_cast<size_t>(d.index), {}};
    case ExprKind::Field: {
      Location at = Resolve(*d.args[0]);
      at.path.push_back(d.index);
      return at;
    }
    // Element and CharAt check the index against the container as it is when the location is
    // taken.
    default: {  // Element, CharAt
      Location at = Resolve(*d.args[0]);
      const qint64 index = Eval(*d.args[1]).ToInteger();
      pos_ = d.pos;
      const Value& container = Peek(at);
      // For CharAt the path step is a 0-based character offset; Load and Store recognise it
      // because they find a text at that step.
      if (d.kind == ExprKind::CharAt)
        at.path.push_back(CheckIndex(index, 1, container.ToString().size()));
      else
        at.path.push_back(CheckIndex(index, d.index, static_cast<qint64>(container.Items().size())));
      return at;
    }
  }
}

const Value& Interpreter::Peek(const Location& at) {
  const Value* v = at.global ? &globals_[at.slot] : &stack_[at.slot];
  for (const qint64 i : at.path) {
    const auto& items = v->Items();
    // Only the upper bound is checked, since the offsets put on a path by Resolve are never
    // negative.
    if (i >= static_cast<qint64>(items.size())) throw ScriptError(QStringLiteral("Index out of range"));
    v = &items[static_cast<size_t>(i)];
  }
  return *v;
}

Value Interpreter::Load(const Location& at) {
  // With no path, the whole slot is copied.
  if (at.path.isEmpty()) return at.global ? globals_[at.slot] : stack_[at.slot];
  Location parent = at;
  const qint64 last = parent.path.back();
  parent.path.removeLast();
  const Value& container = Peek(parent);
  // When the last step lands in a text, the result is that one character.
  if (const auto* text = std::get_if<QString>(&container.data_)) {
    if (last >= text->size()) throw ScriptError(QStringLiteral("Index out of range"));
    return (*text)[last];
  }
  const auto& items = container.Items();
  if (last >= static_cast<qint64>(items.size())) throw ScriptError(QStringLiteral("Index out of range"));
  return items[static_cast<size_t>(last)];
}

void Interpreter::Store(const Location& at, Value v) {
  // Store walks the path with mutable access, and writes a character into a text as the low 16
  // bits of the value's integer.
  Value* cur = at.global ? &globals_[at.slot] : &stack_[at.slot];
  for (const qint64 i : at.path) {
    // A dynamic array may have shrunk since the location was taken (a var
    // argument written back after the call), so each step is checked again.
    if (auto* text = std::get_if<QString>(&cur->data_)) {
      if (i >= text->size()) throw ScriptError(QStringLiteral("Index out of range"));
      (*text)[i] = QChar(static_cast<char16_t>(v.ToInteger()));
      return;
    }
    if (cur->Items().size() <= static_cast<size_t>(i)) throw ScriptError(QStringLiteral("Index out of range"));
    cur = &cur->MutableItems()[static_cast<size_t>(i)];
  }
  *cur = std::move(v);
}

}  // namespace tavrin::script
