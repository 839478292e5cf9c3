/*
 * Tests the tag markup: ParseMarkup turns tags such as B, I, U, S, COLOR, SIZE, FONT, URL, MAIL,
 * LINK and BR into a MarkupDocument of plain text, attribute runs, aligned paragraphs and
 * link-like elements. Helpers reduce a document to compact strings such as "[Tavr]B[in]" or
 * "C:one|L:two", so that expectations read as text. HitTestElement is checked against the parsed
 * elements at each position. For MarkupToRtf, a strict RtfReader reads the output back into one
 * line per paragraph, and these lines are compared with ExpectedLines, built from the parsed
 * document. A final test has LibreOffice open the RTF when it is installed.
 */
#include "base/Markup.h"
#include "base/RtfWriter.h"

#include "support/TestSupport.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace {

// Turns a view into std::string so gtest prints readable values on failure.
std::string S(QStringView text) { return text.toString().toStdString(); }

// Attributes written as what differs from the defaults (black Arial 10):
// B I U S, #RRGGBB colour, @points, ~font.
std::string Flags(bool bold, bool italic, bool underline, bool strike, RgbColor color, int size,
                  const QString& font, const MarkupDefaults& d) {
  std::string flags;
  if (bold) flags += 'B';
  if (italic) flags += 'I';
  if (underline) flags += 'U';
  if (strike) flags += 'S';
  if (color != d.fontColor) {
    // Colour as upper-case two-digit hex, so {0, 0, 128} gives "#000080".
    flags += QString::asprintf("#%02X%02X%02X", color.red, color.green, color.blue).toStdString();
  }
  if (size != d.fontSize) flags += '@' + std::to_string(size);
  if (font != d.fontName) flags += '~' + font.toStdString();
  return flags;
}

// Flags for a parsed run; strikeOut is reported as S.
std::string Flags(const CharAttributes& a, const MarkupDefaults& d) {
  return Flags(a.bold, a.italic, a.underline, a.strikeOut, a.color, a.size, a.fontName, d);
}

// "[text]flags" for each attribute run.
std::string DescribeRuns(const MarkupDocument& doc, const MarkupDefaults& d) {
  // Each run gives "[text]flags", so "<B>Tavr</B>in" gives "[Tavr]B[in]", with empty flags for the
  // default look.
  std::string out;
  for (const AttributeRun& run : doc.runs) {
    out += '[' + doc.text.mid(run.start, run.length).toStdString() + ']' + Flags(run.attributes, d);
  }
  return out;
}

// Every alignment other than Left and Right is reported as C.
char AlignmentLetter(ParagraphAlignment a) {
  return a == ParagraphAlignment::Left ? 'L' : a == ParagraphAlignment::Right ? 'R' : 'C';
}

// Paragraphs are joined by "|", each as its letter, a colon and its text; an empty last paragraph
// still shows as "L:".
std::string DescribeParagraphs(const MarkupDocument& doc) {
  std::string out;
  for (const MarkupParagraph& p : doc.paragraphs) {
    if (!out.empty()) out += '|';
    out += AlignmentLetter(p.alignment) + (':' + doc.text.mid(p.start, p.length).toStdString());
  }
  return out;
}

// A line as a reader shows it: "A:" with the alignment letter, then
// "[text]flags" pieces with equal neighbours merged.
class ShownLine {
 public:
  // Neighbours with equal flags are merged. The reader adds one character at a time while the
  // parser has whole runs, and merging lets the two compare equal. Empty slices are skipped so
  // that they cannot start a piece.
  void Add(QStringView chars, const std::string& flags) {
    if (chars.isEmpty()) return;
    if (!pieces_.empty() && pieces_.back().second == flags) {
      pieces_.back().first += chars;
    } else {
      pieces_.emplace_back(chars.toString(), flags);
    }
  }
  std::string Text(char alignment) const {
    // Braced initialisation gives exactly two characters, for example "C:".
    std::string text{alignment, ':'};
    for (const auto& [chars, flags] : pieces_) text += '[' + chars.toStdString() + ']' + flags;
    return text;
  }

 private:
  std::vector<std::pair<QString, std::string>> pieces_;
};

