/*
 * Writes lines to a new unbuffered file and keeps the first write error until Close. On failure,
 * Close removes the file and throws.
 */
#include "scenes/WriteFile.h"

#include "base/IoError.h"

#include <QFile>

namespace tavrin {

TwriteFile::TwriteFile(const QString& path) : path_(path), file_(std::make_unique<QFile>(path)) {
  // The file is removed first and then opened with NewOnly, so a file that reappears in between
  // makes the open fail instead of being overwritten.
  QFile::remove(path_);
  if (!file_->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
    throw IoError(path_, file_->errorString());
}

TwriteFile::~TwriteFile() = default;  // QFile closes itself

void TwriteFile::WriteLine(QStringView text) {
  if (!file_ || error_) return;
  QByteArray bytes = text.toLocal8Bit();
  for (char& c : bytes)
    if (c == '\r' || c == '\n') c = ' ';
  bytes += "\r\n";
  if (file_->write(bytes) != bytes.size()) error_ = file_->errorString();
}

void TwriteFile::Close() {
  if (!file_) return;
  file_->close();
  // A failure reported by the close itself counts too.
  if (!error_ && file_->error() != QFileDevice::NoError) error_ = file_->errorString();
  file_.reset();
  if (error_) {
    QFile::remove(path_);
    throw IoError(path_, *error_);
  }
}

}  // namespace tavrin
