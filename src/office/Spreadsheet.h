#pragma once
// A one-sheet spreadsheet as the exports lay it out: text cells with their
// formats, column widths, and the page's orientation, header and footer.
// The file writers (OdsFile, XlsxFile) turn it into a document; the layouts
// of the exports are built once on it, whatever the file format.
#include <QColor>
#include <QString>
#include <array>
#include <map>
#include <utility>
#include <vector>

namespace tavrin {

struct CellFormat {
  enum class Align { Default, Left, Right };

  double FontSize = 10;  // points
  bool Bold = false;
  bool Italic = false;
  QColor Colour;      // of the text; invalid for the automatic colour
  QColor Background;  // invalid for none
  Align Alignment = Align::Default;
  int Indent = 0;  // levels, each about the width of two characters
  bool Wrap = false;
  bool BorderLeft = false;
  bool BorderRight = false;
  bool BorderTop = false;
  bool BorderBottom = false;
  bool HiddenInPrint = false;  // shown on screen, left out of printouts

  bool operator==(const CellFormat&) const = default;
};

// Text cells only: values are never formulas, whatever they hold.
struct SheetCell {
  QString Text;  // LF starts a new line in the cell
  QString Link;  // the address the text leads to; empty for none
  CellFormat Format;
};

// One part of a page header or footer: text, or a field that the office
// program fills in when it prints.
struct PageRun {
  enum class Kind { Text, PageNumber, PageCount };
  Kind What = Kind::Text;
  QString Text;  // LF starts a new line
};

struct PageRegion {
  std::vector<PageRun> Runs;  // empty: nothing in this region
  double FontSize = 10;
  bool Bold = false;
  bool Italic = false;
  QColor Colour;  // invalid for the automatic colour

  PageRegion& Add(const QString& text);
  PageRegion& Add(PageRun::Kind field);
};

struct PageSetup {
  bool Landscape = false;  // A4 either way
  std::array<PageRegion, 3> Header;  // left, centre, right
  std::array<PageRegion, 3> Footer;
};

class Spreadsheet {
 public:
  QString SheetName = QStringLiteral("Sheet1");
  PageSetup Page;

  // The cell at a 0-based row and column (A1 is 0, 0), made when missing.
  SheetCell& Cell(int row, int column) { return cells_[{row, column}]; }
  SheetCell& Set(int row, int column, const QString& text, const CellFormat& format);
  // The cells in row order, then column order.
  const std::map<std::pair<int, int>, SheetCell>& Cells() const { return cells_; }

  // Gives the columns the width of their widest line among the rows given
  // (the office programs' "optimal width"); the other rows may overflow.
  void FitColumns(int firstColumn, int lastColumn, int firstRow, int lastRow);
  // Column widths in points; columns not given keep the office program's
  // default width.
  const std::map<int, double>& ColumnWidths() const { return widths_; }

 private:
  std::map<std::pair<int, int>, SheetCell> cells_;
  std::map<int, double> widths_;
};

// The sheet name the office programs accept for a text: characters they
// refuse replaced by "_", at most 31 characters, never empty.
QString SafeSheetName(const QString& text);

}  // namespace tavrin
