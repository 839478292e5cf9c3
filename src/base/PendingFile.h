#pragma once
// A document that appears at its destination only once it is complete: it is
// written under a temporary name in the destination's folder and renamed into
// place, so a failed or interrupted export never leaves half a document, nor
// damages a document of that name that was there before.
#include <QString>

namespace tavrin {

class PendingFile {
 public:
  // Reserves a temporary name beside `destination`. Throws IoError when the
  // folder cannot be written.
  explicit PendingFile(const QString& destination);
  // Removes the temporary file unless it was committed.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Where to write the document (an empty file exists there).
  const QString& TempPath() const { return temp_; }
  // Renames the temporary file over the destination. Throws IoError.
  void Commit();

 private:
  QString destination_;
  QString temp_;
  bool committed_ = false;
};

}  // namespace tavrin
