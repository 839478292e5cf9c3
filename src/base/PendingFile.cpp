#include "base/PendingFile.h"

#include "base/IoError.h"
#include "base/Paths.h"

#include <QFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace tavrin {

PendingFile::PendingFile(const QString& destination) : destination_(destination) {
  // A short hidden name: a file manager showing the folder does not offer
  // the half-written document, and a destination whose name is as long as
  // names may be still gets its temporary file.
  QTemporaryFile file(ExtractFilePath(destination) + QStringLiteral(".tavrin-XXXXXX"));
  file.setAutoRemove(false);
  if (!file.open()) throw IoError(destination, file.errorString());
  temp_ = file.fileName();
  // Temporary files are made private; the document gets the permissions any
  // new file of the user gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(file.handle(), 0666 & ~mask);
}

PendingFile::~PendingFile() {
  if (!committed_) QFile::remove(temp_);
}

void PendingFile::Commit() {
  // rename(2) replaces an existing destination in one step; QFile::rename
  // would refuse to.
  if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(destination_).constData()) != 0)
    throw IoError(destination_, QString::fromLocal8Bit(std::strerror(errno)));
  committed_ = true;
}

}  // namespace tavrin