// What the document should look like once written out: sizes as shown, a
// FONT tag without a name in the default font.
std::vector<std::string> ExpectedLines(const MarkupDocument& doc, const MarkupDefaults& d) {
  // Builds one ShownLine per paragraph from the parts of each run that fall inside it.
  std::vector<std::string> lines;
  for (const MarkupParagraph& p : doc.paragraphs) {
    ShownLine line;
    for (const AttributeRun& run : doc.runs) {
      // Clips the run to the paragraph; a run that spans a break adds its part to each line it
      // touches, and one with no overlap is skipped.
      const qsizetype from = std::max(run.start, p.start);
      const qsizetype to = std::min(run.start + run.length, p.start + p.length);
      if (from >= to) continue;
      const CharAttributes& a = run.attributes;
      line.Add(QStringView(doc.text).mid(from, to - from),
               Flags(a.bold, a.italic, a.underline, a.strikeOut, a.color,
                     ShownPointSize(a.size, d.fontSize),
                     a.fontName.isEmpty() ? d.fontName : a.fontName, d));
    }
    lines.push_back(line.Text(AlignmentLetter(p.alignment)));
  }
  return lines;
}

// A strict little RTF reader for the words the writer may use; any other
// word, or unbalanced braces, fails the test. It decodes the font and colour
// tables, the character attributes of each group and the paragraph alignment.
class RtfReader {
 public:
  explicit RtfReader(const MarkupDefaults& d) : defaults_(d) {}

  // Walks the bytes once. An opening brace pushes a copy of the enclosing group's State, so groups
  // inherit formatting; the closing brace pops it and restores the outer formatting.
  std::vector<std::string> Read(const QByteArray& rtf) {
    EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.left(20).toStdString();
    for (qsizetype i = 0; i < rtf.size();) {
      const char c = rtf[i];
      // The writer must escape every non-ASCII character, so any raw byte of 0x80 or above fails
      // the test.
      if (static_cast<unsigned char>(c) >= 0x80) ADD_FAILURE() << "8-bit byte at " << i;
      if (c == '{') {
        stack_.push_back(stack_.empty() ? State{} : stack_.back());
        ++i;
      } else if (c == '}') {
        if (stack_.empty()) {
          ADD_FAILURE() << "unbalanced } at " << i;
          return lines_;
        }
        // Closing the outermost group ends the last line, so even an empty document reads as one
        // line.
        if (stack_.size() == 1) EndLine();
        stack_.pop_back();
        ++i;
        // Only whitespace may follow the final closing brace.
        if (stack_.empty() && rtf.mid(i).trimmed().size() > 0)
          ADD_FAILURE() << "text after the end";
      } else if (c == '\r' || c == '\n') {
        ++i;
      } else if (c == '\\') {
        i = ReadControl(rtf, i + 1);
      } else {
        Emit(QChar(c));
        ++i;
      }
    }
    EXPECT_TRUE(stack_.empty()) << "unclosed groups: " << stack_.size();
    return lines_;
  }

 private:
  enum class Destination { Body, Fonts, Colors };
  struct State {
    Destination destination = Destination::Body;
    bool bold = false, italic = false, underline = false, strike = false;
    int font = 0, color = 0, halfPoints = 24;
    char alignment = 'L';
  };

