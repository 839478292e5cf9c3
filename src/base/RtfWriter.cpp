#include "base/RtfWriter.h"

#include <QHash>
#include <algorithm>

namespace tavrin {
namespace {

// Printable ASCII as it is with the three RTF specials escaped; control
// characters as code-page bytes; everything else as UTF-16 units in \uN form
// (N signed) with "?" for readers that do not know it. A ";" would end a font
// table entry, and readers differ on an escaped one, so font names lose it.
void AppendText(QByteArray& out, QStringView text, bool fontName) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (fontName && u == u';') continue;
    if (u == u'\\' || u == u'{' || u == u'}') {
      out += '\\';
      out += char(u);
    } else if (u == u'\t') {
      out += "\\tab ";
    } else if (u < 0x20) {
      out += "\\'";
      out += QByteArray::number(u, 16).rightJustified(2, '0');
    } else if (u < 0x7F) {
      out += char(u);
    } else {
      out += "\\u";
      out += QByteArray::number(u >= 0x8000 ? int(u) - 0x10000 : int(u));
      out += '?';
    }
  }
}

class FontTable {
 public:
  int IndexOf(const QString& name) {
    const auto found = indexes_.constFind(name);
    if (found != indexes_.cend()) return *found;
    const int index = int(names_.size());
    names_.append(name);
    indexes_.insert(name, index);
    return index;
  }
  void Write(QByteArray& out) const {
    out += "{\\fonttbl";
    for (qsizetype i = 0; i < names_.size(); ++i) {
      out += "{\\f" + QByteArray::number(i) + "\\fnil ";
      AppendText(out, names_[i], true);
      out += ";}";
    }
    out += "}\n";
  }

 private:
  QList<QString> names_;
  QHash<QString, int> indexes_;
};

// Colours come from the fixed name table or the defaults, so a list is small.
class ColorTable {
 public:
  // RTF colour indexes start at 1; 0 is the reader's automatic colour.
  int IndexOf(RgbColor color) {
    const auto found = std::find(colors_.cbegin(), colors_.cend(), color);
    if (found != colors_.cend()) return int(found - colors_.cbegin()) + 1;
    colors_.append(color);
    return int(colors_.size());
  }
  void Write(QByteArray& out) const {
    out += "{\\colortbl;";
    for (const RgbColor& c : colors_) {
      out += "\\red" + QByteArray::number(c.red) + "\\green" + QByteArray::number(c.green) +
             "\\blue" + QByteArray::number(c.blue) + ';';
    }
    out += "}\n";
  }

 private:
  QList<RgbColor> colors_;
};

const char* AlignmentWord(ParagraphAlignment alignment) {
  switch (alignment) {
    case ParagraphAlignment::Right: return "\\qr";
    case ParagraphAlignment::Center: return "\\qc";
    case ParagraphAlignment::Left: break;
  }
  return "\\ql";
}

void AppendFormatted(QByteArray& out, QStringView text, const CharAttributes& a, int font,
                     int color, int size) {
  out += "{\\f" + QByteArray::number(font) + "\\fs" + QByteArray::number(size * 2) + "\\cf" +
         QByteArray::number(color);
  if (a.bold) out += "\\b";
  if (a.italic) out += "\\i";
  if (a.underline) out += "\\ul";
  if (a.strikeOut) out += "\\strike";
  out += ' ';
  AppendText(out, text, false);
  out += '}';
}

}  // namespace

QByteArray MarkupToRtf(QStringView markup, const MarkupDefaults& defaults) {
  const MarkupDocument document = ParseMarkup(markup, defaults);
  FontTable fonts;
  ColorTable colors;
  const int defaultSize = ShownPointSize(defaults.fontSize, defaults.fontSize);

  // The body first: it decides what the tables hold.
  QByteArray body = "\\f" + QByteArray::number(fonts.IndexOf(defaults.fontName)) + "\\fs" +
                    QByteArray::number(defaultSize * 2) + "\\cf" +
                    QByteArray::number(colors.IndexOf(defaults.fontColor)) + '\n';
  const QStringView text = document.text;
  qsizetype run = 0;
  for (qsizetype p = 0; p < document.paragraphs.size(); ++p) {
    const MarkupParagraph& paragraph = document.paragraphs[p];
    if (p > 0) body += "\\par\n";
    body += "\\pard";
    body += AlignmentWord(paragraph.alignment);
    // Runs may go on over a line break; the break itself is the \par.
    const qsizetype end = paragraph.start + paragraph.length;
    while (run < document.runs.size() &&
           document.runs[run].start + document.runs[run].length <= paragraph.start) {
      ++run;
    }
    for (qsizetype r = run; r < document.runs.size() && document.runs[r].start < end; ++r) {
      const AttributeRun& piece = document.runs[r];
      const qsizetype from = std::max(piece.start, paragraph.start);
      const qsizetype to = std::min(piece.start + piece.length, end);
      if (from >= to) continue;  // an empty line inside a run
      const CharAttributes& a = piece.attributes;
      // A FONT tag without a name leaves the text in the default font.
      const int font = fonts.IndexOf(a.fontName.isEmpty() ? defaults.fontName : a.fontName);
      AppendFormatted(body, text.mid(from, to - from), a, font, colors.IndexOf(a.color),
                      ShownPointSize(a.size, defaultSize));
    }
  }

  QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
  fonts.Write(rtf);
  colors.Write(rtf);
  rtf += body;
  rtf += "\n}\n";
  return rtf;
}

}  // namespace tavrin
