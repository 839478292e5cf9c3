/*
 * Colours the script language one text block at a time for QSyntaxHighlighter. Each block begins
 * in the state the previous block ended in, so an open brace or parenthesis-star comment carries
 * on over the following lines until its closing mark. Within a line, a single left-to-right scan
 * picks at each position a comment, a string, a number or a word. Words are made bold only when
 * they match the reserved list, ignoring case.
 */
#include "ui/PascalHighlighter.h"

#include <algorithm>
#include <iterator>

namespace {

// The states a line can end in.
enum State { kNormal = 0, kBraceComment = 1, kParenComment = 2 };

constexpr QStringView kReserved[] = {
    u"and",     u"array",  u"as",        u"begin",    u"case",   u"class",    u"const",  u"constructor",
    u"destructor", u"div", u"do",        u"downto",   u"else",   u"end",      u"except", u"exit",
    u"finally", u"for",    u"function",  u"goto",     u"if",     u"in",       u"is",     u"label",
    u"mod",     u"nil",    u"not",       u"of",       u"or",     u"out",      u"procedure", u"program",
    u"record",  u"repeat", u"set",       u"shl",      u"shr",    u"string",   u"then",   u"to",
    u"try",     u"type",   u"unit",      u"until",    u"uses",   u"var",      u"while",  u"with",
    u"xor",     u"true",   u"false",     u"break",    u"continue",
};

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

}  // namespace

PascalHighlighter::PascalHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
  keyword_.setFontWeight(QFont::Bold);
  keyword_.setForeground(QColor(0, 0, 128));
  comment_.setFontItalic(true);
  comment_.setForeground(QColor(0, 128, 0));
  string_.setForeground(QColor(0, 0, 255));
  number_.setForeground(QColor(128, 0, 128));
}

bool PascalHighlighter::IsReservedWord(QStringView word) {
  return std::any_of(std::begin(kReserved), std::end(kReserved),
                     [word](QStringView w) { return w.compare(word, Qt::CaseInsensitive) == 0; });
}

void PascalHighlighter::highlightBlock(const QString& text) {
  // A negative state means there is no earlier highlighted block, so the line starts outside any
  // comment.
  int state = previousBlockState() < 0 ? kNormal : previousBlockState();
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    if (state == kBraceComment || state == kParenComment) {
      const QString close = state == kBraceComment ? QStringLiteral("}") : QStringLiteral("*)");
      const qsizetype end = text.indexOf(close, i);
      const qsizetype stop = end < 0 ? n : end + close.size();
      setFormat(int(i), int(stop - i), comment_);
      i = stop;
      if (end >= 0) state = kNormal;
      continue;
    }
    const QChar c = text[i];
    if (c == u'/' && i + 1 < n && text[i + 1] == u'/') {
      setFormat(int(i), int(n - i), comment_);
      break;
    }
    if (c == u'{') {
      // i is not advanced, so the comment branch searches from the brace itself and colours it
      // along with the comment.
      state = kBraceComment;
      continue;
    }
    if (c == u'(' && i + 1 < n && text[i + 1] == u'*') {
      setFormat(int(i), 2, comment_);
      i += 2;
      // The search for "*)" starts after the opening pair, so "(*)" does not close at once.
      state = kParenComment;
      continue;
    }
    if (c == u'\'') {
      qsizetype end = text.indexOf(u'\'', i + 1);
      // An unclosed string runs to the end of the line.
      if (end < 0) end = n - 1;
      setFormat(int(i), int(end - i + 1), string_);
      i = end + 1;
      continue;
    }
    // A "$" followed by a letter or digit starts a number too, and dots are taken in, so "3.14" is
    // coloured as one number.
    if (c.isDigit() || (c == u'$' && i + 1 < n && text[i + 1].isLetterOrNumber())) {
      qsizetype end = i + 1;
      while (end < n && (text[end].isLetterOrNumber() || text[end] == u'.')) ++end;
      setFormat(int(i), int(end - i), number_);
      i = end;
      continue;
    }
    if (IsWordChar(c)) {
      qsizetype end = i + 1;
      while (end < n && IsWordChar(text[end])) ++end;
      if (IsReservedWord(QStringView(text).mid(i, end - i))) setFormat(int(i), int(end - i), keyword_);
      i = end;
      continue;
    }
    ++i;
  }
  // The next line starts from this state, and Qt highlights the following block again when the
  // state changes.
  setCurrentBlockState(state);
}
