#pragma once
// The video list as a spreadsheet: the title in the page header, the keys of
// the exported columns in row 7 from column B (bold, on pale yellow), one
// row per video from row 9 with every other row shaded, values as text.
// The file format follows the extension of the path: ".ods" and ".xlsx" are
// written by this program, anything else (".xls") is converted from ODF by
// LibreOffice.
#include "files/ExportMode.h"
#include "office/Spreadsheet.h"

#include <optional>

namespace tavrin {

inline constexpr const char* kExcelExportTitle = "List of videos loaded in Tavrin";
inline constexpr const char* kCannotActivateExcel = "Cannot activate Excel on this system.\r\nThe command will abort.";

// False when a file of this name cannot be made here (".xls" without the
// converter), so that a caller can say so before it touches anything.
bool ExcelExportAvailable(const QString& path);

class TExcelExportMode : public TExportMode {
 public:
  using TExportMode::TExportMode;

  // The page and the header row; for ".xls" without the converter, fails
  // with kCannotActivateExcel and nothing is written.
  bool Start() override;
  bool WriteVideo(const TaviFichier& video) override;
  // Fits the columns and writes the file; false (and nothing left behind)
  // when it cannot be written.
  bool Finish() override;

  // The sheet as laid out so far; none before Start or after a failed one.
  const std::optional<Spreadsheet>& Sheet() const { return sheet_; }

 private:
  std::optional<Spreadsheet> sheet_;
  int counter_ = 0;  // the data-row counter
};

}  // namespace tavrin
