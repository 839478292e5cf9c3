/*
 * Filters the lexer's tokens through conditional compilation: Next pulls tokens, hands each
 * directive to Handle and returns only the other tokens. Handle keeps a stack of open
 * {$IFDEF}/{$IFNDEF} branches, and Active reads the top of that stack to decide whether text is
 * taken. Handle also updates the defined symbols, which are stored in lower case.
 */
#include "script/Preprocessor.h"

namespace tavrin::script {

Preprocessor::Preprocessor(const QString& text, const QSet<QString>& defines) : lexer_(text) {
  for (const QString& d : defines) defines_.insert(d.toLower());
}

bool Preprocessor::Active() const {
  if (branches_.empty()) return true;
  const Branch& b = branches_.back();
  // Text is taken only when the enclosing text is and the current part is the chosen one. For
  // example, with condition false and inElse true, the values differ, so the {$ELSE} part is
  // active.
  return b.parentActive && (b.condition != b.inElse);
}

Token Preprocessor::Next() {
  for (;;) {
    // Passes whether the current text is inactive, so the lexer knows it is reading skipped text.
    Token t = lexer_.Next(!Active());
    if (t.kind == Tok::Directive) {
      Handle(t);
      continue;
    }
    // The error points at the innermost {$IFDEF} still open.
    if (t.kind == Tok::End && !branches_.empty())
      throw CompileError{branches_.back().pos, QStringLiteral("Missing {$ENDIF}")};
    return t;
  }
}

void Preprocessor::Handle(const Token& d) {
  const bool active = Active();
  auto symbol = [&] {
    if (d.str.isEmpty()) throw CompileError{d.pos, QStringLiteral("Symbol expected after {$%1}").arg(d.text)};
    return d.str.toLower();
  };
  // IFDEF, IFNDEF, ELSE and ENDIF are handled even in inactive text so that nesting stays
  // balanced. Their symbol is still required there.
  if (d.text == QLatin1String("IFDEF") || d.text == QLatin1String("IFNDEF")) {
    const bool defined = defines_.contains(symbol());
    // For {$IFNDEF X} with X undefined, defined is false and the directive is not IFDEF, so false
    // == false and the branch is taken.
    branches_.push_back(Branch{d.pos, active, defined == (d.text == QLatin1String("IFDEF"))});
  } else if (d.text == QLatin1String("ELSE")) {
    // A second {$ELSE} in the same branch is rejected.
    if (branches_.empty() || branches_.back().inElse)
      throw CompileError{d.pos, QStringLiteral("Misplaced {$ELSE}")};
    branches_.back().inElse = true;
  } else if (d.text == QLatin1String("ENDIF")) {
    if (branches_.empty()) throw CompileError{d.pos, QStringLiteral("Misplaced {$ENDIF}")};
    branches_.pop_back();
  } else if (!active) {
    // Directives in inactive text are not looked at, as other compilers do.
  } else if (d.text == QLatin1String("DEFINE")) {
    defines_.insert(symbol());
  } else if (d.text == QLatin1String("UNDEF")) {
    defines_.remove(symbol());
  } else {
    throw CompileError{d.pos, QStringLiteral("Unknown directive {$%1}").arg(d.text)};
  }
}

}  // namespace tavrin::script
