#pragma once
// A spreadsheet as an OpenDocument spreadsheet (".ods").
#include "office/OdfPackage.h"

namespace tavrin {

class Spreadsheet;

OdfPackage OdsPackage(const Spreadsheet& sheet);

// Writes the sheet to `path`; nothing is left there when it fails. Throws
// IoError.
void WriteOds(const Spreadsheet& sheet, const QString& path);

}  // namespace tavrin
