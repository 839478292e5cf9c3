#pragma once
// A spreadsheet as an Office Open XML workbook (".xlsx"), written with
// libxlsxwriter. Cells hidden in printouts have no such setting there and
// print like the others.
#include <QString>

namespace tavrin {

class Spreadsheet;

// Writes the sheet to `path`; nothing is left there when it fails. Throws
// IoError.
void WriteXlsx(const Spreadsheet& sheet, const QString& path);

}  // namespace tavrin
