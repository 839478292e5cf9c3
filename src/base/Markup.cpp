/*
 * Turns tag markup into a plain text with attribute runs, paragraphs and clickable elements.
 * MarkupScanner cuts the markup into text pieces and tags, and ParseMarkup folds each tag into the
 * current attributes. ElementTracker pairs element tags, and AlignmentMarks record which lines
 * each BR aligns; SplitParagraphs applies them at the end. HitTestElement and MarkupToPlainText
 * run the same scanner without building a document, so their positions match ParseMarkup's plain
 * text. Element targets are read again from the markup by offset, and only when an element is
 * needed.
 */
#include "base/Markup.h"

#include <algorithm>
#include <optional>

namespace tavrin {
namespace {

enum class TagKind {
  Bold, BoldEnd, Italic, ItalicEnd, Underline, UnderlineEnd, Strike, StrikeEnd,
  Color, ColorEnd, Size, SizeEnd, Font, FontEnd, Break,
  Url, Mail, Link, UrlEnd, MailEnd, LinkEnd,
  Other,
};

struct TagName {
  QStringView name;
  TagKind kind;
};

// Looked up by a linear, case-insensitive scan; a name not listed here, including the empty name
// of "<<>", gives Other.
constexpr TagName kTags[] = {
    {u"B", TagKind::Bold},        {u"/B", TagKind::BoldEnd},
    {u"I", TagKind::Italic},      {u"/I", TagKind::ItalicEnd},
    {u"U", TagKind::Underline},   {u"/U", TagKind::UnderlineEnd},
    {u"S", TagKind::Strike},      {u"/S", TagKind::StrikeEnd},
    {u"COLOR", TagKind::Color},   {u"/COLOR", TagKind::ColorEnd},
    {u"SIZE", TagKind::Size},     {u"/SIZE", TagKind::SizeEnd},
    {u"FONT", TagKind::Font},     {u"/FONT", TagKind::FontEnd},
    {u"BR", TagKind::Break},
    {u"URL", TagKind::Url},       {u"/URL", TagKind::UrlEnd},
    {u"MAIL", TagKind::Mail},     {u"/MAIL", TagKind::MailEnd},
    {u"LINK", TagKind::Link},     {u"/LINK", TagKind::LinkEnd},
};

struct ColorName {
  QStringView name;
  RgbColor color;
};

// BTNFACE and APPWORKSPACE name system colours of a desktop theme; the usual
// light greys of button faces and workspace backgrounds stand in for them.
constexpr ColorName kColors[] = {
    {u"RED", {255, 0, 0}},          {u"GREEN", {0, 128, 0}},
    {u"YELLOW", {255, 255, 0}},     {u"BLUE", {0, 0, 255}},
    {u"BLACK", {0, 0, 0}},          {u"WHITE", {255, 255, 255}},
    {u"AQUA", {0, 255, 255}},       {u"DKGRAY", {128, 128, 128}},
    {u"OLIVE", {128, 128, 0}},      {u"PURPLE", {128, 0, 128}},
    {u"FUCHSIA", {255, 0, 255}},    {u"GRAY", {128, 128, 128}},
    {u"LIME", {0, 255, 0}},         {u"MAROON", {128, 0, 0}},
    {u"NAVY", {0, 0, 128}},         {u"LTGRAY", {192, 192, 192}},
    {u"MEDGRAY", {160, 160, 164}},  {u"SILVER", {192, 192, 192}},
    {u"TEAL", {0, 128, 128}},       {u"MONEYGREEN", {192, 220, 192}},
    {u"CREAM", {255, 251, 240}},    {u"SKYBLUE", {166, 202, 240}},
    {u"BTNFACE", {240, 240, 240}},  {u"APPWORKSPACE", {171, 171, 171}},
};

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

TagKind IdentifyTag(QStringView name) {
  for (const TagName& tag : kTags) {
    if (SameName(name, tag.name)) return tag.kind;
  }
  return TagKind::Other;
}

// An unknown name gives nothing, and the COLOR tag then keeps the current colour.
std::optional<RgbColor> ColorFromName(QStringView name) {
  for (const ColorName& entry : kColors) {
    if (SameName(name, entry.name)) return entry.color;
  }
  return std::nullopt;
}

// Only the space character is trimmed; tabs and other whitespace stay part of the name or
// argument.
QStringView TrimSpaces(QStringView text) {
  while (!text.isEmpty() && text.front() == u' ') text = text.mid(1);
  while (!text.isEmpty() && text.back() == u' ') text.chop(1);
  return text;
}

// The opening and closing tags of one element map to the same kind, so Close can match them; every
// other tag gives None.
ElementKind ElementOfTag(TagKind kind) {
  switch (kind) {
    case TagKind::Url: case TagKind::UrlEnd: return ElementKind::Url;
    case TagKind::Mail: case TagKind::MailEnd: return ElementKind::Mail;
    case TagKind::Link: case TagKind::LinkEnd: return ElementKind::Link;
    default: return ElementKind::None;
  }
}

// Cuts a markup text into pieces: stretches of plain text and complete tags.
// A "<" inside a tag comes out as a one-character text piece of its own, before
// the tag it sits in; a tag that never ends yields only those characters.
class MarkupScanner {
 public:
  explicit MarkupScanner(QStringView markup) : markup_(markup) {}

