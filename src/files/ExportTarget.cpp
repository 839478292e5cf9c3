#include "files/ExportTarget.h"

#include "base/Paths.h"
#include "files/ExportMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <optional>
#include <unistd.h>

namespace tavrin {
namespace {

QString HomeTrash() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).absoluteFilePath(QStringLiteral("Trash"));
}

// Qt (6.4) cannot set up the home trash while the data folder is missing (a
// new user's), and then moves the file into "files" of the current folder
// and says it succeeded. Making the folder first, as the desktop's own trash
// does, keeps the file out of there.
std::optional<QString> MakeHomeTrash() {
  const QString trash = HomeTrash();
  if (QFileInfo(trash).isDir()) return std::nullopt;
  if (!QDir().mkpath(trash)) return QStringLiteral("the trash folder %1 cannot be made").arg(trash);
  QFile::setPermissions(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return std::nullopt;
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

// Moves `path` to the trash; the reason when it stays where it was.
std::optional<QString> MoveToTrash(const QString& path, QString& trashed) {
  if (const auto error = MakeHomeTrash()) return error;
  QFile file(path);
  if (!file.moveToTrash()) return file.errorString();
  trashed = file.fileName();
  if (InATrash(trashed)) return std::nullopt;
  // Somewhere no desktop would show it: back where it was.
  const QFileInfo moved(trashed);
  QFile::rename(trashed, path);
  QFile::remove(QFileInfo(moved.absolutePath()).absolutePath() + QStringLiteral("/info/") + moved.fileName() +
                QStringLiteral(".trashinfo"));
  trashed.clear();
  return QStringLiteral("no trash could take it");
}

}  // namespace

QString ProposedExportName(ListExportKind kind, QDate today) {
  const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
  if (kind == ListExportKind::Csv) return QStringLiteral("CSV-Export from Tavrin ") + date + QStringLiteral(".csv");
  return QStringLiteral("Excel Export from Tavrin ") + date + QStringLiteral(".xls");
}

QString ProposedExportPath(ListExportKind kind, QDate today, const QString& folder) {
  return IncludeTrailingSlash(folder) + ProposedExportName(kind, today);
}

bool IsExportFileName(ListExportKind kind, const QString& argument) {
  const QString ext = ExtractFileExt(argument).toLower();
  if (kind == ListExportKind::Csv) return ext == u".csv";
  return ext == u".xls" || ext == u".xlsx" || ext == u".ods";
}

bool ExportPathTaken(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

QString NumberedExportPath(const QString& path) {
  const QString base = ChangeFileExt(path, QString());
  const QString ext = ExtractFileExt(path);
  for (int n = 1;; ++n) {
    const QString numbered = base + QString::asprintf("_%.3d", n) + ext;
    if (!ExportPathTaken(numbered)) return numbered;
  }
}

ExportTarget SettleExportTarget(const QString& chosen, const ReplaceQuestion& ask) {
  ExportTarget target;
  if (!ExportPathTaken(chosen)) {
    target.outcome = ExportTarget::Outcome::Write;
    target.path = chosen;
    return target;
  }
  if (QFileInfo(chosen).isDir()) {
    // Replacing would send a whole folder to the trash for one table.
    target.outcome = ExportTarget::Outcome::Failed;
    target.error = QStringLiteral("%1: a folder has this name").arg(chosen);
    return target;
  }
  const ReplaceAnswer answer = ask ? ask(QString::fromLatin1(kReplaceExportQuestion), chosen) : ReplaceAnswer::Cancel;
  switch (answer) {
    case ReplaceAnswer::Yes:
      if (const auto error = MoveToTrash(chosen, target.trashed)) {
        target.outcome = ExportTarget::Outcome::Failed;
        target.error = QStringLiteral("%1: cannot be moved to the trash (%2); nothing was exported").arg(chosen, *error);
        return target;
      }
      target.outcome = ExportTarget::Outcome::Write;
      target.path = chosen;
      return target;
    case ReplaceAnswer::No:
      target.outcome = ExportTarget::Outcome::Write;
      target.path = NumberedExportPath(chosen);
      return target;
    case ReplaceAnswer::Cancel:
      break;
  }
  target.outcome = ExportTarget::Outcome::Cancelled;
  return target;
}

QString ExportFolderOf(const QString& path) { return IncludeTrailingSlash(QFileInfo(path).absolutePath()); }

bool RunListExport(TExportMode& mode, std::span<const TaviFichier* const> videos,
                   const std::function<void(const QString&)>& status) {
  if (status) status(QString::fromLatin1(kExportingListStatus));
  const bool ok = RunExport(mode, videos);
  if (status) status(QString::fromLatin1(kReadyStatus));
  return ok;
}

}  // namespace tavrin
