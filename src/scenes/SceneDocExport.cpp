/*
 * Builds the scene documents as OpenDocument text. Each AddScene packs the scene's thumbnail into
 * the package at once and keeps only the scene's number, detail lines, picture name and size. At
 * Close, FinishedPackage adds content.xml from Content, styles.xml from Styles and the metadata.
 * The Writer subclass then saves that package as it is, and the Word subclass hands it to the
 * office converter for ".doc". Content and Styles both branch on layout_, which decides the column
 * widths, the paddings, the cell structure and the page-number fields.
 */
#include "scenes/SceneDocExport.h"

#include "base/Paths.h"
#include "office/OdfXml.h"
#include "office/OfficeConverter.h"
#include "scenes/SceneClass.h"

namespace tavrin {
namespace {

// Scenes per grid row. The column styles, the step of the row loop and the count of blank cells in
// the last row all rely on it.
constexpr int kGridColumns = 4;
// A4 portrait with 2 cm margins leaves 17 cm; Word's grid columns are 120
// points wide.
constexpr double kTextWidthCm = 17.0;
// 120 / 72 * 2.54 is about 4.233 cm, so four columns take about 16.93 cm, just inside the 17 cm
// text width.
constexpr double kWordColumnCm = 120 / 72.0 * 2.54;
// The pictures fill the width of a grid cell, less its padding.
constexpr double kPictureWidthCm = 4.0;
// The same border is used on every grid cell and every nested scene cell.
const QString kLine = QStringLiteral("0.5pt solid #000000");

// Writes a text-properties element into the style that is open, with Arial at `size` points.
void TextStyle(OdfXml& xml, double size, bool bold, bool italic, const char* colour) {
  xml.Empty("style:text-properties");
  xml.Attr("style:font-name", "Arial");
  xml.Attr("fo:font-size", Pt(size));
  xml.Attr("fo:font-weight", bold ? "bold" : "normal");
  xml.Attr("fo:font-style", italic ? "italic" : "normal");
  // An empty colour string writes no fo:color, so the text keeps the colour it inherits.
  if (*colour) xml.Attr("fo:color", colour);
}

// An automatic paragraph style based on Standard. With keepWithNext, the paragraph stays on the
// same page as the one after it.
void ParagraphStyle(OdfXml& xml, const char* name, double size, bool bold, const char* colour, const char* align,
                    bool keepWithNext = false) {
  xml.Start("style:style");
  xml.Attr("style:name", name);
  xml.Attr("style:family", "paragraph");
  xml.Attr("style:parent-style-name", "Standard");
  xml.Empty("style:paragraph-properties");
  xml.Attr("fo:text-align", align);
  if (keepWithNext) xml.Attr("fo:keep-with-next", "always");
  TextStyle(xml, size, bold, false, colour);
  xml.End();
}

// A fixed-width, left-aligned table with all four margins at 0, so the grid starts exactly at the
// page's left margin.
void TableStyle(OdfXml& xml, const char* name, double widthCm) {
  xml.Start("style:style");
  xml.Attr("style:name", name);
  xml.Attr("style:family", "table");
  xml.Empty("style:table-properties");
  xml.Attr("style:width", Cm(widthCm));
  xml.Attr("table:align", "left");
  for (const char* margin : {"fo:margin-left", "fo:margin-right", "fo:margin-top", "fo:margin-bottom"})
    xml.Attr(margin, Cm(0));
  xml.End();
}

void ColumnStyle(OdfXml& xml, const char* name, double widthCm) {
  xml.Start("style:style");
  xml.Attr("style:name", name);
  xml.Attr("style:family", "table-column");
  xml.Empty("style:table-column-properties");
  xml.Attr("style:column-width", Cm(widthCm));
  xml.End();
}

// Rows that may not break across pages.
void UnsplitRowStyle(OdfXml& xml, const char* name) {
  xml.Start("style:style");
  xml.Attr("style:name", name);
  xml.Attr("style:family", "table-row");
  xml.Empty("style:table-row-properties");
  xml.Attr("fo:keep-together", "always");
  xml.End();
}

// One padding value for all sides, plus the kLine border. Content subtracts twice this padding
// when it sizes what goes inside the cell.
void CellStyle(OdfXml& xml, const char* name, double paddingCm) {
  xml.Start("style:style");
  xml.Attr("style:name", name);
  xml.Attr("style:family", "table-cell");
  xml.Empty("style:table-cell-properties");
  xml.Attr("fo:padding", Cm(paddingCm));
  xml.Attr("fo:border", kLine);
  xml.End();
}

// A cell holding only an empty paragraph. These cells pad a short last row so that every grid row
// has kGridColumns cells.
void EmptyCell(OdfXml& xml, const char* style) {
  xml.Start("table:table-cell");
  xml.Attr("table:style-name", style);
  xml.Empty("text:p");
  xml.End();
}

}  // namespace

// Six lines. Start and end are joined with " - ", and the duration gets the "Duration = " prefix;
// the other four fields are used as they are.
QStringList SceneDetailLines(const TSceneClass& scene) {
  return {scene.StartText + QStringLiteral(" - ") + scene.EndText, QStringLiteral("Duration = ") + scene.DurationText,
          scene.DatecodeText, scene.TimecodeText, scene.Title, scene.SubTitle};
}

SceneDocWriter::SceneDocWriter(Layout layout, const QString& videoPath, const QString& destination)
    : destination_(destination), layout_(layout), videoPath_(videoPath), package_(kOdtMimeType) {}

void SceneDocWriter::AddScene(const TSceneClass& scene) {
  // The picture is packed now, so that a long list does not keep every
  // bitmap until the end.
  const QString picture = package_.AddPicture(scene.Thumbnail);
  // The thumbnail's size is kept so that Content can give the frame the right height without the
  // bitmap.
  items_.push_back({scene.Number, SceneDetailLines(scene), picture, scene.Thumbnail.size()});
}

// The parts are added in this order: content, styles, then the metadata named after the video
// file.
OdfPackage& SceneDocWriter::FinishedPackage() {
  package_.AddXml(QStringLiteral("content.xml"), Content());
  package_.AddXml(QStringLiteral("styles.xml"), Styles());
  package_.AddMeta(ExtractFileName(videoPath_));
  return package_;
}

QByteArray SceneDocWriter::Content() const {
  const bool writer = layout_ == Layout::Writer;
  OdfXml xml;
  xml.StartRoot("office:document-content");
  xml.ArialFontFace();

  xml.Start("office:automatic-styles");
  // The title is left-aligned in the Writer layout and centred in the Word layout.
  ParagraphStyle(xml, "Title", 16, true, "#800000", writer ? "start" : "center");
  // Gap1 and Gap2 style the two empty paragraphs written below the title. Their font size sets how
  // much space they take.
  ParagraphStyle(xml, "Gap1", writer ? 6 : 8, false, "", "start");
  ParagraphStyle(xml, "Gap2", 8, false, "", "start");
  ParagraphStyle(xml, "Cell", 8, false, "", "start");
  // Keep-with-next is used only in the Word layout, where a scene's head and picture are
  // consecutive paragraphs of one cell.
  ParagraphStyle(xml, "Head", 8, false, "", "start", !writer);
  // In the Writer layout the column is 17 / 4 = 4.25 cm, so the grid is 17 cm wide. In the Word
  // layout it is about 4.233 cm, and the grid is about 16.93 cm.
  const double columnCm = writer ? kTextWidthCm / kGridColumns : kWordColumnCm;
  TableStyle(xml, "Grid", columnCm * kGridColumns);
  ColumnStyle(xml, "GridColumn", columnCm);
  UnsplitRowStyle(xml, "GridRow");
  // The padding here and the 0.075 below must match. The nested scene table is sized from this
  // Writer padding.
  CellStyle(xml, "GridCell", writer ? 0.075 : 0.1);
  if (writer) {
    // 4.25 - 2 * 0.075 = 4.1 cm, the grid cell's inner width. After the scene cell's 0.025 cm
    // padding on each side, 4.05 cm is left, which holds the 4 cm picture.
    const double innerCm = columnCm - 2 * 0.075;
    TableStyle(xml, "Scene", innerCm);
    ColumnStyle(xml, "SceneColumn", innerCm);
    CellStyle(xml, "SceneCell", 0.025);
  }
  // The style for the picture frames: an as-char frame whose top is aligned to the text baseline.
  xml.Start("style:style");
  xml.Attr("style:name", "Picture");
  xml.Attr("style:family", "graphic");
  xml.Empty("style:graphic-properties");
  xml.Attr("style:vertical-pos", "top");
  xml.Attr("style:vertical-rel", "baseline");
  xml.End();
  // Closes office:automatic-styles.
  xml.End();

  xml.Start("office:body");
  xml.Start("office:text");
  // The title is the video's file name.
  xml.Paragraph("Title", ExtractFileName(videoPath_));
  xml.Paragraph("Gap1", u"");
  xml.Paragraph("Gap2", u"");

  // The number shown is the scene's Number as it was when AddScene copied it.
  const auto head = [&](const Item& item) { xml.Paragraph("Head", QStringLiteral("Scene n°%1").arg(item.number)); };
  const auto picture = [&](const Item& item) {
    xml.Start("text:p");
    xml.Attr("text:style-name", "Cell");
    // A frame is written only when there is a picture name and a non-empty size. This also keeps a
    // zero width out of the height division. Without a picture, the paragraph stays empty, so the
    // cell still has its place.
    if (!item.picture.isEmpty() && !item.pictureSize.isEmpty()) {
      xml.Start("draw:frame");
      xml.Attr("draw:style-name", "Picture");
      xml.Attr("draw:name", QStringLiteral("Scene %1").arg(item.number));
      xml.Attr("text:anchor-type", "as-char");
      xml.Attr("svg:width", Cm(kPictureWidthCm));
      // The height keeps the thumbnail's aspect ratio. For example, a 320 x 240 thumbnail gives
      // 4.0 * 240 / 320 = 3.0 cm.
      xml.Attr("svg:height", Cm(kPictureWidthCm * item.pictureSize.height() / item.pictureSize.width()));
      xml.Empty("draw:image");
      xml.Attr("xlink:href", item.picture);
      xml.Attr("xlink:type", "simple");
      xml.Attr("xlink:show", "embed");
      xml.Attr("xlink:actuate", "onLoad");
      xml.End();
    }
    xml.End();
  };
  const auto details = [&](const Item& item) {
    for (const QString& line : item.lines) xml.Paragraph("Cell", line);
  };
  // Opens a cell but leaves it open; each caller writes the cell's contents and then ends it.
  const auto cell = [&](const char* style) {
    xml.Start("table:table-cell");
    xml.Attr("table:style-name", style);
    xml.Attr("office:value-type", "string");
  };

  xml.Start("table:table");
  xml.Attr("table:name", "Scenes");
  xml.Attr("table:style-name", "Grid");
  xml.Empty("table:table-column");
  xml.Attr("table:style-name", "GridColumn");
  // One column element, repeated kGridColumns times.
  xml.Attr("table:number-columns-repeated", QString::number(kGridColumns));
  // Takes the items in groups of four. With 10 items, first is 0, 4 and 8; the last group has end
  // = 10 and blanks = 8 + 4 - 10 = 2.
  for (std::size_t first = 0; first < items_.size(); first += kGridColumns) {
    const std::size_t end = std::min(items_.size(), first + kGridColumns);
    const int blanks = int(first + kGridColumns - end);
    // Writer layout: one grid row per group. Each cell holds a nested one-column table with three
    // unsplittable rows: head, picture and details.
    if (writer) {
      xml.Start("table:table-row");
      xml.Attr("table:style-name", "GridRow");
      for (std::size_t i = first; i < end; ++i) {
        cell("GridCell");
        xml.Start("table:table");
        // Nested tables are named by their position in the list (Scene1, Scene2, …), not by the
        // scene's Number.
        xml.Attr("table:name", QStringLiteral("Scene%1").arg(i + 1));
        xml.Attr("table:style-name", "Scene");
        xml.Empty("table:table-column");
        xml.Attr("table:style-name", "SceneColumn");
        for (int part = 0; part < 3; ++part) {
          xml.Start("table:table-row");
          xml.Attr("table:style-name", "GridRow");
          cell("SceneCell");
          if (part == 0) head(items_[i]);
          if (part == 1) picture(items_[i]);
          if (part == 2) details(items_[i]);
          // The two Ends close the scene cell and its row.
          xml.End();
          xml.End();
        }
        // These close the nested table and then the grid cell that holds it.
        xml.End();
        xml.End();
      }
      for (int i = 0; i < blanks; ++i) EmptyCell(xml, "GridCell");
      xml.End();
    } else {
      xml.Start("table:table-row");
      for (std::size_t i = first; i < end; ++i) {
        cell("GridCell");
        head(items_[i]);
        picture(items_[i]);
        xml.End();
      }
      for (int i = 0; i < blanks; ++i) EmptyCell(xml, "GridCell");
      xml.End();
      // This row's cells are in the same order as the cells of the row above, so each scene's
      // details sit under its picture.
      xml.Start("table:table-row");
      xml.Attr("table:style-name", "GridRow");
      for (std::size_t i = first; i < end; ++i) {
        cell("GridCell");
        details(items_[i]);
        xml.End();
      }
      for (int i = 0; i < blanks; ++i) EmptyCell(xml, "GridCell");
      xml.End();
    }
  }
  if (items_.empty()) {
    // A table needs a row; a video without scenes shows an empty grid row.
    xml.Start("table:table-row");
    for (int i = 0; i < kGridColumns; ++i) EmptyCell(xml, "GridCell");
    xml.End();
  }
  xml.End();
  xml.Paragraph("Cell", u"");
  return xml.Finish();
}

// Writes the shared styles: Standard (8 pt Arial) and Footer, an A4 portrait page with 2 cm
// margins, and the master page whose footer carries the export text.
QByteArray SceneDocWriter::Styles() const {
  const bool writer = layout_ == Layout::Writer;
  OdfXml xml;
  xml.StartRoot("office:document-styles");
  xml.ArialFontFace();

  xml.Start("office:styles");
  xml.Start("style:style");
  xml.Attr("style:name", "Standard");
  xml.Attr("style:family", "paragraph");
  xml.Attr("style:class", "text");
  TextStyle(xml, 8, false, false, "");
  xml.End();
  xml.Start("style:style");
  xml.Attr("style:name", "Footer");
  xml.Attr("style:family", "paragraph");
  xml.Attr("style:parent-style-name", "Standard");
  xml.Attr("style:class", "extra");
  xml.Start("style:paragraph-properties");
  xml.Start("style:tab-stops");
  xml.Empty("style:tab-stop");
  // The centre tab stop is at 8.5 cm and the right one at 17 cm, the text width.
  xml.Attr("style:position", Cm(kTextWidthCm / 2));
  xml.Attr("style:type", "center");
  xml.Empty("style:tab-stop");
  xml.Attr("style:position", Cm(kTextWidthCm));
  xml.Attr("style:type", "right");
  xml.End();
  xml.End();
  TextStyle(xml, 8, false, true, "#000000");
  xml.End();
  xml.End();

  xml.Start("office:automatic-styles");
  xml.Start("style:page-layout");
  xml.Attr("style:name", "pm1");
  xml.Empty("style:page-layout-properties");
  // 21 cm less two 2 cm margins leaves the 17 cm that kTextWidthCm assumes.
  xml.Attr("fo:page-width", Cm(21));
  xml.Attr("fo:page-height", Cm(29.7));
  xml.Attr("style:print-orientation", "portrait");
  for (const char* margin : {"fo:margin-left", "fo:margin-right", "fo:margin-top", "fo:margin-bottom"})
    xml.Attr(margin, Cm(2));
  xml.Start("style:footer-style");
  xml.Empty("style:header-footer-properties");
  xml.Attr("fo:min-height", Cm(0));
  xml.Attr("fo:margin-top", Cm(0.5));
  xml.End();
  xml.End();
  xml.End();

  xml.Start("office:master-styles");
  xml.Start("style:master-page");
  xml.Attr("style:name", "Standard");
  xml.Attr("style:page-layout-name", "pm1");
  xml.Start("style:footer");
  xml.Start("text:p");
  xml.Attr("text:style-name", "Footer");
  xml.Text(OfficeFooterText(videoPath_));
  // Only the Writer layout puts page fields in the footer. The two tabs move "Page n on m" to the
  // right-hand tab stop.
  if (writer) {
    xml.Text(u"\t\tPage ");
    xml.Start("text:page-number");
    xml.Attr("style:num-format", "1");
    xml.Attr("text:select-page", "current");
    // The "1" is the field's shown text until the reader fills in the current page.
    xml.Text(u"1");
    xml.End();
    xml.Text(u" on ");
    xml.Start("text:page-count");
    xml.Attr("style:num-format", "1");
    xml.Text(u"1");
    xml.End();
  }
  return xml.Finish();
}

// The Writer layout saves the package directly, with no conversion.
void TWriteOoWriter::Close() { FinishedPackage().Save(destination_); }

TWriteWord::TWriteWord(const QString& videoPath, const QString& destination)
    : SceneDocWriter(Layout::Word, videoPath, destination) {
  // Throwing here stops the export before any scenes are gathered when no converter is available.
  if (!OfficeConverterAvailable()) throw OfficeUnavailable();
}

// The finished package is converted to the Doc format and written to the destination.
void TWriteWord::Close() { SaveConverted(FinishedPackage(), OfficeFormat::Doc, destination_); }

}  // namespace tavrin
