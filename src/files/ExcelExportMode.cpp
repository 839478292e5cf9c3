/*
 * Lays the table out in an in-memory Spreadsheet between Start and Finish. Finish then writes it
 * in the format chosen by the path's extension. Start sets up the page texts and the header row,
 * and WriteVideo adds one row per video. sheet_ being empty marks a failed or missing Start:
 * WriteVideo then refuses, and Finish does nothing.
 */
#include "files/ExcelExportMode.h"

#include "base/DateFormat.h"
#include "base/IoError.h"
#include "base/Paths.h"
#include "office/OdsFile.h"
#include "office/OfficeConverter.h"
#include "files/VideoListColumns.h"
#include "office/XlsxFile.h"

namespace tavrin {
namespace {

constexpr int kHeaderRow = 6;  // row 7
constexpr int kFirstColumn = 1;  // column B

enum class Kind { Ods, Xlsx, Xls };

// The extension is lower-cased, so ".ODS" gives Ods. Anything that is neither ".ods" nor ".xlsx",
// including no extension, counts as Xls.
Kind KindOf(const QString& path) {
  const QString ext = ExtractFileExt(path).toLower();
  if (ext == u".ods") return Kind::Ods;
  if (ext == u".xlsx") return Kind::Xlsx;
  return Kind::Xls;
}

// Sizes and durations line up on the right; the other columns read from the
// left, a little in from the border.
CellFormat ColumnFormat(int number) {
  CellFormat f;
  const QString key = VideoListColumnKey(number);
  if (key == u"FileSize" || key == u"Duration") {
    f.Alignment = CellFormat::Align::Right;
  } else {
    f.Alignment = CellFormat::Align::Left;
    f.Indent = 1;
  }
  return f;
}

}  // namespace

// Only the Xls kind depends on the converter.
bool ExcelExportAvailable(const QString& path) { return KindOf(path) != Kind::Xls || OfficeConverterAvailable(); }

bool TExcelExportMode::Start() {
  // Cleared first, so that a failed Start leaves no sheet from an earlier run.
  sheet_.reset();
  if (!ExcelExportAvailable(Path())) {
    SetError(QString::fromLatin1(kCannotActivateExcel));
    return false;
  }
  Spreadsheet sheet;
  sheet.Page.Header[1].Add(QString::fromLatin1(kExcelExportTitle));
  sheet.Page.Footer[0]
      .Add(QStringLiteral("Page "))
      .Add(PageRun::Kind::PageNumber)
      .Add(QStringLiteral(" on "))
      .Add(PageRun::Kind::PageCount);
  // When the date cannot be formatted, the footer reads just "Made on ".
  sheet.Page.Footer[2].Add(QStringLiteral("Made on ") +
                           FormatDateTime(QStringLiteral("dddddd 'at' hh:mm:ss"), Now(), Settings()).value_or(QString()));
  const QStringList keys = ColumnKeys();
  for (qsizetype i = 0; i < keys.size(); ++i) {
    CellFormat f = ColumnFormat(Columns()[std::size_t(i)]);
    f.Background = QColor(255, 255, 204);
    f.Bold = true;
    sheet.Set(kHeaderRow, kFirstColumn + int(i), keys[i], f);
  }
  sheet_ = std::move(sheet);
  // With the counter at 1, the first video increments it to 2 and goes to row index 6 + 2 = 8.
  // That is row 9, which leaves one empty row under the header.
  counter_ = 1;
  return true;
}

bool TExcelExportMode::WriteVideo(const TaviFichier& video) {
  if (!sheet_) return false;
  ++counter_;
  const QStringList values = ColumnValues(video);
  for (qsizetype i = 0; i < values.size(); ++i) {
    CellFormat f = ColumnFormat(Columns()[std::size_t(i)]);
    // Counter values are 2, 3, 4 and so on, so the first, third and fifth videos are shaded.
    if (counter_ % 2 == 0) f.Background = QColor(208, 208, 208);
    sheet_->Set(kHeaderRow + counter_, kFirstColumn + int(i), values[i], f);
  }
  return true;
}

bool TExcelExportMode::Finish() {
  // Returns true because a failed Start has already recorded its reason, and RunExport still
  // reports the failure.
  if (!sheet_) return true;  // nothing was started
  Spreadsheet& sheet = *sheet_;
  // Fits from the header row down to the last data row. Skipped without columns, since the last
  // column would then fall before the first.
  if (!Columns().empty())
    sheet.FitColumns(kFirstColumn, kFirstColumn + int(Columns().size()) - 1, kHeaderRow, kHeaderRow + counter_);
  try {
    switch (KindOf(Path())) {
      case Kind::Ods:
        WriteOds(sheet, Path());
        break;
      case Kind::Xlsx:
        WriteXlsx(sheet, Path());
        break;
      case Kind::Xls:
        // The sheet is packaged as ODF and handed to the converter.
        SaveConverted(OdsPackage(sheet), OfficeFormat::Xls, Path());
        break;
    }
    return true;
  } catch (const IoError& e) {
    SetError(e.Text());
  } catch (const OfficeUnavailable&) {
    SetError(QString::fromLatin1(kCannotActivateExcel));
  }
  return false;
}

}  // namespace tavrin
