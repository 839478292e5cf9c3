#pragma once
#include "script/Lexer.h"

#include <QSet>
#include <QString>

#include <vector>

namespace tavrin::script {

// The conditional-compilation layer between the lexer and the parser:
// {$DEFINE X}, {$UNDEF X}, {$IFDEF X}, {$IFNDEF X}, {$ELSE} and {$ENDIF}.
// Symbols ignore case. Any other directive in active text is an error, so
// that a script never relies on a switch that silently does nothing.
class Preprocessor {
 public:
  Preprocessor(const QString& text, const QSet<QString>& defines);
  Token Next();  // the next token of the active text; throws CompileError

 private:
  struct Branch {
    SourcePos pos;        // of the {$IFDEF} that opened it
    bool parentActive;    // whether the enclosing text is active
    bool condition;       // whether the {$IFDEF} part is taken
    bool inElse = false;
  };
  bool Active() const;
  void Handle(const Token& directive);

  Lexer lexer_;
  QSet<QString> defines_;  // lower case
  std::vector<Branch> branches_;
};

}  // namespace tavrin::script
