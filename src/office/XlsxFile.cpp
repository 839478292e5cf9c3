/*
 * Writes a Spreadsheet as an .xlsx workbook through libxlsxwriter. WriteXlsx has Write fill a
 * PendingFile's temporary path and commits it only when Write returns without throwing. Write sets
 * the page, the header and footer codes and the column widths, then writes every cell with a
 * format that Formats makes once for each distinct CellFormat. Every libxlsxwriter error becomes
 * an IoError that names the caller's path, not the temporary one.
 */
#include "office/XlsxFile.h"

#include "base/IoError.h"
#include "office/OdfXml.h"
#include "base/PendingFile.h"
#include "office/Spreadsheet.h"

#include <QFile>
#include <memory>
#include <vector>
#include <xlsxwriter.h>

namespace tavrin {
namespace {

constexpr int kPaperA4 = 9;

// Deleter for the workbook's unique_ptr, so that a workbook left through an exception is still
// closed and freed.
struct WorkbookCloser {
  void operator()(lxw_workbook* book) const { workbook_close(book); }
};

// Drops the alpha byte of QRgb's 0xAARRGGBB, leaving the 0xRRGGBB that libxlsxwriter takes.
std::uint32_t Rgb(const QColor& c) { return std::uint32_t(c.rgb() & 0xFFFFFF); }

// Column widths count characters of the workbook's default font (Calibri
// 11: 7 pixels a digit, 5 pixels of margin, 96 pixels an inch).
double CharacterWidth(double points) { return std::max(0.0, (points * 96 / 72 - 5) / 7); }

// A header or footer region in Excel's codes: &size, &Kcolour and
// &"font,style" (last, as its quotes keep the text that follows from being
// read as part of a number), then the text with "&" doubled and the page
// fields as &P and &N.
QString RegionCodes(const PageRegion& region) {
  // An empty region gives no codes, so HeaderCodes leaves out its &L, &C or &R place entirely.
  if (region.Runs.empty()) return QString();
  const char* style = region.Bold ? (region.Italic ? "Bold Italic" : "Bold") : (region.Italic ? "Italic" : "Regular");
  // Example: a 10.4 point bold region in red with the text "A&B" gives
  // &10&KFF0000&"Arial,Bold"A&&B.
  QString codes = QStringLiteral("&%1").arg(qRound(region.FontSize));
  // name() gives "#rrggbb"; mid(1) drops the "#" and the hex is upper-cased.
  if (region.Colour.isValid()) codes += QStringLiteral("&K") + region.Colour.name(QColor::HexRgb).mid(1).toUpper();
  codes += QStringLiteral("&\"Arial,%1\"").arg(QLatin1String(style));
  for (const PageRun& run : region.Runs) {
    switch (run.What) {
      case PageRun::Kind::Text:
        // A doubled "&" prints as one ampersand instead of starting a code.
        codes += XmlSafe(run.Text).replace(u'&', QStringLiteral("&&"));
        break;
      case PageRun::Kind::PageNumber:
        codes += QStringLiteral("&P");
        break;
      case PageRun::Kind::PageCount:
        codes += QStringLiteral("&N");
        break;
    }
  }
  return codes;
}

QByteArray HeaderCodes(const std::array<PageRegion, 3>& regions) {
  QString codes;
  // When no region has runs the result is empty, which clears the header or footer.
  const char* places[] = {"&L", "&C", "&R"};
  for (int i = 0; i < 3; ++i) {
    const QString region = RegionCodes(regions[std::size_t(i)]);
    if (!region.isEmpty()) codes += QLatin1String(places[i]) + region;
  }
  return codes.toUtf8();
}

class Formats {
 public:
  explicit Formats(lxw_workbook* book) : book_(book) {}

