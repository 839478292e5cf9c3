#pragma once
#include "script/Ast.h"

#include <QString>

#include <unordered_map>

namespace tavrin::script {

// The language's own routines whose typing depends on their arguments.
enum class Builtin { Ord, Chr, Inc, Dec, Length, SetLength, High, Low, Abs };

struct Symbol {
  enum class Kind { Type, Constant, Variable, Routine, Intrinsic };
  Kind kind = Kind::Constant;
  QString name;          // as declared
  TypePtr type;          // Type, Constant, Variable
  Value value;           // Constant
  bool global = true;    // Variable
  qint64 slot = 0;       // Variable
  bool readOnly = false;  // Variable: a const parameter
  RoutinePtr routine;    // Routine
  Builtin builtin = Builtin::Ord;  // Intrinsic
};

// One level of names: the language's own, the host's registrations, the
// script's globals, one routine's locals. Names ignore case; a name found in
// an inner scope hides the outer one.
class Scope {
 public:
  explicit Scope(const Scope* parent = nullptr) : parent_(parent) {}
  // The symbol of `name` here or in an enclosing scope, or none. The pointer
  // stays valid while the scope lives.
  const Symbol* Find(const QString& name) const;
  const Symbol* FindHere(const QString& name) const;
  // False when the name is already declared at this level.
  bool Add(Symbol symbol);
  void Clear() { symbols_.clear(); }
  const std::unordered_map<QString, Symbol>& Symbols() const { return symbols_; }

 private:
  std::unordered_map<QString, Symbol> symbols_;  // by lower-case name
  const Scope* parent_;
};

}  // namespace tavrin::script