  bool Next();
  bool IsTag() const { return isTag_; }
  // What the piece adds to the plain text: its characters, "\r\n" for a BR
  // tag, nothing for other tags.
  QStringView Plain() const { return plain_; }
  TagKind Kind() const { return kind_; }
  // Valid until the next call of Next().
  QStringView Argument() const { return argument_; }
  qsizetype TagOffset() const { return tagOffset_; }

 private:
  void SetTag(QStringView tagText);

  QStringView markup_;
  qsizetype pos_ = 0;
  // True from a tag's "<" until its ">", across the calls that return its inner "<" pieces.
  bool inTag_ = false;
  qsizetype tagOffset_ = 0;
  qsizetype stretchStart_ = 0;  // where the tag text goes on after a literal "<"
  bool joined_ = false;         // tagText_ holds the tag text read so far
  QString tagText_;
  bool isTag_ = false;
  QStringView plain_;
  TagKind kind_ = TagKind::Other;
  QStringView argument_;
};

// Each call yields one piece. Outside a tag, a stretch runs up to the next "<". Inside a tag, a
// "<" returns a one-character text piece, keeps the tag text so far in tagText_ and resumes after
// it on the next call; a ">" completes the tag. Example: "<B<x>" yields the text "<", then the tag
// "Bx".
bool MarkupScanner::Next() {
  const qsizetype size = markup_.size();
  if (pos_ >= size) return false;
  if (!inTag_) {
    if (markup_[pos_] != u'<') {
      qsizetype end = markup_.indexOf(u'<', pos_);
      if (end < 0) end = size;
      isTag_ = false;
      plain_ = markup_.mid(pos_, end - pos_);
      pos_ = end;
      return true;
    }
    inTag_ = true;
    tagOffset_ = pos_;
    // The tag text starts after the "<", while tagOffset_ keeps the "<" itself so that
    // TargetOfTagAt can scan again from it.
    stretchStart_ = ++pos_;
    joined_ = false;
  }
  for (qsizetype i = pos_; i < size; ++i) {
    const QChar c = markup_[i];
    if (c == u'>') {
      const QStringView stretch = markup_.mid(stretchStart_, i - stretchStart_);
      if (joined_) tagText_ += stretch;
      // With an inner "<" the tag text is no longer one stretch of the markup, so it comes from
      // the copy; argument_ then points into tagText_, which is why Argument lasts only until the
      // next call.
      SetTag(joined_ ? QStringView(tagText_) : stretch);
      pos_ = i + 1;
      inTag_ = false;
      return true;
    }
    if (c == u'<') {
      const QStringView stretch = markup_.mid(stretchStart_, i - stretchStart_);
      if (joined_) {
        tagText_ += stretch;
      } else {
        // The first inner "<" starts the copy; later ones append to it.
        tagText_ = stretch.toString();
        joined_ = true;
      }
      stretchStart_ = i + 1;
      isTag_ = false;
      plain_ = markup_.mid(i, 1);
      pos_ = i + 1;
      return true;
    }
  }
  // The characters after the last inner "<" of an unclosed tag are dropped along with the tag.
  pos_ = size;  // an unclosed tag has no effect
  return false;
}

// The name is the text before the first space and the argument is the rest, both trimmed: "COLOR
// RED " gives COLOR and RED. Without a space, the argument is an empty view.
void MarkupScanner::SetTag(QStringView tagText) {
  const qsizetype space = tagText.indexOf(u' ');
  kind_ = IdentifyTag(TrimSpaces(space < 0 ? tagText : tagText.left(space)));
  argument_ = space < 0 ? QStringView() : TrimSpaces(tagText.mid(space + 1));
  isTag_ = true;
  // Only BR adds plain text; the view points at a string literal, so it outlives the tag.
  plain_ = kind_ == TagKind::Break ? QStringView(u"\r\n") : QStringView();
}

// The argument of the tag that starts at `offset`, read again so that a walk
// keeps no copy of targets it may never need.
QString TargetOfTagAt(QStringView markup, qsizetype offset) {
  // Scanning starts at the element's "<", so the first tag found is that element's opening tag,
  // even when literal "<" pieces come before it.
  MarkupScanner scanner(markup.mid(offset));
  while (scanner.Next()) {
    if (scanner.IsTag()) return scanner.Argument().toString();
  }
  return {};
}

// Elements do not nest: an opening tag replaces the one still open, and only
// the closing tag of the same kind ends it.
class ElementTracker {
 public:
  // Overwrites any open element, so an element opened inside another discards the outer one.
  void Open(ElementKind kind, qsizetype tagOffset, qsizetype position) {
    open_ = {kind, tagOffset, position};
  }
  // True while an open element started at or before the position and so may still cover it.
  bool IsOpenFrom(qsizetype position) const {
    return open_.kind != ElementKind::None && open_.start <= position;
  }
  struct Closed {
    ElementKind kind;
    qsizetype tagOffset;
    qsizetype start;
    qsizetype end;
  };
  // Gives the span only when the kind matches the open one; a closing tag of another kind, or with
  // nothing open, leaves the tracker as it is.
  std::optional<Closed> Close(ElementKind kind, qsizetype position) {
    if (kind != open_.kind) return std::nullopt;
    const Closed closed{open_.kind, open_.tagOffset, open_.start, position};
    open_ = {};
    return closed;
  }

