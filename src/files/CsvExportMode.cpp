/*
 * Collects the CSV rows in memory and writes them only at the end. Start clears the list and adds
 * the header row, WriteVideo appends one row per video, and Finish writes every line to Path in
 * one pass. A file that fails partway is deleted, so no partial table is left behind.
 */
#include "files/CsvExportMode.h"

#include "base/IoError.h"
#include "base/TextFile.h"

#include <QFile>
#include <optional>

namespace tavrin {
namespace {

// Joins the fields with commas, each passed through CsvField: {"a,b", "c"} gives "\"a,b\",c".
QString CsvLine(const QStringList& values) {
  QString line;
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (i > 0) line += u',';
    line += CsvField(values[i]);
  }
  return line;
}

}  // namespace

// For example, say "hi" becomes "say ""hi""" inside outer quotes, while a plain value such as 12
// comes back unchanged.
QString CsvField(const QString& value) {
  const bool quote = value.contains(u',') || value.contains(u'"') || value.contains(u'\r') || value.contains(u'\n');
  if (!quote) return value;
  QString field = value;
  field.replace(u'"', QStringLiteral("\"\""));
  return u'"' + field + u'"';
}

bool TCSVExportMode::Start() {
  lines_.clear();
  lines_ += CsvLine(ColumnKeys());
  return true;
}

bool TCSVExportMode::WriteVideo(const TaviFichier& video) {
  lines_ += CsvLine(ColumnValues(video));
  return true;
}

bool TCSVExportMode::Finish() {
  // Held in an optional so that the writer can be destroyed, closing the file, before the file is
  // removed.
  std::optional<TextFileWriter> writer;
  try {
    writer.emplace(Path(), TextEncoding::Local8Bit);
  } catch (const IoError& e) {
    // The writer could not be created.
    SetError(e.Text());  // nothing was touched
    return false;
  }
  try {
    for (const QString& line : lines_) writer->WriteLine(line);
    writer->Close();
    return true;
  } catch (const IoError& e) {
    // Closes the file before it is removed.
    writer.reset();
    QFile::remove(Path());  // a cut table would pass for a whole one
    SetError(e.Text());
    return false;
  }
}

}  // namespace tavrin
