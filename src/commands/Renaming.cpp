/*
 * Moves a video together with its ".scn", ".srt" and ".vtt" companions, never letting a rename
 * replace a name already taken. RenameNoReplace is the single rename step. RenameWithCompanions
 * moves the video first and each existing companion after it. RenameVideo first moves a different
 * file holding the destination aside, to the name FreeName finds. PathTaken, built on lstat,
 * decides throughout what counts as taken.
 */
#include "commands/Renaming.h"

#include "base/Paths.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin::commands {
namespace {

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString RenameFailure(const QString& from, const QString& to, const QString& reason) {
  return QStringLiteral("Cannot rename %1 to %2: %3").arg(from, to, reason);
}

const QString kScn = QStringLiteral(".scn");
const QString kSrt = QStringLiteral(".srt");
const QString kVtt = QStringLiteral(".vtt");

}  // namespace

bool PathTaken(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

std::optional<QString> RenameNoReplace(const QString& from, const QString& to) {
  const QByteArray src = QFile::encodeName(from);
  const QByteArray dst = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0) {
    return std::nullopt;
  }
  // EEXIST for a taken name, and any other failure, ends here. Only the three codes meaning the
  // flag or call is unsupported go on to the fallbacks.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return Reason(errno);

  // The file system cannot refuse a taken name in a rename: a hard link
  // can, and the old name goes once the new one stands.
  if (::link(src.constData(), dst.constData()) == 0) {
    // Should the old name fail to go, the new link is removed again so the file keeps one name,
    // and the unlink's reason is returned.
    if (::unlink(src.constData()) == 0) return std::nullopt;
    const int error = errno;
    ::unlink(dst.constData());
    return Reason(error);
  }
  // A link refused for any other reason, EEXIST for a taken name included, is reported rather than
  // tried again another way.
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return Reason(errno);

  // No hard links either (FAT): look just before renaming. Another program
  // could still take the name in between; nothing narrower is available.
  if (PathTaken(to)) return Reason(EEXIST);
  if (std::rename(src.constData(), dst.constData()) == 0) return std::nullopt;
  return Reason(errno);
}

// For example, with base "clip" and extension ".avi" taken, "clip_001" is skipped if
// "clip_001.srt" exists. "clip_002.avi" is returned when none of its four names is taken. The
// search has no upper bound.
QString FreeName(const QString& path) {
  if (!PathTaken(path)) return path;
  const QString base = ChangeFileExt(path, QString());
  const QString ext = ExtractFileExt(path);
  for (int n = 1;; ++n) {
    const QString name = base + QString::asprintf("_%.3d", n);
    if (!PathTaken(name + ext) && !PathTaken(name + kScn) && !PathTaken(name + kSrt) &&
        !PathTaken(name + kVtt))
      return name + ext;
  }
}

RenameResult RenameWithCompanions(const QString& from, const QString& to) {
  RenameResult result;
  if (from == to) return result;
  if (const std::optional<QString> error = RenameNoReplace(from, to)) {
    result.Failures << RenameFailure(from, to, *error);
    return result;
  }
  // From here on the video stays moved: a companion that fails adds its text, and the remaining
  // companions are still tried.
  result.VideoMoved = true;
  for (const QString& ext : {kScn, kSrt, kVtt}) {
    const QString oldCompanion = ChangeFileExt(from, ext);
    if (!PathTaken(oldCompanion)) continue;
    const QString newCompanion = ChangeFileExt(to, ext);
    if (const std::optional<QString> error = RenameNoReplace(oldCompanion, newCompanion)) {
      result.Failures << RenameFailure(oldCompanion, newCompanion, *error);
    }
  }
  return result;
}

RenameResult RenameVideo(const QString& path, const QString& destination) {
  // A missing file would leave the other one moved aside for nothing.
  if (path != destination && PathTaken(path) && PathTaken(destination)) {
    const RenameResult aside = RenameWithCompanions(destination, FreeName(destination));
    // Moving aside failed, so `path` is never touched and only the aside failures come back.
    if (!aside.VideoMoved) return aside;
    RenameResult result = RenameWithCompanions(path, destination);
    result.Failures = aside.Failures + result.Failures;
    return result;
  }
  return RenameWithCompanions(path, destination);
}

}  // namespace tavrin::commands