  qsizetype ReadControl(const QByteArray& rtf, qsizetype i) {
    if (i >= rtf.size()) {
      ADD_FAILURE() << "backslash at the end";
      return i;
    }
    const char c = rtf[i];
    if (c == '\'') {
      Emit(QChar(rtf.mid(i + 1, 2).toInt(nullptr, 16)));
      return i + 3;
    }
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      Emit(QChar(c));
      return i + 1;
    }
    qsizetype end = i;
    while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end]))) ++end;
    const QByteArray word = rtf.mid(i, end - i);
    qsizetype numberEnd = end;
    if (numberEnd < rtf.size() && rtf[numberEnd] == '-') ++numberEnd;
    while (numberEnd < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[numberEnd])))
      ++numberEnd;
    const bool hasNumber = numberEnd > end;
    // An empty number converts to 0; hasNumber tells \b apart from \b0.
    const int number = rtf.mid(end, numberEnd - end).toInt();
    if (numberEnd < rtf.size() && rtf[numberEnd] == ' ') ++numberEnd;
    numberEnd = Apply(word, hasNumber, number, rtf, numberEnd);
    return numberEnd;
  }

  qsizetype Apply(const QByteArray& word, bool hasNumber, int n, const QByteArray& rtf,
                  qsizetype next) {
    State& s = stack_.back();
    // A bare switch such as \b turns the attribute on, and \b0 turns it off.
    const bool on = !hasNumber || n != 0;
    // Header words that the writer may emit are accepted but change nothing.
    if (word == "rtf" || word == "ansi" || word == "ansicpg" || word == "deff" || word == "uc" ||
        word == "fnil") {
    } else if (word == "fonttbl") {
      s.destination = Destination::Fonts;
    } else if (word == "colortbl") {
      s.destination = Destination::Colors;
    } else if (word == "f") {
      s.font = n;
    } else if (word == "fs") {
      s.halfPoints = n;
    } else if (word == "cf") {
      s.color = n;
    } else if (word == "b") {
      s.bold = on;
    } else if (word == "i") {
      s.italic = on;
    } else if (word == "ul") {
      s.underline = on;
    } else if (word == "strike") {
      s.strike = on;
    } else if (word == "red") {
      // \red, \green and \blue collect into pendingColor_ until a ";" in the colour table stores
      // it.
      pendingColor_.red = std::uint8_t(n);
    } else if (word == "green") {
      pendingColor_.green = std::uint8_t(n);
    } else if (word == "blue") {
      pendingColor_.blue = std::uint8_t(n);
    } else if (word == "pard") {
      s.alignment = 'L';
    } else if (word == "ql" || word == "qr" || word == "qc") {
      s.alignment = word == "ql" ? 'L' : word == "qr" ? 'R' : 'C';
    } else if (word == "par") {
      EndLine();
    } else if (word == "tab") {
      Emit(u'\t');
    } else if (word == "u") {
      Emit(QChar(char16_t(n)));
      EXPECT_EQ(rtf.mid(next, 1), "?") << "fallback character";
      return next + 1;
    } else {
      ADD_FAILURE() << "unexpected word \\" << word.toStdString();
    }
    return next;
  }

  // In the font table, characters build a name until ";", which files it under the current \f
  // number. In the colour table only ";" matters: it pushes the pending colour, so the leading
  // empty entry becomes index 0.
  void Emit(QChar c) {
    if (stack_.empty()) {
      ADD_FAILURE() << "text outside the document";
      return;
    }
    const State& s = stack_.back();
    if (s.destination == Destination::Fonts) {
      if (c == u';') {
        fonts_[s.font] = fontName_;
        fontName_.clear();
      } else {
        fontName_ += c;
      }
    } else if (s.destination == Destination::Colors) {
      if (c == u';') {
        colors_.push_back(pendingColor_);
        pendingColor_ = {};
      }
    } else {
      // Body text must name a real colour entry and a known font; the fallback colour only lets
      // the test go on after a failed expectation.
      const RgbColor color =
          s.color > 0 && s.color < int(colors_.size()) ? colors_[s.color] : RgbColor{};
      EXPECT_GT(s.color, 0) << "automatic colour";
      EXPECT_LT(s.color, int(colors_.size())) << "colour index";
      EXPECT_TRUE(fonts_.count(s.font)) << "font index " << s.font;
      line_.Add(QStringView(&c, 1), Flags(s.bold, s.italic, s.underline, s.strike, color,
                                          s.halfPoints / 2, fonts_[s.font], defaults_));
    }
  }

  // Runs before the group's State is popped, so the alignment in force inside the group that ends
  // the paragraph is the one recorded.
  void EndLine() {
    // Paragraph properties count where the paragraph ends.
    lines_.push_back(line_.Text(stack_.back().alignment));
    line_ = {};
  }

  MarkupDefaults defaults_;
  // One State for each open group; back() is the current formatting.
  std::vector<State> stack_;
  std::map<int, QString> fonts_;
  QString fontName_;
  std::vector<RgbColor> colors_;  // index 0: automatic
  // Colour components read since the last ";" in the colour table.
  RgbColor pendingColor_;
  ShownLine line_;
  std::vector<std::string> lines_;
};

struct AttributeCase {
  const char* name;
  const char16_t* markup;
  const char* text;
  const char* runs;
};

