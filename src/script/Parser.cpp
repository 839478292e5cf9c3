/*
 * A recursive-descent parser that turns script text into a Program. tok_ always holds the current,
 * unconsumed token from source_, and every parse function starts from it. New names go into
 * scope_, which is globals_ (built over the host's scope) or, while a routine body is parsed,
 * locals_ (built over globals_). Variables get slots: globals are indexed in program_.globals, and
 * locals are numbered after the routine's parameters. Nest limits recursion depth, loops_ tracks
 * loop nesting for Break and Continue, and current_ holds the routine being compiled. Every error
 * throws CompileError with a position, which ends the parse.
 */
#include "script/Parser.h"

namespace tavrin::script {

namespace {
// Parentheses, nested statements and unary operators each take a level of
// the parser's (and later the interpreter's) stack.
constexpr int kMaxNesting = 200;
}  // namespace

// Counts levels on the parser, so the 201st nested level fails at its own position. The destructor
// gives the level back when the parse function that took it returns.
Parser::Nest::Nest(Parser& p, SourcePos pos) : parser(p) {
  if (++parser.depth_ > kMaxNesting) parser.Fail(pos, QStringLiteral("Nesting too deep"));
}
Parser::Nest::~Nest() { --parser.depth_; }

// Only scope_ receives new names; globals_ is built over `outer`, so declared names can be looked
// up while they are kept apart from the host's.
Parser::Parser(const QString& text, const QSet<QString>& defines, const Scope& outer)
    : source_(text, defines), globals_(&outer), scope_(&globals_) {}

// ---------------------------------------------------------------- entry points

Program Parser::CompileProgram(const QString& text, const QSet<QString>& defines, const Scope& outer) {
  Parser p(text, defines, outer);
  // Loads the first token, since each parse function expects tok_ to be filled already.
  p.Next();
  return p.ParseProgram();
}

// Parses a lone heading, such as "function F(x: Integer): Integer;". The text must end after the
// optional semicolon: Tok::End is end of input, while Tok::End_ is the keyword.
RoutinePtr Parser::ParseHeading(const QString& text, const Scope& scope) {
  Parser p(text, {}, scope);
  p.Next();
  const bool isFunction = p.tok_.kind == Tok::Function;
  if (!isFunction && p.tok_.kind != Tok::Procedure) p.Unexpected(QStringLiteral("'procedure' or 'function'"));
  p.Next();
  const SourcePos pos = p.tok_.pos;
  const QString name = p.ExpectIdentifier();
  RoutinePtr routine = p.ParseHeadingRest(isFunction, name, pos);
  p.Accept(Tok::Semicolon);
  p.Expect(Tok::End);
  return routine;
}

void Parser::DeclareType(const QString& name, const QString& text, Scope& into) {
  // There is no source line for the name, so its errors report position 1,1.
  if (!Lexer::IsIdentifier(name))
    throw CompileError{{1, 1}, QStringLiteral("Invalid type name '%1'").arg(name)};
  // The throwaway parser declares every new name in its own globals_. That includes the type and,
  // for an enum, its members, so they can be checked against `into` before any of them is copied.
  Parser p(text, {}, into);
  p.Next();
  const TypePtr type = p.ParseType(name);
  p.Accept(Tok::Semicolon);
  p.Expect(Tok::End);
  p.Declare(Symbol{Symbol::Kind::Type, name, type}, {1, 1});
  // Nothing is added until every name is known to be free.
  for (const auto& [key, symbol] : p.globals_.Symbols())
    if (into.FindHere(key)) throw CompileError{{1, 1}, QStringLiteral("Duplicate identifier '%1'").arg(symbol.name)};
  for (const auto& [key, symbol] : p.globals_.Symbols()) into.Add(symbol);
}

// ---------------------------------------------------------------- tokens

void Parser::Next() { tok_ = source_.Next(); }

// Consumes the token only when it matches, so callers can test for optional syntax.
bool Parser::Accept(Tok kind) {
  if (tok_.kind != kind) return false;
  Next();
  return true;
}

void Parser::Expect(Tok kind) {
  if (tok_.kind != kind) Unexpected(Lexer::Describe(kind));
  Next();
}

QString Parser::ExpectIdentifier() {
  if (tok_.kind != Tok::Identifier) Unexpected(QStringLiteral("Identifier"));
  QString name = tok_.text;
  Next();
  return name;
}

// Always throws, and callers rely on that: TypeByName, for example, dereferences the symbol after
// a failed lookup would have called Fail.
void Parser::Fail(SourcePos pos, const QString& text) const { throw CompileError{pos, text}; }

void Parser::Unexpected(const QString& expected) const {
  // A token the lexer marked unsupported gets its own message instead of a generic one.
  if (tok_.kind == Tok::Unsupported)
    Fail(tok_.pos, QStringLiteral("'%1' is not supported by this script language").arg(tok_.text.toLower()));
  Fail(tok_.pos, QStringLiteral("%1 expected but %2 found").arg(expected, Shown(tok_)));
}

QString Parser::Shown(const Token& t) const {
  if (t.kind == Tok::Identifier) return QStringLiteral("identifier '%1'").arg(t.text);
  // Tokens from And onward in the Tok order are shown as their text, quoted in lower case. The
  // rest are described by kind.
  if (t.kind >= Tok::And && !t.text.isEmpty()) return QStringLiteral("'%1'").arg(t.text.toLower());
  return Lexer::Describe(t.kind);
}

// Context words such as forward and out are plain identifiers matched without case, so scripts can
// still use them as names.
bool Parser::IsWord(const Token& t, const char* word) {
  return t.kind == Tok::Identifier && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

void Parser::Declare(Symbol symbol, SourcePos pos) {
  const QString name = symbol.name;
  // Add fails when the name already exists in the current scope.
  if (!scope_->Add(std::move(symbol))) Fail(pos, QStringLiteral("Duplicate identifier '%1'").arg(name));
}

// ---------------------------------------------------------------- declarations

Program Parser::ParseProgram() {
  // The "program Name;" header is optional, and its name is not kept.
  if (Accept(Tok::Program)) {
    ExpectIdentifier();
    Expect(Tok::Semicolon);
  }
  ParseDeclarations(false);
  program_.main = ParseCompound();
  if (tok_.kind != Tok::Dot) Unexpected(QStringLiteral("'.'"));
  // Whatever follows "end." is not part of the program.
  for (const auto& [key, symbol] : globals_.Symbols()) {
    // Each non-native routine that a forward declared must have a body by the end of the program.
    if (symbol.kind == Symbol::Kind::Routine && !symbol.routine->native && !symbol.routine->defined)
      Fail(symbol.routine->declared,
           QStringLiteral("Unsatisfied forward declaration '%1'").arg(symbol.routine->name));
  }
  return std::move(program_);
}

// Sections may repeat and come in any order until 'begin'. Routines are only allowed at program
// level.
void Parser::ParseDeclarations(bool inRoutine) {
  for (;;) {
    switch (tok_.kind) {
      case Tok::Const: ParseConstSection(); break;
      case Tok::Type: ParseTypeSection(); break;
      case Tok::Var: ParseVarSection(); break;
      case Tok::Procedure:
      case Tok::Function:
        if (inRoutine) Fail(tok_.pos, QStringLiteral("Nested routines are not supported"));
        ParseRoutine(tok_.kind == Tok::Function);
        break;
      case Tok::Begin: return;
      default: Unexpected(QStringLiteral("'begin'"));
    }
  }
}

// The expression must fold to a Constant node. With `expected`, ParseExpressionAs converts it to
// that type first.
Value Parser::ParseConstValue(TypePtr* type, const TypePtr& expected) {
  const SourcePos pos = tok_.pos;
  ExprPtr e = expected ? ParseExpressionAs(expected) : ParseExpression();
  if (e->kind != ExprKind::Constant) Fail(pos, QStringLiteral("Constant expression expected"));
  if (type) *type = e->type;
  return std::move(e->value);
}

void Parser::ParseConstSection() {
  Next();
  do {
    const SourcePos pos = tok_.pos;
    const QString name = ExpectIdentifier();
    TypePtr declared;
    // With "const X: Double = 1;" the constant takes the declared type; otherwise it takes the
    // expression's type.
    if (Accept(Tok::Colon)) declared = ParseType({});
    Expect(Tok::Equal);
    TypePtr type;
    Value value = ParseConstValue(&type, declared);
    Expect(Tok::Semicolon);
    Declare(Symbol{Symbol::Kind::Constant, name, declared ? declared : type, std::move(value)}, pos);
  } while (tok_.kind == Tok::Identifier);
}

void Parser::ParseTypeSection() {
  Next();
  do {
    const SourcePos pos = tok_.pos;
    const QString name = ExpectIdentifier();
    Expect(Tok::Equal);
    TypePtr type = ParseType(name);
    Expect(Tok::Semicolon);
    Declare(Symbol{Symbol::Kind::Type, name, std::move(type)}, pos);
  } while (tok_.kind == Tok::Identifier);
}

void Parser::ParseVarSection() {
  Next();
  do {
    std::vector<std::pair<QString, SourcePos>> names;
    do {
      const SourcePos pos = tok_.pos;
      names.emplace_back(ExpectIdentifier(), pos);
    } while (Accept(Tok::Comma));
    Expect(Tok::Colon);
    const TypePtr type = ParseType({});
    Value initial = type->initial;
    // One initial value is shared by every name in the list, so "var a, b: Integer = 5;" gives
    // both 5.
    if (Accept(Tok::Equal)) initial = ParseConstValue(nullptr, type);
    Expect(Tok::Semicolon);
    for (const auto& [name, pos] : names) {
      Symbol s{Symbol::Kind::Variable, name, type};
      if (current_.routine) {
        s.global = false;
        // Local slots follow the parameters and Result. In a function with 2 parameters, Result
        // takes slot 2 and the first local variable takes slot 3.
        s.slot = static_cast<qint64>(current_.routine->params.size() + current_.routine->locals.size());
        current_.routine->locals.push_back(initial);
      } else {
        s.slot = static_cast<qint64>(program_.globals.size());
        program_.globals.push_back(initial);
      }
      Declare(std::move(s), pos);
    }
  } while (tok_.kind == Tok::Identifier);
}

void Parser::ParseRoutine(bool isFunction) {
  Next();
  const SourcePos pos = tok_.pos;
  const QString name = ExpectIdentifier();
  // Recorded before the heading is parsed: a body for "procedure P;" without parentheses skips the
  // comparison with its forward declaration.
  const bool hasSignature = tok_.kind == Tok::LParen || tok_.kind == Tok::Colon;
  RoutinePtr heading = ParseHeadingRest(isFunction, name, pos);
  Expect(Tok::Semicolon);

  RoutinePtr routine = heading;
  // An existing name is accepted only as the body of a pending forward of the same kind. A second
  // 'forward' for the name fails as a duplicate.
  if (const Symbol* earlier = globals_.FindHere(name)) {
    const bool forward = earlier->kind == Symbol::Kind::Routine && !earlier->routine->native &&
                         !earlier->routine->defined && (earlier->routine->result != nullptr) == isFunction;
    if (!forward || IsWord(tok_, "forward")) Fail(pos, QStringLiteral("Duplicate identifier '%1'").arg(name));
    routine = earlier->routine;
    if (hasSignature) {
      // Compares count, types and modes but not names. The earlier Routine is kept, so the body
      // sees the forward's parameter names.
      bool same = routine->params.size() == heading->params.size() &&
                  SameType(routine->result, heading->result);
      for (size_t i = 0; same && i < heading->params.size(); ++i)
        same = SameType(routine->params[i].type, heading->params[i].type) &&
               routine->params[i].mode == heading->params[i].mode;
      if (!same) Fail(pos, QStringLiteral("Declaration of '%1' differs from previous declaration").arg(name));
    }
  } else {
    Declare(Symbol{Symbol::Kind::Routine, name, {}, {}, true, 0, false, routine}, pos);
    // A routine enters program_.routines once, at its first declaration.
    program_.routines.push_back(routine);
  }
  if (IsWord(tok_, "forward")) {
    Next();
    Expect(Tok::Semicolon);
    return;
  }

  // The body gets a fresh scope over globals_; scope_, locals_ and current_ are restored after the
  // body.
  locals_ = std::make_unique<Scope>(&globals_);
  scope_ = locals_.get();
  current_ = RoutineContext{routine};
  routine->locals.clear();
  for (size_t i = 0; i < routine->params.size(); ++i) {
    const Param& p = routine->params[i];
    Symbol s{Symbol::Kind::Variable, p.name, p.type};
    s.global = false;
    s.slot = static_cast<qint64>(i);
    // Const parameters are marked readOnly, which ParseFor, for example, rejects as a loop
    // variable.
    s.readOnly = p.mode == ParamMode::Const;
    Declare(std::move(s), pos);
  }
  if (routine->result) {
    // Result's slot comes right after the parameters.
    current_.resultSlot = static_cast<int>(routine->params.size());
    routine->locals.push_back(routine->result->initial);
    Symbol s{Symbol::Kind::Variable, QStringLiteral("Result"), routine->result};
    s.global = false;
    s.slot = current_.resultSlot;
    Declare(std::move(s), pos);
  }
  ParseDeclarations(true);
  // The loop depth is saved and set to zero, so a Break only counts loops inside this body.
  const int outerLoops = loops_;
  loops_ = 0;
  routine->body = ParseCompound();
  loops_ = outerLoops;
  Expect(Tok::Semicolon);
  routine->defined = true;
  scope_ = &globals_;
  locals_.reset();
  current_ = {};
}

RoutinePtr Parser::ParseHeadingRest(bool isFunction, const QString& name, SourcePos pos) {
  auto routine = std::make_shared<Routine>();
  routine->name = name;
  routine->declared = pos;
  if (Accept(Tok::LParen)) routine->params = ParseParams();
  if (isFunction) {
    Expect(Tok::Colon);
    const SourcePos typePos = tok_.pos;
    // The result type must be a type name, not an inline type.
    routine->result = TypeByName(ExpectIdentifier(), typePos);
  }
  return routine;
}

std::vector<Param> Parser::ParseParams() {
  std::vector<Param> params;
  // "()" gives an empty list.
  if (Accept(Tok::RParen)) return params;
  do {
    ParamMode mode = ParamMode::Value;
    std::vector<std::pair<QString, SourcePos>> names;
    if (Accept(Tok::Const)) {
      mode = ParamMode::Const;
    } else if (Accept(Tok::Var)) {
      mode = ParamMode::Var;
    } else if (IsWord(tok_, "out")) {
      // "out x: T" is an out parameter, "out: T" a parameter named out.
      const Token out = tok_;
      Next();
      // In the other case, "out" itself becomes the first parameter name.
      if (tok_.kind == Tok::Identifier) mode = ParamMode::Out;
      else names.emplace_back(out.text, out.pos);
    }
    // After "out" was taken as a name, a comma continues the list, as in "out, y: T"; a colon goes
    // straight to the type.
    if (names.empty() || Accept(Tok::Comma)) {
      do {
        const SourcePos pos = tok_.pos;
        names.emplace_back(ExpectIdentifier(), pos);
      } while (Accept(Tok::Comma));
    }
    Expect(Tok::Colon);
    const TypePtr type = ParseParamType();
    for (const auto& [name, pos] : names) {
      // Duplicates are checked without case, only within this heading.
      for (const Param& p : params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
          Fail(pos, QStringLiteral("Duplicate identifier '%1'").arg(name));
      // Every name of a group shares the same type and mode.
      params.push_back(Param{name, type, mode});
    }
  } while (Accept(Tok::Semicolon));
  Expect(Tok::RParen);
  return params;
}

TypePtr Parser::ParseParamType() {
  if (Accept(Tok::Array)) {
    Expect(Tok::Of);
    // "array of const" and "array of T" are open array parameters; anything else must be a type
    // name.
    if (Accept(Tok::Const)) return types::ArrayOfAnyConst();
    const SourcePos pos = tok_.pos;
    return types::MakeDynArray(TypeByName(ExpectIdentifier(), pos));
  }
  const SourcePos pos = tok_.pos;
  return TypeByName(ExpectIdentifier(), pos);
}

TypePtr Parser::TypeByName(const QString& name, SourcePos pos) const {
  const Symbol* s = scope_->Find(name);
  if (!s) Fail(pos, QStringLiteral("Unknown type '%1'").arg(name));
  if (s->kind != Symbol::Kind::Type) Fail(pos, QStringLiteral("'%1' is not a type").arg(name));
  return s->type;
}

// `name` names any new type built here; anonymous types pass an empty name.
TypePtr Parser::ParseType(const QString& name) {
  Nest nest(*this, tok_.pos);
  switch (tok_.kind) {
    case Tok::LParen: return ParseEnum(name);
    case Tok::Set: {
      const SourcePos pos = tok_.pos;
      Next();
      Expect(Tok::Of);
      TypePtr element = ParseType({});
      qint64 low = 0;
      qint64 high = 0;
      // SetRange must give the element type's bounds, and the high bound may be at most 255.
      if (!SetRange(*element, &low, &high) || high > 255)
        Fail(pos, QStringLiteral("Sets may only have at most 256 elements"));
      return types::MakeSet(name, std::move(element));
    }
    case Tok::Packed:
      // 'packed' is accepted and has no effect on the type.
      Next();
      if (tok_.kind != Tok::Record && tok_.kind != Tok::Array) Unexpected(QStringLiteral("'record' or 'array'"));
      return ParseType(name);
    case Tok::Record: return ParseRecord(name);
    case Tok::Array: return ParseArray(name);
    case Tok::Identifier:
      if (const Symbol* s = scope_->Find(tok_.text); s && s->kind == Symbol::Kind::Type) {
        Next();
        // A type name returns the same TypePtr, so "type T = Integer;" makes an alias.
        return s->type;
      }
      if (!scope_->Find(tok_.text)) Fail(tok_.pos, QStringLiteral("Unknown type '%1'").arg(tok_.text));
      // A known name that is not a type starts a subrange, such as "Lo..Hi" over constants.
      return ParseSubrange(name);
    // Anything else, such as "1..10" or "'a'..'z'", is parsed as a subrange.
    default: return ParseSubrange(name);
  }
}

TypePtr Parser::ParseEnum(const QString& name) {
  Expect(Tok::LParen);
  std::vector<std::pair<QString, SourcePos>> names;
  do {
    const SourcePos pos = tok_.pos;
    names.emplace_back(ExpectIdentifier(), pos);
  } while (Accept(Tok::Comma));
  Expect(Tok::RParen);
  QStringList plain;
  for (const auto& n : names) plain.push_back(n.first);
  // An anonymous enum is named after its members, such as "(Red, Green)".
  TypePtr type = types::MakeEnum(name.isEmpty() ? QStringLiteral("(%1)").arg(plain.join(QStringLiteral(", "))) : name,
                                 std::vector<QString>(plain.begin(), plain.end()));
  for (size_t i = 0; i < names.size(); ++i)
    Declare(Symbol{Symbol::Kind::Constant, names[i].first, type, Value(static_cast<qint64>(i))}, names[i].second);
  return type;
}

TypePtr Parser::ParseRecord(const QString& name) {
  const SourcePos pos = tok_.pos;
  Expect(Tok::Record);
  std::vector<Field> fields;
  // The total starts at 1 and adds each field's valueCount; the record fails as soon as the total
  // passes kMaxStaticValues.
  qint64 count = 1;
  while (tok_.kind != Tok::End_) {
    std::vector<std::pair<QString, SourcePos>> names;
    do {
      const SourcePos at = tok_.pos;
      names.emplace_back(ExpectIdentifier(), at);
    } while (Accept(Tok::Comma));
    Expect(Tok::Colon);
    const TypePtr type = ParseType({});
    for (const auto& [fieldName, at] : names) {
      for (const Field& f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
          Fail(at, QStringLiteral("Duplicate identifier '%1'").arg(fieldName));
      fields.push_back(Field{fieldName, type});
      count += type->valueCount;
      if (count > kMaxStaticValues) Fail(pos, QStringLiteral("Record too large"));
    }
    // The last field may omit its semicolon before 'end'.
    if (!Accept(Tok::Semicolon)) break;
  }
  Expect(Tok::End_);
  return types::MakeRecord(name, std::move(fields));
}

TypePtr Parser::ParseArray(const QString& name) {
  const SourcePos pos = tok_.pos;
  Expect(Tok::Array);
  if (!Accept(Tok::LBracket)) {
    Expect(Tok::Of);
    if (Accept(Tok::Const)) return types::ArrayOfAnyConst();
    return types::MakeDynArray(ParseType({}));
  }
  std::vector<std::pair<qint64, qint64>> bounds;
  do {
    TypePtr lowType;
    TypePtr highType;
    const qint64 low = ParseConstValue(&lowType, nullptr).ToInteger();
    Expect(Tok::DotDot);
    const qint64 high = ParseConstValue(&highType, nullptr).ToInteger();
    if (lowType->kind != TypeKind::Integer || highType->kind != TypeKind::Integer)
      Fail(pos, QStringLiteral("Integer array bounds expected"));
    // Equal bounds are allowed and give one element.
    if (high < low) Fail(pos, QStringLiteral("Low bound exceeds high bound"));
    bounds.emplace_back(low, high);
  } while (Accept(Tok::Comma));
  Expect(Tok::RBracket);
  Expect(Tok::Of);
  TypePtr type = ParseType({});
  // Builds from the last bound inward, so array[1..2, 1..3] of T becomes array[1..2] of
  // array[1..3] of T. Only the outermost array gets the name.
  for (size_t i = bounds.size(); i-- > 0;) {
    const auto [low, high] = bounds[i];
    // The span is computed unsigned, so high - low cannot overflow. The size test divides rather
    // than multiplies: elements of valueCount 4 over 0..9 pass when 4 <= kMaxStaticValues / 10.
    const quint64 span = static_cast<quint64>(high) - static_cast<quint64>(low);
    if (span >= static_cast<quint64>(kMaxStaticValues) ||
        type->valueCount > kMaxStaticValues / static_cast<qint64>(span + 1))
      Fail(pos, QStringLiteral("Array too large: use a dynamic array"));
    type = types::MakeArray(i == 0 ? name : QString(), std::move(type), low, high);
  }
  return type;
}

TypePtr Parser::ParseSubrange(const QString& name) {
  const SourcePos pos = tok_.pos;
  TypePtr lowType;
  TypePtr highType;
  const Value low = ParseConstValue(&lowType, nullptr);
  Expect(Tok::DotDot);
  // The high bound is converted to the low bound's type, so both bounds of 'a'..'z' are Char.
  const Value high = ParseConstValue(&highType, lowType);
  if (!IsOrdinal(*lowType)) Fail(pos, QStringLiteral("Ordinal type required"));
  if (high.ToInteger() < low.ToInteger()) Fail(pos, QStringLiteral("Low bound exceeds high bound"));
  // A subrange keeps the representation of its base type; values outside it
  // are not checked, as compiled code without range checks does.
  if (lowType->kind == TypeKind::Integer)
    return types::MakeIntegerType(name.isEmpty() ? QStringLiteral("%1..%2").arg(low.ToInteger()).arg(high.ToInteger())
                                                 : name,
                                  64, true);
  return lowType;
}

// ---------------------------------------------------------------- statements

StmtPtr Parser::ParseStatement() {
  // Each statement takes a nesting level.
  Nest nest(*this, tok_.pos);
  const SourcePos pos = tok_.pos;
  switch (tok_.kind) {
    case Tok::Begin: return ParseCompound();
    case Tok::If: return ParseIf();
    case Tok::While: return ParseWhile();
    case Tok::Repeat: return ParseRepeat();
    case Tok::For: return ParseFor();
    case Tok::Case: return ParseCase();
    case Tok::Exit: return ParseExit();
    case Tok::Identifier: return ParseIdentifierStatement();
    case Tok::Break:
    case Tok::Continue: {
      if (loops_ == 0) Fail(pos, QStringLiteral("BREAK or CONTINUE outside of loop"));
      auto s = std::make_unique<Stmt>();
      s->kind = tok_.kind == Tok::Break ? StmtKind::Break : StmtKind::Continue;
      s->pos = pos;
      Next();
      return s;
    }
    case Tok::Semicolon:
    case Tok::End:
    case Tok::End_:
    case Tok::Else:
    // These tokens leave an empty statement without consuming anything, which allows "begin end"
    // and ";;".
    case Tok::Until: {
      auto s = std::make_unique<Stmt>();
      s->pos = pos;
      return s;
    }
    default: Unexpected(QStringLiteral("Statement"));
  }
}

StmtPtr Parser::ParseCompound() {
  auto s = std::make_unique<Stmt>();
  s->kind = StmtKind::Block;
  s->pos = tok_.pos;
  Expect(Tok::Begin);
  ParseStatementList(&s->body, Tok::End_);
  Expect(Tok::End_);
  return s;
}

// The list stops at the terminator without consuming it. "begin x := 1 y := 2 end" fails with "';'
// expected".
void Parser::ParseStatementList(std::vector<StmtPtr>* into, Tok terminator) {
  for (;;) {
    StmtPtr s = ParseStatement();
    const bool empty = s->kind == StmtKind::Empty;
    if (!empty) into->push_back(std::move(s));
    if (Accept(Tok::Semicolon)) continue;
    if (tok_.kind == terminator) return;
    Unexpected(empty ? Lexer::Describe(terminator) : QStringLiteral("';'"));
  }
}

StmtPtr Parser::ParseIdentifierStatement() {
  auto s = std::make_unique<Stmt>();
  s->pos = tok_.pos;
  ExprPtr target = ParseIdentifier(true);
  if (tok_.kind == Tok::Assign) {
    const SourcePos at = tok_.pos;
    Next();
    if (!target->assignable) Fail(at, QStringLiteral("Left side cannot be assigned to"));
    s->kind = StmtKind::Assign;
    // The right side is converted to the target's type.
    s->expr = ParseExpressionAs(target->type);
    s->target = std::move(target);
    return s;
  }
  // Without ':=', only a routine or intrinsic call may stand alone, so "x;" fails with "':='
  // expected".
  if (target->kind != ExprKind::Call && target->kind != ExprKind::Intrinsic) Unexpected(QStringLiteral("':='"));
  s->kind = StmtKind::Call;
  s->expr = std::move(target);
  return s;
}

StmtPtr Parser::ParseIf() {
  auto s = std::make_unique<Stmt>();
  s->kind = StmtKind::If;
  s->pos = tok_.pos;
  Next();
  s->expr = ParseExpressionAs(types::Boolean());
  Expect(Tok::Then);
  s->body.push_back(ParseStatement());
  // The body always has two entries, and the second is null when there is no else.
  s->body.push_back(Accept(Tok::Else) ? ParseStatement() : nullptr);
  return s;
}

StmtPtr Parser::ParseLoopBody() {
  // While loops_ is above zero, Break and Continue are accepted; Repeat raises it around its
  // statement list in the same way.
  ++loops_;
  StmtPtr body = ParseStatement();
  --loops_;
  return body;
}

StmtPtr Parser::ParseWhile() {
  auto s = std::make_unique<Stmt>();
  s->kind = StmtKind::While;
  s->pos = tok_.pos;
  Next();
  s->expr = ParseExpressionAs(types::Boolean());
  Expect(Tok::Do);
  s->body.push_back(ParseLoopBody());
  return s;
}

StmtPtr Parser::ParseRepeat() {
  auto s = std::make_unique<Stmt>();
  s->kind = StmtKind::Repeat;
  s->pos = tok_.pos;
  Next();
  ++loops_;
  ParseStatementList(&s->body, Tok::Until);
  --loops_;
  Expect(Tok::Until);
  s->expr = ParseExpressionAs(types::Boolean());
  return s;
}

StmtPtr Parser::ParseFor() {
  auto s = std::make_unique<Stmt>();
  s->kind = StmtKind::For;
  s->pos = tok_.pos;
  Next();
  const SourcePos pos = tok_.pos;
  const QString name = ExpectIdentifier();
  const Symbol* v = scope_->Find(name);
  if (!v) Fail(pos, QStringLiteral("Unknown identifier '%1'").arg(name));
  // The variable must be a writable ordinal variable, not a constant or a const parameter.
  if (v->kind != Symbol::Kind::Variable || v->readOnly || !IsOrdinal(*v->type))
    Fail(pos, QStringLiteral("For loop control variable must be an ordinal variable"));
  // Writes go straight to the variable's global or local slot.
  s->target = Node(v->global ? ExprKind::Global : ExprKind::Local, v->type, pos);
  s->target->index = v->slot;
  const TypePtr type = v->type;
  Expect(Tok::Assign);
  // The start and the limit are both converted to the variable's type.
  s->expr = ParseExpressionAs(type);
  if (Accept(Tok::Downto)) s->downto = true;
  else Expect(Tok::To);
  s->limit = ParseExpressionAs(type);
  Expect(Tok::Do);
  s->body.push_back(ParseLoopBody());
  return s;
}

StmtPtr Parser::ParseCase() {
  auto s = std::make_unique<Stmt>();
  s->kind = StmtKind::Case;
  s->pos = tok_.pos;
  Next();
  const SourcePos pos = tok_.pos;
  s->expr = ParseExpression();
  const TypePtr type = s->expr->type;
  RequireValue(*s->expr, pos);
  if (!IsOrdinal(*type) && type->kind != TypeKind::String)
    Fail(pos, QStringLiteral("Ordinal type or string required"));
  // A string selector is marked so that the labels are matched as text.
  s->textCase = type->kind == TypeKind::String;
  Expect(Tok::Of);
  while (tok_.kind != Tok::Else && tok_.kind != Tok::End_) {
    CaseArm arm;
    do {
      Value low = ParseConstValue(nullptr, type);
      // Labels are constants of the selector's type: "1..5" is stored as (1, 5), and a single 3 as
      // (3, 3).
      Value high = Accept(Tok::DotDot) ? ParseConstValue(nullptr, type) : low;
      arm.labels.emplace_back(std::move(low), std::move(high));
    } while (Accept(Tok::Comma));
    Expect(Tok::Colon);
    arm.body = ParseStatement();
    s->arms.push_back(std::move(arm));
    // The last arm may omit its semicolon before 'else' or 'end'.
    if (!Accept(Tok::Semicolon)) break;
  }
  // The else part is a whole statement list up to 'end'.
  if (Accept(Tok::Else)) ParseStatementList(&s->body, Tok::End_);
  Expect(Tok::End_);
  return s;
}

StmtPtr Parser::ParseExit() {
  auto exit = std::make_unique<Stmt>();
  exit->kind = StmtKind::Exit;
  exit->pos = tok_.pos;
  Next();
  // Plain Exit needs no routine; Exit with a value fails in the main program.
  if (!Accept(Tok::LParen)) return exit;
  if (!current_.routine || !current_.routine->result)
    Fail(exit->pos, QStringLiteral("Exit with a value is only allowed in a function"));
  auto assign = std::make_unique<Stmt>();
  assign->kind = StmtKind::Assign;
  assign->pos = exit->pos;
  assign->target = Node(ExprKind::Local, current_.routine->result, exit->pos);
  assign->target->index = current_.resultSlot;
  assign->expr = ParseExpressionAs(current_.routine->result);
  Expect(Tok::RParen);
  // "Exit(5)" in a function becomes a block of "Result := 5" followed by a plain Exit.
  auto block = std::make_unique<Stmt>();
  block->kind = StmtKind::Block;
  block->pos = exit->pos;
  block->body.push_back(std::move(assign));
  block->body.push_back(std::move(exit));
  return block;
}

}  // namespace tavrin::script
