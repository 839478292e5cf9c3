#include "base/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin {
namespace {

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString HomeTrash() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).absoluteFilePath(QStringLiteral("Trash"));
}

// Makes `path` and the folders above it that are missing, private to the
// user as the trash and the data folder are meant to be; 0 when it is a
// folder now, else the reason.
int MakeFolders(const QString& path) {
  const QString clean = QDir::cleanPath(path);
  qsizetype from = 1;
  while (true) {
    const qsizetype slash = clean.indexOf(u'/', from);
    const QString part = slash < 0 ? clean : clean.left(slash);
    if (::mkdir(QFile::encodeName(part).constData(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash < 0) break;
    from = slash + 1;
  }
  struct stat st;
  if (::stat(QFile::encodeName(clean).constData(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Qt writes the original path into the trash's info file as it is, where
// the trash's format wants it percent-encoded: a file manager would put
// "a%20b.avi" back as "a b.avi" and refuse "50%off.avi", and a line break in
// a name would break the file. The path is encoded here when Qt left it raw;
// a Qt that encodes it is left alone.
void EncodeOriginalPath(const QString& trashedFile, const QString& original) {
  const QFileInfo trashed(trashedFile);
  const QString infoPath = QFileInfo(trashed.absolutePath()).path() + QStringLiteral("/info/") +
                           trashed.fileName() + QStringLiteral(".trashinfo");
  QFile info(infoPath);
  if (!info.open(QIODevice::ReadOnly)) return;
  const QByteArray content = info.readAll();
  info.close();
  const QByteArray head = "[Trash Info]\nPath=";
  const QByteArray dateKey = "\nDeletionDate=";
  const qsizetype date = content.lastIndexOf(dateKey);
  if (!content.startsWith(head) || date < head.size()) return;
  const QByteArray written = content.mid(head.size(), date - head.size());
  // The path is the whole one, or the part below a mount point for a trash
  // at the top of another file system.
  const QByteArray raw = QFile::encodeName(QFileInfo(original).absoluteFilePath());
  if (written != raw && !raw.endsWith('/' + written)) return;
  const QByteArray encoded = written.toPercentEncoding("/");
  if (encoded == written) return;
  QSaveFile rewrite(infoPath);
  if (!rewrite.open(QIODevice::WriteOnly)) return;
  rewrite.write(head + encoded + content.mid(date));
  rewrite.commit();
}

// Whether a name the trash gave lies in one of the trashes the desktop
// looks in: the home trash, or a partition's ".Trash-UID" or ".Trash/UID".
bool InATrash(const QString& trashed) {
  const QDir files = QFileInfo(trashed).absoluteDir();
  if (files.dirName() != u"files") return false;
  const QString root = QFileInfo(files.absolutePath()).absolutePath();
  if (root == HomeTrash() || QFileInfo(root).canonicalFilePath() == QFileInfo(HomeTrash()).canonicalFilePath())
    return true;
  const QString uid = QString::number(::getuid());
  const QFileInfo rootInfo(root);
  if (rootInfo.fileName() == QStringLiteral(".Trash-") + uid) return true;
  return rootInfo.fileName() == uid && QFileInfo(rootInfo.absolutePath()).fileName() == u".Trash";
}

}  // namespace

std::optional<QString> MoveToTrash(const QString& path, QString* trashedAs) {
  const auto failure = [&path](const QString& reason) {
    return QStringLiteral("Cannot move %1 to the trash: %2").arg(path, reason);
  };
  // QFile moves the file into "files" of the working folder, and calls that
  // a success, when it finds no trash it can use; the home trash is made
  // here first so that it always has one, and a file for which none can be
  // made stays where it is.
  const QString homeTrash = HomeTrash();
  if (const int error = MakeFolders(homeTrash))
    return failure(QStringLiteral("the trash folder %1 cannot be made: %2").arg(homeTrash, Reason(error)));
  QFile file(path);
  if (!file.moveToTrash()) {
    QString reason = file.errorString();
    if (reason.isEmpty() || reason == QStringLiteral("Unknown error")) reason = QStringLiteral("no trash folder can be used");
    return failure(reason);
  }
  const QString trashed = file.fileName();
  if (!InATrash(trashed)) {
    // Somewhere no desktop would show it: back where it was.
    const QFileInfo moved(trashed);
    QFile::rename(trashed, path);
    QFile::remove(QFileInfo(moved.absolutePath()).absolutePath() + QStringLiteral("/info/") + moved.fileName() +
                  QStringLiteral(".trashinfo"));
    return failure(QStringLiteral("no trash could take it"));
  }
  EncodeOriginalPath(trashed, path);
  if (trashedAs) *trashedAs = trashed;
  return std::nullopt;
}

}  // namespace tavrin