// Each case also checks that MarkupToPlainText gives the same text as the parsed document. Closing
// tags return to the earlier style, as in the URL case, where italic red comes back after the
// underlined link.
TEST(Markup, TagsSetTheAttributesOfTheTextThatFollows) {
  const AttributeCase cases[] = {
      {"bold pair around the first four characters", u"<B>Tavr</B>in", "Tavrin", "[Tavr]B[in]"},
      {"bold pair on the second line", u"one<BR><B>abcd</B>efgh", "one\r\nabcdefgh",
       "[one\r\n][abcd]B[efgh]"},
      {"colour names ignore case", u"<COLOR Navy>a</COLOR><COLOR NAVY>b</COLOR>c", "abc",
       "[ab]#000080[c]"},
      {"an unknown colour leaves the colour", u"<COLOR Red>a<COLOR Mauve>b</COLOR>c", "abc",
       "[ab]#FF0000[c]"},
      {"system colours are light greys", u"<COLOR btnface>a<COLOR AppWorkspace>b", "ab",
       "[a]#F0F0F0[b]#ABABAB"},
      {"a URL is underlined in its colour, then the style comes back",
       u"<I><COLOR Red>see <URL http://Example.COM/Path>site</URL> now", "see site now",
       "[see ]I#FF0000[site]IU#000080[ now]I#FF0000"},
      {"a stray closing element tag goes back to plain text", u"<B><COLOR Red>a</LINK>b", "ab",
       "[a]B#FF0000[b]"},
      {"a size that is no number gives 0", u"<SIZE 14>a<SIZE big>b<SIZE 12.5>c</SIZE>d", "abcd",
       "[a]@14[bc]@0[d]"},
      {"a < inside a tag is text", u"a<<b>c", "a<c", "[a<][c]B"},
      {"an unclosed tag keeps only its literal <", u"ab<x<y", "ab<", "[ab<]"},
      {"name and argument are trimmed", u"<b >x</b><COLOR   green  >y", "xy", "[x]B[y]#008000"},
      {"a leading space leaves an empty tag name", u"< B>x", "x", "[x]"},
      {"the font name is upper-cased", u"<FONT Courier New>x</FONT>y", "xy", "[x]~COURIER NEW[y]"},
      {"a > after a tag is text", u"<COLOR Red>>>> Bad chunk length:</COLOR>",
       ">>> Bad chunk length:", "[>>> Bad chunk length:]#FF0000"},
      {"strike-out and underline", u"<S>a</S><U>b</U>", "ab", "[a]S[b]U"},
      {"unknown tags and their arguments vanish", u"a<P x>b<BRX>c", "abc", "[abc]"},
      {"line breaks written into the markup are text", u"a\r\nb\nc", "a\r\nb\nc", "[a\r\nb\nc]"},
      {"empty markup", u"", "", ""},
  };
  // Defaults as the Flags comment states: black Arial 10, so those values give no flags.
  const MarkupDefaults defaults;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MarkupDocument doc = ParseMarkup(QStringView(c.markup), defaults);
    EXPECT_EQ(doc.text.toStdString(), c.text);
    EXPECT_EQ(DescribeRuns(doc, defaults), c.runs);
    EXPECT_EQ(S(MarkupToPlainText(QStringView(c.markup))), S(doc.text));
  }
}

// Element text is underlined in the colour set for its kind. The stray </COLOR> at the end falls
// back to fontColor, which here is the blue default, so "d" has no flags.
TEST(Markup, ElementColoursComeFromTheDefaults) {
  MarkupDefaults defaults;
  defaults.urlColor = {0, 128, 128};
  defaults.mailColor = {255, 0, 0};
  defaults.linkColor = {0, 128, 0};
  defaults.fontColor = {0, 0, 255};
  const MarkupDocument doc =
      ParseMarkup(u"<URL u>a</URL><MAIL m>b</MAIL><LINK l>c</LINK>d</COLOR>", defaults);
  EXPECT_EQ(DescribeRuns(doc, defaults), "[a]U#008080[b]U#FF0000[c]U#008000[d]");
}

struct ParagraphCase {
  const char* name;
  ParagraphAlignment defaultAlignment;
  const char16_t* markup;
  const char* paragraphs;
};

