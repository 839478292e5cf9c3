#pragma once
// The video-list exports: one row per listed video, the chosen columns in
// the chosen order. A subclass writes one format through three steps; the
// base holds the output path, the chosen columns and the texts of a row.
#include "base/FormatSettings.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

namespace tavrin {

class TaviFichier;

class TExportMode {
 public:
  // `selectedKeys` are the keys of the exported columns in their order (the
  // Selected setting); keys that name no column are skipped. Values are
  // written as `settings` write dates and numbers.
  TExportMode(const QString& path, const QStringList& selectedKeys,
              const FormatSettings& settings = *CurrentFormatSettings());
  virtual ~TExportMode();
  TExportMode(const TExportMode&) = delete;
  TExportMode& operator=(const TExportMode&) = delete;

  // The three steps, run by RunExport. Each returns false on failure and
  // then leaves the reason in ErrorText. Required.
  virtual bool Start() = 0;
  virtual bool WriteVideo(const TaviFichier& video) = 0;
  // Runs after Start in every case, also after a failed step; it releases
  // what Start took.
  virtual bool Finish() = 0;

  const QString& Path() const { return path_; }
  // Column numbers (1 to 17) in export order.
  const std::vector<int>& Columns() const { return columns_; }
  // The keys of the exported columns, in order (the header row).
  QStringList ColumnKeys() const;
  // The texts of the exported columns for one video, in order.
  QStringList ColumnValues(const TaviFichier& video) const;
  // The letter of the last column of a sheet whose first column is B: the
  // character of code 65 + the number of columns.
  QChar LastColumnLetter() const { return QChar(char16_t(65 + columns_.size())); }

  // What made the first failed step fail, for the user; empty while every
  // step succeeded.
  const QString& ErrorText() const { return error_; }

 protected:
  // Keeps the first reason: a Finish after a failure must not hide it.
  void SetError(const QString& text) {
    if (error_.isEmpty()) error_ = text;
  }
  const FormatSettings& Settings() const { return settings_; }

 private:
  QString path_;
  std::vector<int> columns_;
  FormatSettings settings_;
  QString error_;
};

// Start; when it succeeds, one write per video in order, stopping at the
// first that fails; then Finish in every case. True when every step
// succeeded; otherwise the export's ErrorText says why.
bool RunExport(TExportMode& mode, std::span<const TaviFichier* const> videos);

}  // namespace tavrin
