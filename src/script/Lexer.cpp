/*
 * Turns script text into tokens one at a time. Next skips whitespace and comments, then picks
 * Number, Text, Word or Symbol by the first character left. Each of these reads from the shared
 * index i_ and returns a Token stamped with where it began. Every move through the text goes
 * through Advance, which keeps line_ and column_ in step with i_, so error positions stay right.
 * Faults throw CompileError through Fail, and the static helpers IsIdentifier and Describe share
 * the reserved-word table without needing a Lexer.
 */
#include "script/Lexer.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tavrin::script {

namespace {

// Keys are lower case and every lookup lower-cases the word first, so reserved words match in any
// letter case; the table is built once, on first use.
const QHash<QString, Tok>& Words() {
  static const QHash<QString, Tok> words = {
      {"and", Tok::And},         {"array", Tok::Array},     {"begin", Tok::Begin},
      {"break", Tok::Break},     {"case", Tok::Case},       {"const", Tok::Const},
      {"continue", Tok::Continue}, {"div", Tok::Div},       {"do", Tok::Do},
      {"downto", Tok::Downto},   {"else", Tok::Else},       {"end", Tok::End_},
      {"exit", Tok::Exit},       {"for", Tok::For},
      {"function", Tok::Function}, {"if", Tok::If},         {"in", Tok::In},
      {"mod", Tok::Mod},         {"not", Tok::Not},         {"of", Tok::Of},
      {"or", Tok::Or},           {"packed", Tok::Packed},
      {"procedure", Tok::Procedure}, {"program", Tok::Program}, {"record", Tok::Record},
      {"repeat", Tok::Repeat},   {"set", Tok::Set},         {"shl", Tok::Shl},
      {"shr", Tok::Shr},         {"then", Tok::Then},       {"to", Tok::To},
      {"type", Tok::Type},       {"until", Tok::Until},     {"var", Tok::Var},
      {"while", Tok::While},     {"xor", Tok::Xor},
      // Reserved in the wider language; scripts that use them get a clear message.
      {"uses", Tok::Unsupported}, {"with", Tok::Unsupported}, {"try", Tok::Unsupported},
      {"except", Tok::Unsupported}, {"finally", Tok::Unsupported}, {"raise", Tok::Unsupported},
      {"goto", Tok::Unsupported}, {"label", Tok::Unsupported}, {"class", Tok::Unsupported},
      {"object", Tok::Unsupported}, {"unit", Tok::Unsupported}, {"interface", Tok::Unsupported},
      {"implementation", Tok::Unsupported}, {"inherited", Tok::Unsupported},
      {"asm", Tok::Unsupported},
  };
  return words;
}

// Only ASCII letters and the underscore start a name; any other letter falls through to Symbol and
// is reported as an invalid character.
bool IsIdentStart(QChar c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsIdentPart(QChar c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(QChar c) { return c >= '0' && c <= '9'; }
// Returns -1 for anything that is not a hex digit, including the null QChar that At gives past the
// end, so the digit loops stop at the end of the text.
int HexDigit(QChar c) {
  if (c >= '0' && c <= '9') return c.unicode() - '0';
  if (c >= 'a' && c <= 'f') return c.unicode() - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c.unicode() - 'A' + 10;
  return -1;
}

}  // namespace

Lexer::Lexer(const QString& text) : text_(text) {}

void Lexer::Fail(SourcePos pos, const QString& text) const { throw CompileError{pos, text}; }

// Stops early at the end of the text, so callers may ask for more characters than remain; columns
// count UTF-16 code units.
void Lexer::Advance(qsizetype n) {
  for (; n > 0 && i_ < text_.size(); --n) {
    const QChar c = text_[i_++];
    // CR LF, LF and a lone CR each end one line.
    if (c == '\n' || (c == '\r' && At(i_) != '\n')) {
      ++line_;
      column_ = 1;
    } else if (c != '\r') {
      ++column_;
    }
  }
}

// Each branch records start before moving, so an unterminated comment is reported where it opened;
// brace comments do not nest, and the first '}' closes them.
bool Lexer::SkipComment() {
  const SourcePos start{line_, column_};
  // A line comment stops before the line break, leaving it to the whitespace loop in Next.
  if (At(i_) == '/' && At(i_ + 1) == '/') {
    while (i_ < text_.size() && At(i_) != '\n' && At(i_) != '\r') Advance();
    return true;
  }
  // A '{' followed by '$' is a directive and not a comment, so it is left for Next.
  if (At(i_) == '{' && At(i_ + 1) != '$') {
    const qsizetype close = text_.indexOf('}', i_);
    if (close < 0) Fail(start, QStringLiteral("Unterminated comment"));
    Advance(close + 1 - i_);
    return true;
  }
  if (At(i_) == '(' && At(i_ + 1) == '*') {
    // The search starts past the opening "(*", so "(*)" is not closed by its own star.
    const qsizetype close = text_.indexOf(QStringLiteral("*)"), i_ + 2);
    if (close < 0) Fail(start, QStringLiteral("Unterminated comment"));
    Advance(close + 2 - i_);
    return true;
  }
  return false;
}

// While skipping, comments are still skipped whole and directives are still returned, so a "{$"
// inside a comment in an inactive branch stays inert.
Token Lexer::Next(bool skipping) {
  for (;;) {
    while (i_ < text_.size() && text_[i_].isSpace()) Advance();
    if (SkipComment()) continue;
    if (i_ >= text_.size()) return Token{Tok::End, {line_, column_}};
    if (At(i_) == '{') return Directive();  // SkipComment leaves only "{$" here
    if (!skipping) break;
    // Inactive text is not read as tokens: a stray quote there is harmless.
    Advance();
  }
  const QChar c = At(i_);
  if (IsDigit(c) || c == '$') return Number();
  if (c == '\'' || c == '#') return Text();
  if (IsIdentStart(c)) return Word();
  return Symbol();
}

// Called with i_ at "{$". For "{$IFDEF  Debug extra}", text is "IFDEF" and str is "Debug": the
// name is the leading run of identifier characters, upper-cased, and the argument is the first
// word after it, split at a space.
Token Lexer::Directive() {
  Token t{Tok::Directive, {line_, column_}};
  const qsizetype close = text_.indexOf('}', i_);
  if (close < 0) Fail(t.pos, QStringLiteral("Unterminated comment"));
  const QString body = text_.mid(i_ + 2, close - i_ - 2).trimmed();
  Advance(close + 1 - i_);
  qsizetype nameEnd = 0;
  while (nameEnd < body.size() && IsIdentPart(body[nameEnd])) ++nameEnd;
  t.text = body.left(nameEnd).toUpper();
  t.str = body.mid(nameEnd).trimmed().section(QChar(' '), 0, 0);
  return t;
}

Token Lexer::Number() {
  Token t{Tok::Integer, {line_, column_}};
  const qsizetype start = i_;
  if (At(i_) == '$') {
    Advance();
    if (HexDigit(At(i_)) < 0) Fail(t.pos, QStringLiteral("Hexadecimal digit expected"));
    // If any of the top four bits is already set, one more shift would lose digits; leading zeros
    // never trip this because v stays 0.
    quint64 v = 0;
    for (int d; (d = HexDigit(At(i_))) >= 0; Advance()) {
      // Sixteen hex digits fill 64 bits; $FFFFFFFFFFFFFFFF reads as -1 as in Delphi.
      if (v >> 60) Fail(t.pos, QStringLiteral("Integer constant too large"));
      v = v << 4 | static_cast<quint64>(d);
    }
    t.integer = static_cast<qint64>(v);
    // The text keeps the '$' as written, while kind stays Integer.
    t.text = text_.mid(start, i_ - start);
    return t;
  }
  while (IsDigit(At(i_))) Advance();
  bool real = false;
  // A point counts only when a digit follows, so "1..5" reads as 1, '..', 5.
  if (At(i_) == '.' && IsDigit(At(i_ + 1))) {
    real = true;
    Advance();
    while (IsDigit(At(i_))) Advance();
  }
  // An exponent needs a digit after the 'e' or after its sign; otherwise the 'e' is left for the
  // next token, so "2e" reads as 2 followed by a name.
  if ((At(i_) == 'e' || At(i_) == 'E') &&
      (IsDigit(At(i_ + 1)) || ((At(i_ + 1) == '+' || At(i_ + 1) == '-') && IsDigit(At(i_ + 2))))) {
    real = true;
    // Skips the 'e' and either its sign or its first digit; the loop takes the remaining digits.
    Advance(2);
    while (IsDigit(At(i_))) Advance();
  }
  t.text = text_.mid(start, i_ - start);
  bool ok = false;
  if (real) {
    t.kind = Tok::Real;
    t.real = t.text.toDouble(&ok);
    if (!ok || !std::isfinite(t.real)) Fail(t.pos, QStringLiteral("Invalid real constant '%1'").arg(t.text));
  } else {
    // A decimal integer above the largest qint64 fails here; a minus sign is a separate token and
    // is never part of this text.
    t.integer = t.text.toLongLong(&ok);
    if (!ok) Fail(t.pos, QStringLiteral("Integer constant too large"));
  }
  return t;
}

// Joins quoted pieces and #codes that follow each other with no space, so 'ab'#13#10'cd' gives six
// characters. Inside quotes a doubled quote stands for one quote, and a line break or the end of
// the text is an error.
Token Lexer::Text() {
  Token t{Tok::String, {line_, column_}};
  bool quoted = false;
  int pieces = 0;
  for (;; ++pieces) {
    if (At(i_) == '\'') {
      quoted = true;
      const SourcePos open{line_, column_};
      Advance();
      for (;;) {
        const QChar c = At(i_);
        if (i_ >= text_.size() || c == '\n' || c == '\r') Fail(open, QStringLiteral("Unterminated string"));
        Advance();
        // A quote ends the piece unless a second quote follows; in that case the pair is consumed
        // and one quote is appended.
        if (c == '\'') {
          if (At(i_) != '\'') break;
          Advance();
        }
        t.str.append(c);
      }
    } else if (At(i_) == '#') {
      const SourcePos hash{line_, column_};
      Advance();
      // The running code is capped at 0x110000, so long digit runs cannot overflow; anything above
      // 0xFFFF is rejected below, so each code gives one UTF-16 unit.
      qint64 code = 0;
      bool any = false;
      if (At(i_) == '$') {
        Advance();
        for (int d; (d = HexDigit(At(i_))) >= 0; Advance(), any = true) code = std::min<qint64>(code * 16 + d, 0x110000);
      } else {
        for (; IsDigit(At(i_)); Advance(), any = true) code = std::min<qint64>(code * 10 + (At(i_).unicode() - '0'), 0x110000);
      }
      if (!any) Fail(hash, QStringLiteral("Character code expected after '#'"));
      if (code > 0xFFFF) Fail(hash, QStringLiteral("Character code out of range"));
      t.str.append(QChar(static_cast<char16_t>(code)));
    } else {
      break;
    }
  }
  // Only a single #nn with no quoted part is a CharCode; #65#66 or 'a' stays a String.
  if (!quoted && pieces == 1) t.kind = Tok::CharCode;
  return t;
}

// The text keeps the spelling as written, and only the kind lookup ignores case; words the table
// marks Unsupported come out with that kind.
Token Lexer::Word() {
  Token t{Tok::Identifier, {line_, column_}};
  const qsizetype start = i_;
  while (IsIdentPart(At(i_))) Advance();
  t.text = text_.mid(start, i_ - start);
  t.kind = Words().value(t.text.toLower(), Tok::Identifier);
  return t;
}

// Two-character symbols are tried before one-character ones, so "<=" is one token and not '<'
// followed by '='.
Token Lexer::Symbol() {
  Token t{Tok::End, {line_, column_}};
  const QChar c = At(i_);
  const QChar n = At(i_ + 1);
  auto two = [&](Tok kind) {
    Advance(2);
    t.kind = kind;
    return t;
  };
  auto one = [&](Tok kind) {
    Advance(1);
    t.kind = kind;
    return t;
  };
  switch (c.unicode()) {
    case '+': return one(Tok::Plus);
    case '-': return one(Tok::Minus);
    case '*': return one(Tok::Star);
    case '/': return one(Tok::Slash);
    case '=': return one(Tok::Equal);
    case '<': return n == '>' ? two(Tok::NotEqual) : n == '=' ? two(Tok::LessEqual) : one(Tok::Less);
    case '>': return n == '=' ? two(Tok::GreaterEqual) : one(Tok::Greater);
    case '(': return one(Tok::LParen);
    case ')': return one(Tok::RParen);
    case '[': return one(Tok::LBracket);
    case ']': return one(Tok::RBracket);
    case ',': return one(Tok::Comma);
    case ';': return one(Tok::Semicolon);
    case ':': return n == '=' ? two(Tok::Assign) : one(Tok::Colon);
    case '.': return n == '.' ? two(Tok::DotDot) : one(Tok::Dot);
    default: break;
  }
  // Unprintable characters are shown by their code, such as #9 for a tab.
  const QString shown = c.isPrint() ? QString(c) : QStringLiteral("#%1").arg(c.unicode());
  Fail(t.pos, QStringLiteral("Invalid character '%1'").arg(shown));
}

// True only if the whole text is made of name characters and, in any letter case, is not in the
// word table, so unsupported words are refused too.
bool Lexer::IsIdentifier(const QString& text) {
  if (text.isEmpty() || !IsIdentStart(text[0])) return false;
  if (!std::all_of(text.begin(), text.end(), IsIdentPart)) return false;
  return !Words().contains(text.toLower());
}

QString Lexer::Describe(Tok kind) {
  switch (kind) {
    case Tok::End: return QStringLiteral("end of file");
    case Tok::Identifier: return QStringLiteral("identifier");
    case Tok::Integer:
    case Tok::Real: return QStringLiteral("number");
    case Tok::String:
    case Tok::CharCode: return QStringLiteral("string constant");
    case Tok::Directive: return QStringLiteral("directive");
    case Tok::Plus: return QStringLiteral("'+'");
    case Tok::Minus: return QStringLiteral("'-'");
    case Tok::Star: return QStringLiteral("'*'");
    case Tok::Slash: return QStringLiteral("'/'");
    case Tok::Equal: return QStringLiteral("'='");
    case Tok::NotEqual: return QStringLiteral("'<>'");
    case Tok::Less: return QStringLiteral("'<'");
    case Tok::LessEqual: return QStringLiteral("'<='");
    case Tok::Greater: return QStringLiteral("'>'");
    case Tok::GreaterEqual: return QStringLiteral("'>='");
    case Tok::LParen: return QStringLiteral("'('");
    case Tok::RParen: return QStringLiteral("')'");
    case Tok::LBracket: return QStringLiteral("'['");
    case Tok::RBracket: return QStringLiteral("']'");
    case Tok::Comma: return QStringLiteral("','");
    case Tok::Semicolon: return QStringLiteral("';'");
    case Tok::Colon: return QStringLiteral("':'");
    case Tok::Assign: return QStringLiteral("':='");
    case Tok::Dot: return QStringLiteral("'.'");
    case Tok::DotDot: return QStringLiteral("'..'");
    case Tok::Unsupported: return QStringLiteral("reserved word");
    default: break;
  }
  // Reserved words are found by searching the table for their kind; Unsupported is caught by the
  // switch above because many words share it.
  for (auto it = Words().cbegin(); it != Words().cend(); ++it)
    if (it.value() == kind) return QStringLiteral("'%1'").arg(it.key());
  return QStringLiteral("token");
}

}  // namespace tavrin::script
