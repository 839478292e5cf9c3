#pragma once
#include "script/Ast.h"
#include "script/Preprocessor.h"
#include "script/Scope.h"

#include <QSet>
#include <QString>

#include <memory>
#include <unordered_set>

namespace tavrin::script {

// Compiles script text in one pass: names are resolved, types checked,
// implicit conversions inserted and constant operations folded while the
// text is read, so the tree it gives needs no further checking. Every fault
// is a CompileError with the position of the offending token; the first one
// ends the compilation.
class Parser {
 public:
  // A whole script against the names of `outer`.
  static Program CompileProgram(const QString& text, const QSet<QString>& defines, const Scope& outer);
  // A registration text "procedure name(params);" or "function name(params): type;".
  static RoutinePtr ParseHeading(const QString& text, const Scope& scope);
  // A registration type text ("(a, b)", "record ... end;", "set of T", "LongInt"...).
  // The type and, for an enumeration, its names are declared in `into`,
  // whose parent gives the names the text may use.
  static void DeclareType(const QString& name, const QString& text, Scope& into);

 private:
  Parser(const QString& text, const QSet<QString>& defines, const Scope& outer);

  // Tokens
  void Next();
  bool Accept(Tok kind);
  void Expect(Tok kind);
  QString ExpectIdentifier();
  [[noreturn]] void Fail(SourcePos pos, const QString& text) const;
  [[noreturn]] void Unexpected(const QString& expected) const;
  QString Shown(const Token& t) const;
  static bool IsWord(const Token& t, const char* word);  // an identifier that is a directive here

  // Declarations
  Program ParseProgram();
  void ParseDeclarations(bool inRoutine);
  void ParseConstSection();
  void ParseTypeSection();
  void ParseVarSection();
  void ParseRoutine(bool isFunction);
  RoutinePtr ParseHeadingRest(bool isFunction, const QString& name, SourcePos pos);
  std::vector<Param> ParseParams();
  TypePtr ParseParamType();
  TypePtr ParseType(const QString& name);
  TypePtr ParseEnum(const QString& name);
  TypePtr ParseRecord(const QString& name);
  TypePtr ParseArray(const QString& name);
  TypePtr ParseSubrange(const QString& name);
  TypePtr TypeByName(const QString& name, SourcePos pos) const;
  void Declare(Symbol symbol, SourcePos pos);
  // A constant expression, converted to `expected` when given.
  Value ParseConstValue(TypePtr* type, const TypePtr& expected);

  // Statements
  StmtPtr ParseStatement();
  StmtPtr ParseCompound();
  void ParseStatementList(std::vector<StmtPtr>* into, Tok terminator);
  StmtPtr ParseIdentifierStatement();
  StmtPtr ParseIf();
  StmtPtr ParseWhile();
  StmtPtr ParseRepeat();
  StmtPtr ParseFor();
  StmtPtr ParseCase();
  StmtPtr ParseExit();
  StmtPtr ParseLoopBody();

  // Expressions (ParserExpressions.cpp)
  ExprPtr ParseExpression();                       // settled: never an untyped "[...]"
  ExprPtr ParseExpressionAs(const TypePtr& type);  // converted to `type`
  ExprPtr ParseRaw();
  ExprPtr ParseSimple();
  ExprPtr ParseTerm();
  ExprPtr ParseFactor();
  ExprPtr ParseLiteralArray();
  ExprPtr ParseIdentifier(bool statement);
  ExprPtr ParseSelectors(ExprPtr base);
  ExprPtr ParseCall(const RoutinePtr& routine, SourcePos pos);
  ExprPtr ParseBuiltin(Builtin builtin, SourcePos pos);
  ExprPtr ParseTypeCast(const TypePtr& type, SourcePos pos);
  ExprPtr ParseVarArgument(const TypePtr& type);  // an assignable designator of `type`
  ExprPtr MakeBinary(Tok op, ExprPtr left, ExprPtr right, SourcePos pos);
  ExprPtr MakeIn(ExprPtr left, ExprPtr right, SourcePos pos);
  ExprPtr MakeUnary(Op op, TypePtr type, ExprPtr operand, SourcePos pos);
  ExprPtr MakeConvert(Op op, TypePtr type, ExprPtr operand);
  ExprPtr Coerce(ExprPtr e, const TypePtr& target, SourcePos pos);
  ExprPtr Settle(ExprPtr e);
  ExprPtr LiteralTo(ExprPtr literal, const TypePtr& target, SourcePos pos);
  ExprPtr Node(ExprKind kind, TypePtr type, SourcePos pos, std::vector<ExprPtr> args = {});
  ExprPtr Constant(Value value, TypePtr type, SourcePos pos);
  ExprPtr Fold(ExprPtr e);
  void RequireValue(const Expr& e, SourcePos pos) const;
  QString Incompatible(const TypePtr& target, const TypePtr& source) const;

  struct Nest {
    Nest(Parser& parser, SourcePos pos);
    ~Nest();
    Parser& parser;
  };

  struct RoutineContext {
    RoutinePtr routine;
    int resultSlot = -1;
  };

  Preprocessor source_;
  Token tok_;
  Scope globals_;
  std::unique_ptr<Scope> locals_;  // while a routine body is read
  Scope* scope_;                   // the innermost of the two
  RoutineContext current_;
  Program program_;
  std::unordered_set<const Routine*> used_;
  int depth_ = 0;
  int loops_ = 0;
};

}  // namespace tavrin::script
