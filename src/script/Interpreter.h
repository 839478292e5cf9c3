#pragma once
#include "script/Ast.h"
#include "script/Engine.h"

#include <QVarLengthArray>

#include <vector>

namespace tavrin::script {

// Runs a compiled program by walking its tree. Globals live in one vector,
// routine frames on one value stack; arguments of var parameters are copied
// in and written back through their resolved location when the call ends.
class Interpreter {
 public:
  Interpreter(const Program& program, const RunOptions& options);
  // Throws ScriptError; Position() then tells where.
  void Run();
  SourcePos Position() const { return pos_; }

 private:
  enum class Flow { Normal, Break, Continue, Exit };

  // A variable or a part of it: a global or stack slot, then field, element
  // or character numbers (all counted from 0).
  struct Location {
    bool global = true;
    size_t slot = 0;
    QVarLengthArray<qint64, 4> path;
  };

  using References = std::vector<std::pair<size_t, Location>>;  // parameter number, argument

  Flow Exec(const Stmt& s);
  Flow ExecList(const std::vector<StmtPtr>& list);
  [[gnu::noinline]] Flow ExecFor(const Stmt& s);
  [[gnu::noinline]] Flow ExecCase(const Stmt& s);
  [[gnu::noinline]] void ExecAssign(const Stmt& s);
  [[gnu::noinline]] bool Test(const Expr& condition);
  [[gnu::noinline]] void Discard(const Expr& e);
  Value Eval(const Expr& e);
  [[gnu::noinline]] Value EvalField(const Expr& e);
  [[gnu::noinline]] Value EvalElement(const Expr& e);
  [[gnu::noinline]] Value EvalCharAt(const Expr& e);
  [[gnu::noinline]] Value EvalUnary(const Expr& e);
  [[gnu::noinline]] Value EvalBinary(const Expr& e);
  [[gnu::noinline]] Value EvalArray(const Expr& e);
  [[gnu::noinline]] Value EvalSet(const Expr& e);
  [[gnu::noinline]] bool EvalInSet(const Expr& e);
  [[gnu::noinline]] bool InList(const Expr& e);
  Value Call(const Expr& e);
  [[gnu::noinline]] void PushArguments(const Expr& e, References* references);
  [[gnu::noinline]] Value CallNative(const Routine& r, size_t frame, size_t count, const References& references);
  [[gnu::noinline]] Value CallScript(const Routine& r, size_t frame);
  [[gnu::noinline]] void Intrinsic(const Expr& e);
  void Step();

  Value& Slot(const Expr& variable);
  Location Resolve(const Expr& designator);
  const Value& Peek(const Location& at);
  Value Load(const Location& at);
  void Store(const Location& at, Value v);
  static qint64 CheckIndex(qint64 index, qint64 low, qint64 count);

  const Program& program_;
  const RunOptions& options_;
  Limits limits_;
  std::vector<Value> globals_;
  std::vector<Value> stack_;
  size_t base_ = 0;
  qint64 steps_ = 0;
  int depth_ = 0;
  const char* stackStart_ = nullptr;
  SourcePos pos_;
};

}  // namespace tavrin::script
