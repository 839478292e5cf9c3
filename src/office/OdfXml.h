#pragma once
// The XML parts of the ODF documents: one writer that knows the namespaces
// of OpenDocument and how its text elements spell spaces, tabs and line
// breaks.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QXmlStreamWriter>

namespace tavrin {

// The text without the characters an XML document cannot hold (controls
// other than tab, LF and CR, unpaired surrogates, U+FFFE and U+FFFF): a
// caption may hold anything, and one such character would make the whole
// document unreadable.
QString XmlSafe(QStringView text);

class OdfXml {
 public:
  OdfXml();
  OdfXml(const OdfXml&) = delete;
  OdfXml& operator=(const OdfXml&) = delete;

  // The root element, with the namespaces of every ODF part and the ODF
  // version.
  void StartRoot(const char* name);
  void Start(const char* name) { xml_.writeStartElement(QLatin1String(name)); }
  void Attr(const char* name, const QString& value) { xml_.writeAttribute(QLatin1String(name), value); }
  void Attr(const char* name, const char* value) { Attr(name, QString::fromUtf8(value)); }
  void End() { xml_.writeEndElement(); }
  // An element without content: Empty("text:tab").
  void Empty(const char* name) { xml_.writeEmptyElement(QLatin1String(name)); }

  // The font-face declarations of every document we write: Arial alone.
  void ArialFontFace();

  // Text inside a paragraph or span: a run of spaces that ODF would fold
  // becomes text:s, a tab text:tab, and CR, LF or CR LF text:line-break.
  void Text(QStringView text);
  // <text:p text:style-name="style">text</text:p>; no style attribute when
  // `style` is empty.
  void Paragraph(const char* style, QStringView text);

  // Closes what is open and gives the document.
  QByteArray Finish();

 private:
  QByteArray bytes_;
  QXmlStreamWriter xml_;
};

// Lengths in ODF's units: "12pt", "4.25cm".
QString Pt(double points);
QString Cm(double centimetres);

}  // namespace tavrin