 private:
  struct OpenTag {
    ElementKind kind = ElementKind::None;
    qsizetype tagOffset = 0;
    qsizetype start = 0;
  } open_;
};

// A BR tag aligns every line that the text since the previous tag touches.
struct AlignmentMark {
  qsizetype from;
  qsizetype to;
  ParagraphAlignment alignment;
};

// An empty or unknown argument keeps the control's alignment.
ParagraphAlignment AlignmentOfBreak(QStringView argument, ParagraphAlignment fallback) {
  if (SameName(argument, u"LEFT")) return ParagraphAlignment::Left;
  if (SameName(argument, u"RIGHT")) return ParagraphAlignment::Right;
  if (SameName(argument, u"CENTER")) return ParagraphAlignment::Center;
  return fallback;
}

// Lines end at "\r\n", or at a lone "\r" or "\n" written into the markup.
QList<MarkupParagraph> SplitParagraphs(QStringView text, const QList<AlignmentMark>& marks,
                                       ParagraphAlignment fallback) {
  // First cuts the text at each break, counting "\r\n" as one break. Then, for each mark in order,
  // it moves first to the paragraph holding mark.from and aligns every paragraph that starts at or
  // before mark.to. Example: "a\r\nb" with the mark [0, 1] gives {0,1} and {3,1}, and only the
  // first is aligned.
  QList<MarkupParagraph> paragraphs;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size();) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') {
      ++i;
      continue;
    }
    paragraphs.append({start, i - start, fallback});
    i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
    start = i;
  }
  // Added even when the text is empty or ends in a break, which then gives an empty last line.
  paragraphs.append({start, text.size() - start, fallback});

  qsizetype first = 0;
  for (const AlignmentMark& mark : marks) {
    while (first + 1 < paragraphs.size() && paragraphs[first + 1].start <= mark.from) ++first;
    for (qsizetype p = first; p < paragraphs.size() && paragraphs[p].start <= mark.to; ++p) {
      paragraphs[p].alignment = mark.alignment;
    }
  }
  return paragraphs;
}

