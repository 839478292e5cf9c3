/*
 * Turns a Spreadsheet into the content.xml and styles.xml of an ODS package, and adds a meta.xml
 * titled with the sheet name. Cell formats, column widths and header or footer fonts are each
 * collected into vectors through StyleIndex, which numbers distinct values from 1. The numbered
 * automatic styles are written from those vectors, and the body then looks each value up again to
 * name its style. The body walks the cells in row-then-column order and fills gaps with repeated
 * empty rows and cells.
 */
#include "office/OdsFile.h"

#include "office/OdfXml.h"
#include "office/Spreadsheet.h"

#include <algorithm>

namespace tavrin {
namespace {

// Thin lines, a quarter of a millimetre.
const QString kBorder = QStringLiteral("0.71pt solid #000000");
// Left margin per indent level: Indent 2 gives a margin of 20.00pt.
constexpr double kIndentPt = 10;
// The width Calc gives a column nobody sized.
constexpr double kDefaultColumnCm = 2.258;
// About 28.35 points per centimetre, so a 72pt column becomes 2.540cm.
constexpr double kPointsPerCm = 72 / 2.54;

// Formats get numbered styles in the order they are first used.
template <typename T>
int StyleIndex(std::vector<T>& styles, const T& value) {
  // T needs operator==. A value seen before gets its old number and a new one is appended, so the
  // first distinct value is 1 and the second is 2.
  const auto it = std::find(styles.begin(), styles.end(), value);
  if (it != styles.end()) return int(it - styles.begin()) + 1;
  styles.push_back(value);
  return int(styles.size());
}

QString Colour(const QColor& c) { return c.name(QColor::HexRgb); }

void FontProperties(OdfXml& xml, double size, bool bold, bool italic, const QColor& colour) {
  xml.Empty("style:text-properties");
  xml.Attr("style:font-name", "Arial");
  xml.Attr("fo:font-size", Pt(size));
  xml.Attr("fo:font-weight", bold ? "bold" : "normal");
  xml.Attr("fo:font-style", italic ? "italic" : "normal");
  // An invalid colour writes no fo:color.
  if (colour.isValid()) xml.Attr("fo:color", Colour(colour));
}

void CellStyle(OdfXml& xml, int index, const CellFormat& f) {
  xml.Start("style:style");
  xml.Attr("style:name", QStringLiteral("ce%1").arg(index));
  xml.Attr("style:family", "table-cell");
  xml.Attr("style:parent-style-name", "Default");
  xml.Empty("style:table-cell-properties");
  if (f.Background.isValid()) xml.Attr("fo:background-color", Colour(f.Background));
  if (f.BorderLeft) xml.Attr("fo:border-left", kBorder);
  if (f.BorderRight) xml.Attr("fo:border-right", kBorder);
  if (f.BorderTop) xml.Attr("fo:border-top", kBorder);
  if (f.BorderBottom) xml.Attr("fo:border-bottom", kBorder);
  if (f.Wrap) xml.Attr("fo:wrap-option", "wrap");
  if (f.HiddenInPrint) xml.Attr("style:print-content", "false");
  // Set only with an explicit alignment, together with the fo:text-align written below.
  if (f.Alignment != CellFormat::Align::Default) xml.Attr("style:text-align-source", "fix");
  if (f.Alignment != CellFormat::Align::Default || f.Indent > 0) {
    xml.Empty("style:paragraph-properties");
    if (f.Alignment != CellFormat::Align::Default)
      xml.Attr("fo:text-align", f.Alignment == CellFormat::Align::Right ? "end" : "start");
    if (f.Indent > 0) xml.Attr("fo:margin-left", Pt(f.Indent * kIndentPt));
  }
  FontProperties(xml, f.FontSize, f.Bold, f.Italic, f.Colour);
  xml.End();
}

void CellContent(OdfXml& xml, const SheetCell& cell) {
  // A cell cannot hold a tab: the office programs would drop it and join the
  // words on either side.
  QString text = cell.Text;
  text.replace(u'\t', u' ');
  // Each line becomes its own text:p. With a link, every line is wrapped in a text:a carrying the
  // same href.
  for (QStringView line : QStringView(text).split(u'\n')) {
    if (cell.Link.isEmpty()) {
      xml.Paragraph("", line);
      continue;
    }
    xml.Start("text:p");
    xml.Start("text:a");
    xml.Attr("xlink:type", "simple");
    xml.Attr("xlink:href", cell.Link);
    xml.Text(line);
    xml.End();
    xml.End();
  }
}

// Writes one row holding a single empty cell, repeated `count` times. When the first cell is in
// row 2, EmptyRows(xml, 2) covers rows 0 and 1.
void EmptyRows(OdfXml& xml, int count) {
  xml.Start("table:table-row");
  if (count > 1) xml.Attr("table:number-rows-repeated", QString::number(count));
  xml.Empty("table:table-cell");
  xml.End();
}

QByteArray Content(const Spreadsheet& sheet) {
  std::vector<CellFormat> formats;
  // Every format is registered here, before any XML is written, so the automatic styles can come
  // ahead of the body; the lookup at each cell later finds the same number.
  for (const auto& [at, cell] : sheet.Cells()) StyleIndex(formats, cell.Format);
  std::vector<double> widths;  // centimetres; style co<n> is widths[n - 1]
  int lastColumn = 0;
  // Columns run from 0 to the highest column that holds a cell or has a set width.
  for (const auto& [at, cell] : sheet.Cells()) lastColumn = std::max(lastColumn, at.second);
  if (!sheet.ColumnWidths().empty()) lastColumn = std::max(lastColumn, sheet.ColumnWidths().rbegin()->first);
  std::vector<int> columnStyles;
  for (int column = 0; column <= lastColumn; ++column) {
    const auto it = sheet.ColumnWidths().find(column);
    // Set widths are in points and are converted to centimetres. Columns with equal widths share
    // one co style.
    columnStyles.push_back(
        StyleIndex(widths, it == sheet.ColumnWidths().end() ? kDefaultColumnCm : it->second / kPointsPerCm));
  }

  OdfXml xml;
  xml.StartRoot("office:document-content");
  xml.ArialFontFace();
  xml.Start("office:automatic-styles");
  for (std::size_t i = 0; i < widths.size(); ++i) {
    xml.Start("style:style");
    xml.Attr("style:name", QStringLiteral("co%1").arg(i + 1));
    xml.Attr("style:family", "table-column");
    xml.Empty("style:table-column-properties");
    xml.Attr("fo:break-before", "auto");
    xml.Attr("style:column-width", Cm(widths[i]));
    xml.End();
  }
  xml.Start("style:style");
  xml.Attr("style:name", "ro1");
  xml.Attr("style:family", "table-row");
  xml.Empty("style:table-row-properties");
  xml.Attr("style:use-optimal-row-height", "true");
  xml.Attr("fo:break-before", "auto");
  xml.End();
  xml.Start("style:style");
  xml.Attr("style:name", "ta1");
  xml.Attr("style:family", "table");
  xml.Attr("style:master-page-name", "Default");
  xml.Empty("style:table-properties");
  xml.Attr("table:display", "true");
  xml.End();
  for (std::size_t i = 0; i < formats.size(); ++i) CellStyle(xml, int(i) + 1, formats[i]);
  xml.End();

  xml.Start("office:body");
  xml.Start("office:spreadsheet");
  xml.Start("table:table");
  xml.Attr("table:name", XmlSafe(sheet.SheetName));
  xml.Attr("table:style-name", "ta1");
  // Writes one table-column per column from 0 to lastColumn, in order, each naming its co style.
  for (int style : columnStyles) {
    xml.Empty("table:table-column");
    xml.Attr("table:style-name", QStringLiteral("co%1").arg(style));
  }
  int nextRow = 0;
  auto it = sheet.Cells().begin();
  // The cells must be ordered by row, then column: the inner loop takes every cell of one row
  // before moving on.
  while (it != sheet.Cells().end()) {
    const int row = it->first.first;
    if (row > nextRow) EmptyRows(xml, row - nextRow);
    xml.Start("table:table-row");
    xml.Attr("table:style-name", "ro1");
    int nextColumn = 0;
    for (; it != sheet.Cells().end() && it->first.first == row; ++it) {
      const int column = it->first.second;
      // A gap becomes one empty cell with a repeat count: cells in columns 0 and 3 give a count of
      // 2, covering columns 1 and 2.
      if (column > nextColumn) {
        xml.Empty("table:table-cell");
        if (column - nextColumn > 1) xml.Attr("table:number-columns-repeated", QString::number(column - nextColumn));
      }
      xml.Start("table:table-cell");
      xml.Attr("table:style-name", QStringLiteral("ce%1").arg(StyleIndex(formats, it->second.Format)));
      xml.Attr("office:value-type", "string");
      CellContent(xml, it->second);
      xml.End();
      nextColumn = column + 1;
    }
    xml.End();
    nextRow = row + 1;
  }
  if (nextRow == 0) EmptyRows(xml, 1);  // a table needs a row
  return xml.Finish();
}

struct RegionFont {
  double size;
  bool bold;
  bool italic;
  QColor colour;
  bool operator==(const RegionFont&) const = default;
};

// Two regions share a T style only when size, weight, slant and colour all match.
RegionFont FontOf(const PageRegion& region) { return {region.FontSize, region.Bold, region.Italic, region.Colour}; }

// Each line of a region is a paragraph of its own, in the region's font.
void Region(OdfXml& xml, const char* element, const PageRegion& region, std::vector<RegionFont>& fonts) {
  const QString style = QStringLiteral("T%1").arg(StyleIndex(fonts, FontOf(region)));
  const auto startLine = [&] {
    xml.Start("text:p");
    xml.Start("text:span");
    xml.Attr("text:style-name", style);
  };
  const auto endLine = [&] {
    xml.End();
    xml.End();
  };
  xml.Start(element);
  startLine();
  for (const PageRun& run : region.Runs) {
    switch (run.What) {
      case PageRun::Kind::Text: {
        // A newline inside a text run closes the current paragraph and opens a new one in the same
        // span style, so "A\nB" gives two paragraphs. Separate runs otherwise continue on the same
        // line.
        const QList<QStringView> lines = QStringView(run.Text).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
          if (i > 0) {
            endLine();
            startLine();
          }
          xml.Text(lines[i]);
        }
        break;
      }
      case PageRun::Kind::PageNumber:
        xml.Start("text:page-number");
        xml.Text(u"1");
        xml.End();
        break;
      case PageRun::Kind::PageCount:
        xml.Start("text:page-count");
        xml.Text(u"1");
        xml.End();
        break;
    }
  }
  endLine();
  xml.End();
}

void HeaderOrFooter(OdfXml& xml, const char* element, const std::array<PageRegion, 3>& regions,
                    std::vector<RegionFont>& fonts) {
  xml.Start(element);
  // Regions are written left, centre, right, the same order Styles numbered their fonts in.
  Region(xml, "style:region-left", regions[0], fonts);
  Region(xml, "style:region-center", regions[1], fonts);
  Region(xml, "style:region-right", regions[2], fonts);
  xml.End();
}

QByteArray Styles(const Spreadsheet& sheet) {
  const PageSetup& page = sheet.Page;
  // The text styles of the header and footer regions, numbered before the
  // regions refer to them.
  std::vector<RegionFont> fonts;
  // Fonts are numbered header before footer and left to right within each, the order
  // HeaderOrFooter visits them, so these numbers are the ones the regions look up.
  for (const auto* regions : {&page.Header, &page.Footer})
    for (const PageRegion& region : *regions) StyleIndex(fonts, FontOf(region));

  OdfXml xml;
  xml.StartRoot("office:document-styles");
  xml.ArialFontFace();
  xml.Start("office:styles");
  xml.Start("style:default-style");
  xml.Attr("style:family", "table-cell");
  FontProperties(xml, 10, false, false, QColor());
  xml.End();
  xml.Start("style:style");
  xml.Attr("style:name", "Default");
  xml.Attr("style:family", "table-cell");
  xml.End();
  xml.End();

  xml.Start("office:automatic-styles");
  xml.Start("style:page-layout");
  xml.Attr("style:name", "pm1");
  xml.Empty("style:page-layout-properties");
  // These are A4 dimensions in centimetres; landscape swaps the width and height.
  xml.Attr("fo:page-width", Cm(page.Landscape ? 29.7 : 21.0));
  xml.Attr("fo:page-height", Cm(page.Landscape ? 21.0 : 29.7));
  xml.Attr("style:print-orientation", page.Landscape ? "landscape" : "portrait");
  xml.Start("style:header-style");
  xml.Empty("style:header-footer-properties");
  xml.Attr("fo:min-height", Cm(0.75));
  xml.Attr("fo:margin-bottom", Cm(0.25));
  xml.End();
  xml.Start("style:footer-style");
  xml.Empty("style:header-footer-properties");
  xml.Attr("fo:min-height", Cm(0.75));
  xml.Attr("fo:margin-top", Cm(0.25));
  xml.End();
  xml.End();
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    xml.Start("style:style");
    xml.Attr("style:name", QStringLiteral("T%1").arg(i + 1));
    xml.Attr("style:family", "text");
    FontProperties(xml, fonts[i].size, fonts[i].bold, fonts[i].italic, fonts[i].colour);
    xml.End();
  }
  xml.End();

  xml.Start("office:master-styles");
  xml.Start("style:master-page");
  xml.Attr("style:name", "Default");
  xml.Attr("style:page-layout-name", "pm1");
  HeaderOrFooter(xml, "style:header", page.Header, fonts);
  HeaderOrFooter(xml, "style:footer", page.Footer, fonts);
  // The master page and the root are still open here; Finish closes them.
  return xml.Finish();
}

}  // namespace

OdfPackage OdsPackage(const Spreadsheet& sheet) {
  OdfPackage package(kOdsMimeType);
  package.AddXml(QStringLiteral("content.xml"), Content(sheet));
  package.AddXml(QStringLiteral("styles.xml"), Styles(sheet));
  package.AddMeta(sheet.SheetName);
  return package;
}

void WriteOds(const Spreadsheet& sheet, const QString& path) { OdsPackage(sheet).Save(path); }

}  // namespace tavrin