  lxw_format* For(const CellFormat& f) {
    // Linear search by operator==, which also compares HiddenInPrint, so formats that differ only
    // there get separate but identical workbook formats.
    for (const auto& [known, format] : made_)
      if (known == f) return format;
    // The workbook owns the format; made_ keeps only its pointer, which is used only while the
    // workbook is open.
    lxw_format* format = workbook_add_format(book_);
    format_set_font_name(format, "Arial");
    format_set_font_size(format, f.FontSize);
    if (f.Bold) format_set_bold(format);
    if (f.Italic) format_set_italic(format);
    if (f.Colour.isValid()) format_set_font_color(format, Rgb(f.Colour));
    if (f.Background.isValid()) format_set_bg_color(format, Rgb(f.Background));
    // Default leaves the alignment unset; only Left and Right are set.
    if (f.Alignment != CellFormat::Align::Default)
      format_set_align(format, f.Alignment == CellFormat::Align::Right ? LXW_ALIGN_RIGHT : LXW_ALIGN_LEFT);
    if (f.Indent > 0) format_set_indent(format, std::uint8_t(f.Indent));
    if (f.Wrap) format_set_text_wrap(format);
    if (f.BorderLeft) format_set_left(format, LXW_BORDER_THIN);
    if (f.BorderRight) format_set_right(format, LXW_BORDER_THIN);
    if (f.BorderTop) format_set_top(format, LXW_BORDER_THIN);
    if (f.BorderBottom) format_set_bottom(format, LXW_BORDER_THIN);
    made_.push_back({f, format});
    return format;
  }

 private:
  lxw_workbook* book_;
  std::vector<std::pair<CellFormat, lxw_format*>> made_;
};

void Check(lxw_error error, const QString& path) {
  if (error != LXW_NO_ERROR) throw IoError(path, QString::fromUtf8(lxw_strerror(error)));
}

void Write(const Spreadsheet& sheet, const QString& path, const QString& shownPath) {
  // The path is encoded for the file system with QFile::encodeName.
  std::unique_ptr<lxw_workbook, WorkbookCloser> book(workbook_new(QFile::encodeName(path).constData()));
  if (!book) throw IoError(shownPath, QStringLiteral("out of memory"));
  lxw_worksheet* ws = workbook_add_worksheet(book.get(), XmlSafe(SafeSheetName(sheet.SheetName)).toUtf8().constData());
  if (!ws) throw IoError(shownPath, QStringLiteral("the sheet name is refused"));

  if (sheet.Page.Landscape) worksheet_set_landscape(ws);
  worksheet_set_paper(ws, kPaperA4);
  Check(worksheet_set_header(ws, HeaderCodes(sheet.Page.Header).constData()), shownPath);
  Check(worksheet_set_footer(ws, HeaderCodes(sheet.Page.Footer).constData()), shownPath);
  // Widths in points become character counts; columns missing from ColumnWidths keep the default
  // width.
  for (const auto& [column, points] : sheet.ColumnWidths())
    Check(worksheet_set_column(ws, lxw_col_t(column), lxw_col_t(column), CharacterWidth(points), nullptr), shownPath);

  Formats formats(book.get());
  for (const auto& [at, cell] : sheet.Cells()) {
    const auto row = lxw_row_t(at.first);
    const auto column = lxw_col_t(at.second);
    const QByteArray text = XmlSafe(cell.Text).toUtf8();
    lxw_format* format = formats.For(cell.Format);
    // A cell with a link becomes a hyperlink whose shown string is the cell's text, in the same
    // format.
    if (cell.Link.isEmpty())
      Check(worksheet_write_string(ws, row, column, text.constData(), format), shownPath);
    else
      Check(worksheet_write_url_opt(ws, row, column, cell.Link.toUtf8().constData(), format, text.constData(), nullptr),
            shownPath);
  }
  // Released first so that the deleter does not close the workbook a second time; the file is
  // written during the close, so its error is checked too.
  const lxw_error closed = workbook_close(book.release());
  Check(closed, shownPath);
}

}  // namespace

void WriteXlsx(const Spreadsheet& sheet, const QString& path) {
  PendingFile file(path);
  // Write goes to the temporary path; when it throws, Commit is never reached.
  Write(sheet, file.TempPath(), path);
  file.Commit();
}

}  // namespace tavrin