// The argument of a BR tag sets the alignment of the line the tag ends, and of lines ended by CR
// or LF since the previous break, as in "a\r<BR CENTER>b", where both "a" and the empty line get
// C. Other arguments, and a plain BR, give the default.
TEST(Markup, BreakTagsAlignTheLineTheyEnd) {
  const ParagraphCase cases[] = {
      {"CENTER, then a plain break", ParagraphAlignment::Left, u"one<BR CENTER>two<BR>three",
       "C:one|L:two|L:three"},
      {"other arguments give the control's alignment", ParagraphAlignment::Right,
       u"a<br left>b<BR middle>c", "L:a|R:b|R:c"},
      {"every line the text since the last tag touches", ParagraphAlignment::Left,
       u"x<B>y</B>one\r\ntwo<BR RIGHT>three", "R:xyone|R:two|L:three"},
      {"a break at the end leaves an empty line", ParagraphAlignment::Left, u"a<BR>", "L:a|L:"},
      {"lone CR and LF end lines", ParagraphAlignment::Left, u"a\r<B>b\nc<BR CENTER>",
       "L:a|C:b|C:c|L:"},
      {"a CR before a break tag", ParagraphAlignment::Left, u"a\r<BR CENTER>b", "C:a|C:|L:b"},
      {"empty markup", ParagraphAlignment::Center, u"", "C:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MarkupDefaults defaults;
    defaults.alignment = c.defaultAlignment;
    EXPECT_EQ(DescribeParagraphs(ParseMarkup(QStringView(c.markup), defaults)), c.paragraphs);
  }
}

// Each element as kind, target and a half-open [start,end) range in plain-text positions.
std::string DescribeElements(const MarkupDocument& doc) {
  std::string out;
  for (const MarkupElement& e : doc.elements) {
    const char* kind = e.kind == ElementKind::Url    ? "URL"
                       : e.kind == ElementKind::Mail ? "MAIL"
                                                     : "LINK";
    out += std::string(kind) + " " + e.target.toStdString() + " [" + std::to_string(e.start) + "," +
           std::to_string(e.end) + ")\n";
  }
  return out;
}

// BR puts "\r\n" into the text, so MAIL starts at 12 + 2 = 14 and LINK at 17, after "me ". Targets
// keep their case and inner spaces but are trimmed at both ends.
TEST(Markup, ElementsKeepTheirTargetAndPlace) {
  const MarkupDocument doc = ParseMarkup(
      u"see <URL  http://Example.COM/Path >site</URL> now<BR><MAIL Me@Host.org>me</MAIL> "
      u"<LINK Help Page>help</LINK>",
      {});
  EXPECT_EQ(S(doc.text), "see site now\r\nme help");
  EXPECT_EQ(
      DescribeElements(doc),
      "URL http://Example.COM/Path [4,8)\nMAIL Me@Host.org [14,16)\nLINK Help Page [17,21)\n");

  // An element whose own closing tag never comes is not recorded.
  EXPECT_EQ(DescribeElements(ParseMarkup(u"<URL a>x</MAIL>y", {})), "") << "never closed";
  EXPECT_EQ(DescribeElements(ParseMarkup(u"<URL a>x<MAIL b>y</MAIL>", {})), "MAIL b [1,2)\n")
      << "an element tag replaces the open one";
  // An element tag without an argument gives an empty target.
  EXPECT_EQ(DescribeElements(ParseMarkup(u"<URL>x</URL>", {})), "URL  [0,1)\n");
}

struct HitCase {
  const char* name;
  qsizetype position;
  ElementKind kind;
  const char* target;
};

// Plain-text positions are a=0, b=1, CR=2, LF=3, c=4, d=5, e=6 and f=7.
TEST(Markup, HitTestFindsTheElementUnderAPosition) {
  // Plain text "ab\r\ncdef": "cd" is the URL, "f" an element never closed.
  const QStringView markup = u"ab<BR><URL Http://X/Y>cd</URL>e<MAIL m@x>f";
  const HitCase cases[] = {
      {"before the text", -1, ElementKind::None, ""},
      {"the line break before it", 3, ElementKind::None, ""},
      {"its first character", 4, ElementKind::Url, "Http://X/Y"},
      {"its last character", 5, ElementKind::Url, "Http://X/Y"},
      {"right after it", 6, ElementKind::None, ""},
      {"inside an unclosed element", 7, ElementKind::None, ""},
      {"past the text", 100, ElementKind::None, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ElementHit hit = HitTestElement(markup, c.position);
    EXPECT_EQ(hit.kind, c.kind);
    EXPECT_EQ(hit.target.toStdString(), c.target);
  }
}

// Hits must land on the characters the element shows: a line break counts
// its two characters and a literal "<" inside a tag counts one.
TEST(Markup, HitTestCountsLikeThePlainText) {
  struct Case {
    const char* name;
    const char16_t* markup;
    qsizetype position;
    const char* target;
  } const cases[] = {
      {"after two break tags, not on the break", u"one<BR>two<BR><LINK T>x</LINK>", 9, ""},
      {"after two break tags, on the element", u"one<BR>two<BR><LINK T>x</LINK>", 10, "T"},
      {"a literal < before the element", u"a<<b><URL x>y</URL>", 1, ""},
      {"the element after a literal <", u"a<<b><URL x>y</URL>", 2, "x"},
      {"a written line break inside", u"<URL a>x\r\ny</URL>", 3, "a"},
      {"after a written line break", u"<URL a>x\r\ny</URL>", 4, ""},
      {"a second closing tag opens nothing", u"<URL a>x</URL>y</URL>", 1, ""},
      {"a target around a literal <", u"<URL a<b>c</URL>", 1, "ab"},
      {"the literal < of the opening tag", u"<URL a<b>c</URL>", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HitTestElement(QStringView(c.markup), c.position).target.toStdString(), c.target);
  }
}

// Checks every position from before the start to past the end against the parsed elements; when
// ranges overlap, the later element in the list is the expected hit.
TEST(Markup, HitTestAgreesWithTheParsedElements) {
  const char16_t* const markups[] = {
      u"see <URL http://a.b/C>site</URL> and<BR CENTER><MAIL x@y>mail</MAIL>\r\n"
      u"<LINK go>a<<b>c</LINK> tail",
      u"<URL a>x<MAIL b>y</MAIL>z</URL><LINK>q</LINK><URL open>never closed",
      u"<B><URL  u  >x</URL></B><BR><BR><URL v<w>yy</URL>",
  };
  for (const char16_t* markup : markups) {
    const MarkupDocument doc = ParseMarkup(QStringView(markup), {});
    for (qsizetype position = -1; position <= doc.text.size() + 1; ++position) {
      SCOPED_TRACE(QString::fromUtf16(markup).toStdString() + " at " + std::to_string(position));
      ElementHit expected;
      for (const MarkupElement& e : doc.elements) {
        if (e.start <= position && position < e.end) expected = {e.kind, e.target};
      }
      const ElementHit hit = HitTestElement(QStringView(markup), position);
      EXPECT_EQ(hit.kind, expected.kind);
      EXPECT_EQ(S(hit.target), S(expected.target));
    }
  }
}

// Report-like markup that touches RTF escapes ({, } and \), non-ASCII text including a character
// outside the BMP, a tab, sizes, fonts and both break alignments.
const char16_t kReportMarkup[] =
    u"<COLOR Blue><B>--------</B></COLOR>\n"
    u"<B><COLOR Blue>--- Start of Avi RIFF ---</COLOR></B>\n"
    u"RIFF  00001234\n"
    u"    <i><COLOR Green>Tavrin {test} C:\\clip</COLOR></i>\n"
    u"<COLOR Red>>>> Bad chunk length:</COLOR>\n"
    u"<SIZE 14>big</SIZE> <SIZE x>nosize</SIZE> <FONT Courier New Bold>font</FONT><FONT>none</FONT>"
    u"<BR CENTER>centred é€😀\ttab<BR RIGHT><S><U>right</U></S>";

// Courier New 9 replaces the Arial 10 defaults, so the unnamed FONT tag and the plain text are
// expected in that font.
TEST(MarkupRtf, ShowsTheTextAttributesAndAlignmentsOfTheMarkup) {
  MarkupDefaults defaults;
  defaults.fontName = "Courier New";
  defaults.fontSize = 9;
  const MarkupDocument doc = ParseMarkup(kReportMarkup, defaults);
  EXPECT_EQ(S(MarkupToPlainText(kReportMarkup)),
            S(u"--------\n--- Start of Avi RIFF ---\nRIFF  00001234\n    Tavrin {test} C:\\clip\n"
              u">>> Bad chunk length:\nbig nosize fontnone\r\ncentred é€😀\ttab\r\nright"));

  const QByteArray rtf = MarkupToRtf(kReportMarkup, defaults);
  const std::vector<std::string> expected = ExpectedLines(doc, defaults);
  // Five written "\n" end five lines, BR CENTER ends the sixth, BR RIGHT the seventh, and "right"
  // is the eighth.
  ASSERT_EQ(expected.size(), 8u);
  EXPECT_EQ(expected[0], "L:[--------]B#0000FF");
  EXPECT_EQ(expected[3], "L:[    ][Tavrin {test} C:\\clip]I#008000");
  EXPECT_EQ(expected[5], "C:[big]@14[ nosize ][font]~COURIER NEW BOLD[none]");
  EXPECT_EQ(RtfReader(defaults).Read(rtf), expected);

  // Escapes as word processors expect them.
  EXPECT_TRUE(rtf.contains("Tavrin \\{test\\} C:\\\\clip")) << rtf.toStdString();
  // é is 233 and € 8364. 😀 is the surrogate pair 0xD83D 0xDE00, written as the signed values
  // -10179 and -8704, and \tab takes a space as its delimiter.
  EXPECT_TRUE(rtf.contains("\\u233?\\u8364?\\u-10179?\\u-8704?\\tab tab")) << rtf.toStdString();
  // The font table keeps the upper-cased name that FONT produces.
  EXPECT_TRUE(rtf.contains("{\\f1\\fnil COURIER NEW BOLD;}")) << rtf.toStdString();
  // A ";" would end the font table entry early.
  EXPECT_TRUE(MarkupToRtf(u"<FONT a;b>x", defaults).contains("{\\f1\\fnil AB;}"));
  // 14 points is written as \fs28.
  EXPECT_TRUE(rtf.contains("\\fs28\\cf")) << "14 points in half points";
}

TEST(MarkupRtf, EmptyMarkupIsAnEmptyDocument) {
  const MarkupDefaults defaults;
  // Empty markup still gives one empty paragraph in the default alignment.
  const QByteArray rtf = MarkupToRtf(u"", defaults);
  EXPECT_EQ(RtfReader(defaults).Read(rtf), std::vector<std::string>{"L:"});
}

// LibreOffice reads the plain text of the markup out of the RTF, and every
// kind of formatting the markup has.
TEST(MarkupRtf, OpensInLibreOffice) {
  const QString soffice = QStandardPaths::findExecutable("soffice");
  // Skipped when LibreOffice is not available.
  if (soffice.isEmpty()) GTEST_SKIP() << "soffice is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString rtfPath = dir.filePath("report.rtf");
  MarkupDefaults defaults;
  defaults.fontName = "Courier New";
  test::WriteBytes(rtfPath, MarkupToRtf(kReportMarkup, defaults));
  const auto convert = [&](const QString& format) {
    // A user profile inside the temporary directory keeps the headless conversion away from any
    // existing LibreOffice profile.
    const test::ProcessResult run = test::RunProgram(
        soffice,
        {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
         "--headless", "--convert-to", format, "--outdir", dir.path(), rtfPath});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  };

  // Flat ODT is plain XML, so style properties can be searched as bytes.
  convert("fodt");
  const QByteArray odt = test::ReadBytes(dir.filePath("report.fodt"));
  for (const char* property :
       {"fo:font-weight=\"bold\"", "fo:font-style=\"italic\"",
        "style:text-underline-style=\"solid\"", "style:text-line-through-style=\"solid\"",
        "fo:color=\"#008000\"", "fo:font-size=\"14pt\"", "style:font-name=\"COURIER NEW BOLD\"",
        "fo:text-align=\"center\"", "fo:text-align=\"end\""}) {
    EXPECT_TRUE(odt.contains(property)) << property;
  }

  convert("txt:Text (encoded):UTF8");
  QString text = QString::fromUtf8(test::ReadBytes(dir.filePath("report.txt")));
  // Drops the UTF-8 byte order mark that the text export may start with.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace("\r\n", "\n");
  // LibreOffice reads a run of spaces in a proportional font as spaces
  // alternating with six-per-em spaces; without a Courier New (or a metric
  // twin) the report's font is one.
  text.replace(QChar(0x2006), u' ');
  while (text.endsWith('\n')) text.chop(1);
  // The markup's own plain text, with line ends normalised the same way, is what LibreOffice must
  // read back.
  QString plain = MarkupToPlainText(kReportMarkup);
  plain.replace("\r\n", "\n");
  EXPECT_EQ(text.toStdString(), plain.toStdString());
}

}  // namespace
}  // namespace tavrin