// Empty text adds no run, and text with the same attributes as the last run extends it, so
// neighbouring runs always differ.
void AppendRun(MarkupDocument& document, QStringView text, const CharAttributes& attributes) {
  if (text.isEmpty()) return;
  const qsizetype start = document.text.size();
  document.text += text;
  if (!document.runs.isEmpty() && document.runs.back().attributes == attributes) {
    document.runs.back().length += text.size();
  } else {
    document.runs.append({start, text.size(), attributes});
  }
}

}  // namespace

// Walks the pieces once: text pieces become runs with the current attributes, and tags change
// those attributes. Opening element tags save bold, italic, underline, strike-out and colour into
// remembered, and closing ones restore them; size and font are not saved.
MarkupDocument ParseMarkup(QStringView markup, const MarkupDefaults& defaults) {
  MarkupDocument document;
  document.text.reserve(markup.size());

  CharAttributes current;
  current.color = defaults.fontColor;
  current.size = defaults.fontSize;
  current.fontName = defaults.fontName;
  // What the closing element tags bring back; a stray one goes back to plain
  // text in the font colour.
  CharAttributes remembered = current;

  ElementTracker tracker;
  QList<AlignmentMark> marks;
  // The plain-text position just after the latest tag, where the span that a BR aligns begins.
  qsizetype lastTagEnd = 0;

  MarkupScanner scanner(markup);
  while (scanner.Next()) {
    if (!scanner.IsTag()) {
      AppendRun(document, scanner.Plain(), current);
      continue;
    }
    // Taken before the tag's own text (only BR has any) is appended.
    const qsizetype position = document.text.size();
    const QStringView argument = scanner.Argument();
    switch (scanner.Kind()) {
      case TagKind::Bold: current.bold = true; break;
      case TagKind::BoldEnd: current.bold = false; break;
      case TagKind::Italic: current.italic = true; break;
      case TagKind::ItalicEnd: current.italic = false; break;
      case TagKind::Underline: current.underline = true; break;
      case TagKind::UnderlineEnd: current.underline = false; break;
      case TagKind::Strike: current.strikeOut = true; break;
      case TagKind::StrikeEnd: current.strikeOut = false; break;
      case TagKind::Color:
        if (const auto color = ColorFromName(argument)) current.color = *color;
        break;
      // Closing colour, size and font tags go back to the defaults, not to the value before the
      // opening tag, so nested tags do not restore the outer setting.
      case TagKind::ColorEnd: current.color = defaults.fontColor; break;
      case TagKind::Size: {
        bool ok = false;
        const int size = argument.toInt(&ok);
        // A failed parse stores 0 instead of keeping the previous size.
        current.size = ok ? size : 0;
        break;
      }
      case TagKind::SizeEnd: current.size = defaults.fontSize; break;
      case TagKind::Font: current.fontName = argument.toString().toUpper(); break;
      case TagKind::FontEnd: current.fontName = defaults.fontName; break;
      case TagKind::Break:
        // The mark covers the text from the previous tag up to where this break is inserted.
        marks.append({lastTagEnd, position, AlignmentOfBreak(argument, defaults.alignment)});
        AppendRun(document, scanner.Plain(), current);
        break;
      case TagKind::Url:
      case TagKind::Mail:
      case TagKind::Link: {
        const ElementKind kind = ElementOfTag(scanner.Kind());
        // Keeps the markup offset of the tag instead of its argument, so the target is copied only
        // if the element closes.
        tracker.Open(kind, scanner.TagOffset(), position);
        remembered.bold = current.bold;
        remembered.italic = current.italic;
        remembered.underline = current.underline;
        remembered.strikeOut = current.strikeOut;
        remembered.color = current.color;
        current.color = kind == ElementKind::Url    ? defaults.urlColor
                        : kind == ElementKind::Mail ? defaults.mailColor
                                                    : defaults.linkColor;
        current.underline = true;
        break;
      }
      case TagKind::UrlEnd:
      case TagKind::MailEnd:
      case TagKind::LinkEnd:
        // A closing tag of another kind leaves the open element open and adds nothing, yet the
        // remembered attributes are still restored below.
        if (const auto closed = tracker.Close(ElementOfTag(scanner.Kind()), position)) {
          document.elements.append({closed->kind, TargetOfTagAt(markup, closed->tagOffset),
                                    closed->start, closed->end});
        }
        current.bold = remembered.bold;
        current.italic = remembered.italic;
        current.underline = remembered.underline;
        current.strikeOut = remembered.strikeOut;
        current.color = remembered.color;
        break;
      case TagKind::Other: break;
    }
    // Every tag, known or not, moves this, so a BR aligns only the lines touched since the latest
    // tag of any kind.
    lastTagEnd = document.text.size();
  }
  document.paragraphs = SplitParagraphs(document.text, marks, defaults.alignment);
  return document;
}

