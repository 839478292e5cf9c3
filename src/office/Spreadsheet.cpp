/*
 * Fills in a Spreadsheet's cells, page regions and column widths. FitColumns measures cell text in
 * points to size each column within fixed limits.
 */
#include "office/Spreadsheet.h"

#include "office/TextWidth.h"

#include <algorithm>

namespace tavrin {
namespace {

// Room the office programs leave around a cell's text, and per indent level.
constexpr double kCellPaddingPt = 9;
constexpr double kIndentPt = 10;
constexpr double kMinimumWidthPt = 12;
// Wider columns would not fit a page, and Excel refuses them.
constexpr double kMaximumWidthPt = 1000;

}  // namespace

// Both Add overloads return the region so that calls can be chained; a field run has empty text.
PageRegion& PageRegion::Add(const QString& text) {
  Runs.push_back({PageRun::Kind::Text, text});
  return *this;
}

PageRegion& PageRegion::Add(PageRun::Kind field) {
  Runs.push_back({field, QString()});
  return *this;
}

// Replaces both the text and the format of the cell at (row, column).
SheetCell& Spreadsheet::Set(int row, int column, const QString& text, const CellFormat& format) {
  SheetCell& cell = Cell(row, column);
  cell.Text = text;
  cell.Format = format;
  return cell;
}

void Spreadsheet::FitColumns(int firstColumn, int lastColumn, int firstRow, int lastRow) {
  for (int column = firstColumn; column <= lastColumn; ++column) {
    // Each column starts at 12pt, so a column with no cells in the row range still gets that
    // width. A 50pt line with indent 1 needs 50 + 9 + 10 = 69pt, and anything past 1000pt is cut
    // to 1000pt.
    double width = kMinimumWidthPt;
    for (int row = firstRow; row <= lastRow; ++row) {
      const auto it = cells_.find({row, column});
      if (it == cells_.end()) continue;
      const CellFormat& f = it->second.Format;
      for (QStringView line : QStringView(it->second.Text).split(u'\n'))
        width = std::max(width, TextWidthPoints(line, f.FontSize, f.Bold) + kCellPaddingPt + f.Indent * kIndentPt);
    }
    widths_[column] = std::min(width, kMaximumWidthPt);
  }
}

QString SafeSheetName(const QString& text) {
  // The name is cut to 31 characters before any are replaced, so it stays at most 31 long; an
  // empty result falls back to "Sheet1".
  QString name = text.left(31);
  for (QChar& c : name)
    if (QStringView(u"[]*?:/\\'").contains(c) || c.unicode() < 32) c = u'_';
  return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

}  // namespace tavrin
