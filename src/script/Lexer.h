#pragma once
#include <QString>

namespace tavrin::script {

struct SourcePos {
  int line = 0;
  int column = 0;
};

// A fault in the script text; the compiler turns it into a message.
struct CompileError {
  SourcePos pos;
  QString text;
};

enum class Tok {
  End,
  Identifier,
  Integer,
  Real,
  String,     // a quoted text, possibly joined with #nn codes
  CharCode,   // a lone #nn
  Directive,  // {$NAME argument}
  // symbols
  Plus, Minus, Star, Slash, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
  LParen, RParen, LBracket, RBracket, Comma, Semicolon, Colon, Assign, Dot, DotDot,
  // reserved words ("forward" and "out" are not: they are read as
  // identifiers where they mean something, so they stay usable as names)
  And, Array, Begin, Break, Case, Const, Continue, Div, Do, Downto, Else, End_, Exit, For,
  Function, If, In, Mod, Not, Of, Or, Packed, Procedure, Program, Record, Repeat,
  Set, Shl, Shr, Then, To, Type, Until, Var, While, Xor,
  // words of the wider language this one leaves out; named in the error
  Unsupported,
};

struct Token {
  Tok kind = Tok::End;
  SourcePos pos;
  QString text;      // identifier or word as written; directive name (upper case)
  QString str;       // String / CharCode value; directive argument
  qint64 integer = 0;
  double real = 0.0;
};

// Splits script text into tokens. Comments are skipped; "{$...}" comments
// come out as Directive tokens for the preprocessor. While `skipping` (an
// inactive conditional branch) only directives and the end are returned,
// and the text in between is not checked.
class Lexer {
 public:
  explicit Lexer(const QString& text);
  Token Next(bool skipping = false);  // throws CompileError

  static QString Describe(Tok kind);  // "';'", "identifier", "end of file"...
  static bool IsIdentifier(const QString& text);  // a name the language accepts, not a reserved word

 private:
  QChar At(qsizetype i) const { return i < text_.size() ? text_[i] : QChar(); }
  void Advance(qsizetype n = 1);
  bool SkipComment();  // false when at a directive or no comment
  Token Directive();
  Token Number();
  Token Text();
  Token Word();
  Token Symbol();
  [[noreturn]] void Fail(SourcePos pos, const QString& text) const;

  QString text_;
  qsizetype i_ = 0;
  int line_ = 1;
  int column_ = 1;
};

}  // namespace tavrin::script