// Counts plain-text characters the way ParseMarkup appends them and pairs element tags with the
// same tracker. It returns at the first closed element whose span holds the position.
ElementHit HitTestElement(QStringView markup, qsizetype position) {
  ElementTracker tracker;
  qsizetype count = 0;
  MarkupScanner scanner(markup);
  while (scanner.Next()) {
    // Later elements start at or after `count`.
    if (count > position && !tracker.IsOpenFrom(position)) break;
    if (scanner.IsTag()) {
      const ElementKind kind = ElementOfTag(scanner.Kind());
      switch (scanner.Kind()) {
        case TagKind::Url: case TagKind::Mail: case TagKind::Link:
          tracker.Open(kind, scanner.TagOffset(), count);
          break;
        case TagKind::UrlEnd: case TagKind::MailEnd: case TagKind::LinkEnd:
          if (const auto closed = tracker.Close(kind, count)) {
            // The span is half-open: in "<URL x>ab</URL>" the span is [0, 2), and position 2
            // misses.
            if (closed->start <= position && position < closed->end) {
              return {closed->kind, TargetOfTagAt(markup, closed->tagOffset)};
            }
          }
          break;
        default: break;
      }
    }
    // Only text pieces and BR add to the count, matching document.text.
    count += scanner.Plain().size();
  }
  return {};
}

QString MarkupToPlainText(QStringView markup) {
  QString text;
  text.reserve(markup.size());
  MarkupScanner scanner(markup);
  while (scanner.Next()) text += scanner.Plain();
  return text;
}

// Only "<" needs escaping, since ">" outside a tag is already text. Example: "a<b" becomes
// "a<<>b", which scans as the text "a", the text "<", an empty Other tag and the text "b".
QString EscapeMarkup(QStringView text) {
  QString escaped;
  escaped.reserve(text.size());
  for (const QChar c : text) {
    if (c == u'<')
      escaped += QStringLiteral("<<>");
    else
      escaped += c;
  }
  return escaped;
}

// The default is clamped as well, so the result always lies between 1 and 1638; both 0 and 2000
// fall back to it.
int ShownPointSize(int size, int defaultSize) {
  constexpr int kLargest = 1638;
  if (size >= 1 && size <= kLargest) return size;
  return std::clamp(defaultSize, 1, kLargest);
}

}  // namespace tavrin
