/*
 * Holds what every export format shares: the output path, the column numbers resolved from the
 * chosen keys, and the format settings for values. RunExport drives a subclass through Start,
 * WriteVideo and Finish.
 */
#include "files/ExportMode.h"

#include "files/VideoListColumns.h"

namespace tavrin {

TExportMode::TExportMode(const QString& path, const QStringList& selectedKeys, const FormatSettings& settings)
    : path_(path), settings_(settings) {
  // Keys that VideoListColumnNumber does not know are dropped. A key listed twice yields two
  // columns.
  for (const QString& key : selectedKeys)
    if (const auto number = VideoListColumnNumber(key)) columns_.push_back(*number);
}

TExportMode::~TExportMode() = default;

QStringList TExportMode::ColumnKeys() const {
  QStringList keys;
  keys.reserve(qsizetype(columns_.size()));
  for (int number : columns_) keys += VideoListColumnKey(number);
  return keys;
}

QStringList TExportMode::ColumnValues(const TaviFichier& video) const {
  QStringList values;
  values.reserve(qsizetype(columns_.size()));
  // Each value is formatted with the copy of the settings taken at construction.
  for (int number : columns_) values += VideoListColumnValue(number, video, settings_);
  return values;
}

bool RunExport(TExportMode& mode, std::span<const TaviFichier* const> videos) {
  bool ok = mode.Start();
  // The loop stops at the first failed write. It runs no write at all when Start failed.
  for (auto it = videos.begin(); ok && it != videos.end(); ++it) ok = mode.WriteVideo(**it);
  // Finish is called before the results are combined, so a short-circuit never skips it.
  const bool finished = mode.Finish();
  return ok && finished;
}

}  // namespace tavrin
