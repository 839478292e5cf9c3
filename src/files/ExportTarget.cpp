/*
 * Settles the output file before any export is written. It proposes a dated name, tests whether
 * the name is taken, and on a clash asks the caller's question. Yes moves the old file to the
 * trash, No picks a free numbered name, and anything else cancels. RunListExport then runs the
 * chosen export between two status texts.
 */
#include "files/ExportTarget.h"

#include "base/Paths.h"
#include "base/Trash.h"
#include "files/ExportMode.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace tavrin {
QString ProposedExportName(ListExportKind kind, QDate today) {
  // ISO order, with today's date supplied by the caller.
  const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
  // Every kind other than Csv gets the ".xls" name.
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
  // exists() follows links, so a link that points nowhere counts only through isSymLink.
  return info.exists() || info.isSymLink();
}

QString NumberedExportPath(const QString& path) {
  // The path without its extension. "C:/out/List.csv" gives base "C:/out/List" and ext ".csv", so
  // candidates run List_001.csv, List_002.csv and so on.
  const QString base = ChangeFileExt(path, QString());
  const QString ext = ExtractFileExt(path);
  for (int n = 1;; ++n) {
    // %.3d pads to three digits; from 1000 on, the number simply grows longer.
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
  // Reached only for a taken name, so a folder is refused before any question is asked.
  if (QFileInfo(chosen).isDir()) {
    // Replacing would send a whole folder to the trash for one table.
    target.outcome = ExportTarget::Outcome::Failed;
    target.error = QStringLiteral("%1: a folder has this name").arg(chosen);
    return target;
  }
  // Without a question callback, a taken name cancels.
  const ReplaceAnswer answer = ask ? ask(QString::fromLatin1(kReplaceExportQuestion), chosen) : ReplaceAnswer::Cancel;
  switch (answer) {
    case ReplaceAnswer::Yes:
      // MoveToTrash returns an error text on failure and records where the file went in
      // target.trashed. Writing is then refused, so the old file is never overwritten in place.
      if (const auto error = MoveToTrash(chosen, &target.trashed)) {
        target.outcome = ExportTarget::Outcome::Failed;
        target.error = QStringLiteral("%1: cannot be moved to the trash (%2); nothing was exported").arg(chosen, *error);
        return target;
      }
      target.outcome = ExportTarget::Outcome::Write;
      target.path = chosen;
      return target;
    case ReplaceAnswer::No:
      target.outcome = ExportTarget::Outcome::Write;
      // The old file stays and a free numbered name is taken beside it.
      target.path = NumberedExportPath(chosen);
      return target;
    case ReplaceAnswer::Cancel:
      break;
  }
  // Reached only through Cancel.
  target.outcome = ExportTarget::Outcome::Cancelled;
  return target;
}

QString ExportFolderOf(const QString& path) { return IncludeTrailingSlash(QFileInfo(path).absolutePath()); }

bool RunListExport(TExportMode& mode, std::span<const TaviFichier* const> videos,
                   const std::function<void(const QString&)>& status) {
  // The working status is shown before the export, and "Ready" is always shown afterward, whether
  // the export succeeded or not.
  if (status) status(QString::fromLatin1(kExportingListStatus));
  const bool ok = RunExport(mode, videos);
  if (status) status(QString::fromLatin1(kReadyStatus));
  return ok;
}

}  // namespace tavrin
