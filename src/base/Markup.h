#pragma once
#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>

// The tag markup of the program's formatted texts (RIFF report, help and
// about pages, notices): plain text with tags in angle brackets.
//
//   <B> </B> <I> </I> <U> </U> <S> </S>   bold, italic, underline, strike-out
//   <COLOR name> </COLOR>                 colour from a fixed table of names
//   <SIZE points> </SIZE>                 a size that is no whole number gives 0
//   <FONT name> </FONT>                   font name (kept upper-cased)
//   <BR> <BR LEFT|RIGHT|CENTER>           line break; aligns the line it ends
//   <URL target> <MAIL target> <LINK target> and their closing tags:
//                                         clickable elements, underlined in
//                                         their own colour
//
// A tag ends at the next ">"; a "<" inside a tag is a literal "<" of the text.
// So "<<>" (a nameless tag holding one literal "<") shows a single "<": it is
// how a text that is not markup (a file name, a FourCC, a text read from a
// file) is put into markup, see EscapeMarkup. A ">" outside a tag is text.
// The tag text is split at its first space into name and argument, both
// trimmed of spaces and compared case-insensitively. Unknown tags do nothing.
//
// Positions everywhere in this model are indexes into the plain text, where a
// line break (from a BR tag or written into the markup) keeps its characters:
// "\r\n" counts two. A view that shows each break as one character converts its
// positions through the paragraphs.
namespace tavrin {

struct RgbColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

inline constexpr RgbColor kNavy{0, 0, 128};

enum class ParagraphAlignment { Left, Right, Center };
enum class ElementKind { None, Url, Mail, Link };

// What the text looks like where no tag says otherwise: the font, colour and
// alignment of the control that shows it, and the colours of the elements.
struct MarkupDefaults {
  QString fontName = QStringLiteral("Arial");
  int fontSize = 10;  // points
  RgbColor fontColor;
  ParagraphAlignment alignment = ParagraphAlignment::Left;
  RgbColor urlColor = kNavy;
  RgbColor mailColor = kNavy;
  RgbColor linkColor = kNavy;
};

struct CharAttributes {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  RgbColor color;
  int size = 0;  // points as the tags set it; ShownPointSize says how it looks
  QString fontName;
  friend bool operator==(const CharAttributes&, const CharAttributes&) = default;
};

struct AttributeRun {
  qsizetype start = 0;
  qsizetype length = 0;
  CharAttributes attributes;
};

// One line of the plain text, without the break that ends it.
struct MarkupParagraph {
  qsizetype start = 0;
  qsizetype length = 0;
  ParagraphAlignment alignment = ParagraphAlignment::Left;
};

// An element spans [start, end) of the plain text; the target keeps its case.
struct MarkupElement {
  ElementKind kind = ElementKind::None;
  QString target;
  qsizetype start = 0;
  qsizetype end = 0;
};

struct MarkupDocument {
  QString text;                        // the visible text, breaks as "\r\n"
  QList<AttributeRun> runs;            // cover the text in order, none empty
  QList<MarkupParagraph> paragraphs;   // one more than the line breaks
  QList<MarkupElement> elements;       // closed elements only, in order
};

struct ElementHit {
  ElementKind kind = ElementKind::None;
  QString target;  // empty when nothing is hit
};

MarkupDocument ParseMarkup(QStringView markup, const MarkupDefaults& defaults);

// The element whose text holds the plain-text position, found by walking the
// markup alone (cheap enough for every mouse move; allocates only for a hit).
// An element whose closing tag never comes is never hit.
ElementHit HitTestElement(QStringView markup, qsizetype position);

// The visible text without markup, as ParseMarkup gives it.
QString MarkupToPlainText(QStringView markup);

// `text` as markup that shows exactly `text`: every "<" becomes "<<>", so no
// tag, element or line break can start inside it.
QString EscapeMarkup(QStringView text);

// The size text is shown at. A SIZE tag may give any whole number (0 when its
// argument is none); sizes from 1 to 1638 points (the largest that word
// processors take) are shown as they are, anything else at the default size.
int ShownPointSize(int size, int defaultSize);

}  // namespace tavrin
