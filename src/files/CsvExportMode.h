#pragma once
// The video list as comma-separated text: a header row of the column keys,
// one row per video, 8-bit text with CR LF line ends. A value holding a
// comma, a double quote or a line break is quoted as RFC 4180 does (so file
// names and sizes with thousands separators stay in their column); other
// values are written as they are.
#include "files/ExportMode.h"

namespace tavrin {

class TCSVExportMode : public TExportMode {
 public:
  using TExportMode::TExportMode;

  bool Start() override;  // the header row
  bool WriteVideo(const TaviFichier& video) override;
  // Writes the rows to the file; false (and nothing left behind) when it
  // cannot be written.
  bool Finish() override;

  const QStringList& Lines() const { return lines_; }

 private:
  QStringList lines_;
};

// One CSV field: the text itself, or in double quotes with its quotes doubled
// when it holds a comma, a double quote, a CR or an LF.
QString CsvField(const QString& value);

}  // namespace tavrin
