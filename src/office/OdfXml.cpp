/*
 * Builds ODF XML parts with a QXmlStreamWriter that writes into an in-memory byte array. StartRoot
 * declares every namespace in the table on the root element. Text first passes the text through
 * XmlSafe to strip characters XML cannot hold, then turns spaces, tabs and line breaks into ODF's
 * elements. Finish closes whatever elements are still open and hands back the bytes.
 */
#include "office/OdfXml.h"

namespace tavrin {
namespace {

struct Namespace {
  const char* prefix;
  const char* uri;
};
const Namespace kNamespaces[] = {
    {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
    {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    {"xlink", "http://www.w3.org/1999/xlink"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
};

// Takes one UTF-16 unit; the caller deals with surrogates before this is reached.
bool XmlAllows(char32_t c) {
  if (c < 0x20) return c == u'\t' || c == u'\n' || c == u'\r';
  return c != 0xFFFE && c != 0xFFFF;
}

}  // namespace

QString XmlSafe(QStringView text) {
  QString safe;
  safe.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A high surrogate is kept only together with the low one that follows it. Any other surrogate
    // is dropped, and so is each unit XmlAllows refuses, so "a\x01b" gives "ab".
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      safe += c;
      safe += text[++i];
    } else if (!c.isSurrogate() && XmlAllows(c.unicode())) {
      safe += c;
    }
  }
  return safe;
}

// bytes_ is declared before xml_, so the buffer already exists when the writer is bound to it.
OdfXml::OdfXml() : xml_(&bytes_) { xml_.writeStartDocument(); }

void OdfXml::StartRoot(const char* name) {
  Start(name);
  for (const Namespace& ns : kNamespaces)
    xml_.writeAttribute(QStringLiteral("xmlns:") + QLatin1String(ns.prefix), QLatin1String(ns.uri));
  Attr("office:version", "1.2");
}

void OdfXml::ArialFontFace() {
  Start("office:font-face-decls");
  Empty("style:font-face");
  Attr("style:name", "Arial");
  Attr("svg:font-family", "Arial");
  Attr("style:font-family-generic", "swiss");
  End();
}

void OdfXml::Text(QStringView raw) {
  const QString text = XmlSafe(raw);
  QString run;  // characters waiting to be written
  const auto flush = [&] {
    if (!run.isEmpty()) xml_.writeCharacters(run);
    run.clear();
  };
  // Spaces at the start of a line, after a tab, at the end, or after another
  // space would be folded away; only a single space between words survives.
  bool lineStart = true;
  // Tracing "  a  b ": the two leading spaces become <text:s text:c="2"/> and "a" is written. The
  // inner pair keeps one space as text and adds <text:s/>, then "b" is written, and the trailing
  // space becomes <text:s/>.
  for (qsizetype i = 0; i < text.size();) {
    const QChar c = text[i];
    if (c == u' ') {
      qsizetype n = 1;
      while (i + n < text.size() && text[i + n] == u' ') ++n;
      const bool atEnd = i + n == text.size();
      qsizetype kept = 0;
      if (!lineStart && !atEnd) {
        run += u' ';
        kept = 1;
      }
      if (n > kept) {
        flush();
        xml_.writeEmptyElement(QStringLiteral("text:s"));
        if (n - kept > 1) xml_.writeAttribute(QStringLiteral("text:c"), QString::number(n - kept));
      }
      i += n;
      lineStart = false;
    } else if (c == u'\t') {
      flush();
      Empty("text:tab");
      ++i;
      lineStart = true;
    } else if (c == u'\r' || c == u'\n') {
      flush();
      Empty("text:line-break");
      // CR LF yields one line break, not two.
      i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
      lineStart = true;
    } else {
      run += c;
      ++i;
      lineStart = false;
    }
  }
  flush();
}

void OdfXml::Paragraph(const char* style, QStringView text) {
  Start("text:p");
  // `style` must not be null; an empty string writes no attribute.
  if (*style) Attr("text:style-name", style);
  Text(text);
  End();
}

QByteArray OdfXml::Finish() {
  xml_.writeEndDocument();
  return bytes_;
}

// Uses fixed decimals: Pt(12) gives "12.00pt" and Cm(4.25) gives "4.250cm".
QString Pt(double points) { return QString::number(points, 'f', 2) + QStringLiteral("pt"); }
QString Cm(double centimetres) { return QString::number(centimetres, 'f', 3) + QStringLiteral("cm"); }

}  // namespace tavrin
