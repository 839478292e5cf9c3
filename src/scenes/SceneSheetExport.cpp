/*
 * Builds the scene spreadsheet. Each AddScene keeps the scene's eight cell texts. Close builds a
 * Spreadsheet in the Calc or the Excel layout. Calc's is written straight to ODS; Excel's is
 * packed as ODS and converted to XLS. Both layouts fill the table through FillTable, from the
 * header row at row 6 and column 1 (B) onward. Only the page texts, the notes and the border style
 * differ between them.
 */
#include "scenes/SceneSheetExport.h"

#include "base/DateFormat.h"
#include "base/Paths.h"
#include "base/Version.h"
#include "office/OdsFile.h"
#include "office/OfficeConverter.h"
#include "scenes/SceneClass.h"

namespace tavrin {
namespace {

// Rows and columns counted from 0: the header row is row 7, column B.
constexpr int kHeaderRow = 6;
constexpr int kFirstColumn = 1;
constexpr int kColumnCount = 8;
// 1 + 8 - 1 = 8, so the table covers columns B to I.
constexpr int kLastColumn = kFirstColumn + kColumnCount - 1;

const QColor kBlue(0, 0, 255);
const QColor kPaleYellow(250, 250, 128);

// The table: header row, scene rows, shading and borders. Calc draws a line
// on both sides of every cell; Excel only around the table.
enum class Grid { EveryColumn, Outline };

// Returns the last table row, which is kHeaderRow plus the number of scene rows. For 3 scenes that
// is 9.
int FillTable(Spreadsheet& sheet, const QStringList& headers, const CellFormat& headerFormat,
              const std::vector<QStringList>& rows, const QColor& shade, Grid grid) {
  const int lastRow = kHeaderRow + int(rows.size());
  // Left and right borders go on every cell for EveryColumn, and only on the outer columns for
  // Outline. The header row gets top and bottom borders, and the last row gets a bottom border.
  // The || keeps any border already set in the format.
  const auto borders = [&](CellFormat& f, int row, int column) {
    const bool inner = grid == Grid::EveryColumn;
    f.BorderLeft = inner || column == kFirstColumn;
    f.BorderRight = inner || column == kLastColumn;
    f.BorderTop = f.BorderTop || row == kHeaderRow;
    f.BorderBottom = f.BorderBottom || row == kHeaderRow || row == lastRow;
  };
  for (int i = 0; i < kColumnCount; ++i) {
    CellFormat f = headerFormat;
    borders(f, kHeaderRow, kFirstColumn + i);
    sheet.Set(kHeaderRow, kFirstColumn + i, headers[i], f);
  }
  for (std::size_t n = 1; n <= rows.size(); ++n) {
    const int row = kHeaderRow + int(n);
    for (int i = 0; i < kColumnCount; ++i) {
      CellFormat f;
      // Every second scene row (the 2nd, 4th, …) is shaded.
      if (n % 2 == 0) f.Background = shade;
      borders(f, row, kFirstColumn + i);
      // value(i) gives an empty text when a row has fewer than eight texts.
      sheet.Set(row, kFirstColumn + i, rows[n - 1].value(i), f);
    }
  }
  return lastRow;
}

}  // namespace

QStringList SceneRowTexts(const TSceneClass& scene) {
  return {QString::number(scene.Number), scene.StartText,    scene.EndText, scene.DurationText,
          scene.DatecodeText,            scene.TimecodeText, scene.Title,   scene.SubTitle};
}

Spreadsheet CalcSceneSheet(const QString& videoPath, const std::vector<QStringList>& rows) {
  Spreadsheet sheet;
  // The sheet name is the video's file name without its extension, passed through SafeSheetName.
  sheet.SheetName = SafeSheetName(ChangeFileExt(ExtractFileName(videoPath), QString()));
  PageSetup& page = sheet.Page;
  page.Landscape = true;
  PageRegion& header = page.Header[1];
  header.Add(videoPath.toLower());
  header.FontSize = 12;
  header.Bold = true;
  header.Colour = kBlue;
  for (PageRegion* footer : {&page.Footer[0], &page.Footer[2]}) {
    footer->FontSize = 8;
    footer->Italic = true;
    footer->Colour = Qt::black;
  }
  page.Footer[0].Add(OfficeFooterText(videoPath));
  // The two tabs move the page fields to the right in footer region 2.
  page.Footer[2]
      .Add(QStringLiteral("\t\tPage "))
      .Add(PageRun::Kind::PageNumber)
      .Add(QStringLiteral(" on "))
      .Add(PageRun::Kind::PageCount);

  CellFormat headerFormat;
  headerFormat.FontSize = 12;
  headerFormat.Colour = kBlue;
  headerFormat.Background = kPaleYellow;
  headerFormat.Bold = true;
  const int lastRow = FillTable(sheet,
                                {QStringLiteral("Number"), QStringLiteral("Start"), QStringLiteral("End"),
                                 QStringLiteral("Duration"), QStringLiteral("Datecode"), QStringLiteral("Timecode"),
                                 QStringLiteral("Title"), QStringLiteral("Subtitle")},
                                headerFormat, rows, QColor(230, 230, 230), Grid::EveryColumn);
  // The widths are fitted over the header and the scene rows only.
  sheet.FitColumns(kFirstColumn, kLastColumn, kHeaderRow, lastRow);

  // Notes for the screen only, written after the widths were fitted so that
  // they overflow rather than widen column B.
  CellFormat note;
  note.HiddenInPrint = true;
  note.FontSize = 10;
  sheet.Set(1, kFirstColumn, QStringLiteral("NB:The header and footer of the page contain the name of the file."),
            note);
  note.FontSize = 12;
  note.Bold = true;
  // Set returns the cell it wrote, and the home page link is set on that cell.
  sheet.Set(2, kFirstColumn, QStringLiteral("Visit Brisko's website"), note).Link = QLatin1String(kHomePage);
  note.FontSize = 8;
  note.Bold = false;
  sheet.Set(3, kFirstColumn, QStringLiteral("(this text will be hidden when printed.)"), note);
  return sheet;
}

Spreadsheet ExcelSceneSheet(const QString& videoPath, const std::vector<QStringList>& rows) {
  Spreadsheet sheet;
  const QString path = videoPath.toLower();
  PageSetup& page = sheet.Page;
  page.Landscape = true;
  page.Header[1].Add(path);
  page.Footer[0].Add(QStringLiteral("List of scenes of the video file:\n") + path + u'\n' +
                     QStringLiteral("exported by %1 version %2 %3")
                         .arg(QLatin1String(kProgramName), QLatin1String(kVersionText), QLatin1String(kLanguageCode)));
  page.Footer[2]
      .Add(QStringLiteral("Page "))
      .Add(PageRun::Kind::PageNumber)
      .Add(QStringLiteral(" on "))
      .Add(PageRun::Kind::PageCount);

  CellFormat pathFormat;
  pathFormat.Colour = kBlue;
  pathFormat.FontSize = 12;
  pathFormat.Bold = true;
  // The lower-case path goes in row 3, column A, above the table.
  sheet.Set(3, 0, path, pathFormat);

  CellFormat headerFormat;
  headerFormat.FontSize = 12;
  headerFormat.Colour = kBlue;
  headerFormat.Background = kPaleYellow;
  const int lastRow = FillTable(sheet,
                                {QStringLiteral("Number"), QStringLiteral("Start"), QStringLiteral("End"),
                                 QStringLiteral("Duration"), QStringLiteral("Datecode"), QStringLiteral("Timecode"),
                                 QStringLiteral("Caption"), QStringLiteral("SubTitle")},
                                headerFormat, rows, QColor(208, 208, 208), Grid::Outline);
  // Wrapping is turned on for the last column of the scene rows; the header cell does not wrap.
  for (int row = kHeaderRow + 1; row <= lastRow; ++row) sheet.Cell(row, kLastColumn).Format.Wrap = true;

  const int n = int(rows.size());
  // The last table row is 6 + n, so row n + 8 leaves one empty row after it. With 3 scenes, the
  // table ends at row 9 and this text is in row 11.
  sheet.Set(n + 8, 0,
            QStringLiteral("Terminated at ") +
                FormatDateTime(QStringLiteral("dddddd 'at' hh:mm:ss"), Now()).value_or(QString()),
            CellFormat());
  sheet.Set(n + 9, 0, WebSiteLine(), CellFormat());
  // These closing lines are in column A, outside the fitted columns B to I, so they do not affect
  // the widths.
  sheet.FitColumns(kFirstColumn, kLastColumn, kHeaderRow, lastRow);
  return sheet;
}

void SceneSheetWriter::AddScene(const TSceneClass& scene) { rows_.push_back(SceneRowTexts(scene)); }

// The Calc layout is written straight to ODS, with no converter.
void TWriteOoCalc::Close() { WriteOds(CalcSceneSheet(videoPath_, rows_), destination_); }

TWriteExcel::TWriteExcel(const QString& videoPath, const QString& destination)
    : SceneSheetWriter(videoPath, destination) {
  // Throwing here stops the export before any rows are gathered when no converter is available.
  if (!OfficeConverterAvailable()) throw OfficeUnavailable();
}

void TWriteExcel::Close() {
  // The Excel layout is packed as ODS and then converted to Xls at the destination.
  SaveConverted(OdsPackage(ExcelSceneSheet(videoPath_, rows_)), OfficeFormat::Xls, destination_);
}

}  // namespace tavrin
