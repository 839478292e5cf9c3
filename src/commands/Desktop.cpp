#include "commands/Desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin::commands {
namespace {

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QUrl FileUrl(const QString& path) { return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()); }

// Long enough for a file manager that D-Bus starts on this call; a shorter
// wait would open the folder as well as the window that comes up later.
constexpr int kFileManagerWaitMs = 10000;

bool AskFileManager(const QString& absolutePath) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // File managers expect URIs, so a blank or a "#" in the name is escaped.
  const QStringList uris{QString::fromLatin1(QUrl::fromLocalFile(absolutePath).toEncoded())};
  call << uris << QString();
  const QDBusMessage reply = bus.call(call, QDBus::Block, kFileManagerWaitMs);
  return reply.type() == QDBusMessage::ReplyMessage;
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

QString DateFailure(const QString& path, const QString& reason) {
  return QStringLiteral("Cannot set the date of %1: %2").arg(path, reason);
}

}  // namespace

std::optional<QString> MoveToTrash(const QString& path) {
  const auto failure = [&path](const QString& reason) {
    return QStringLiteral("Cannot move %1 to the trash: %2").arg(path, reason);
  };
  // QFile moves the file into "files" of the working folder, and calls that
  // a success, when it finds no trash it can use; the home trash is made
  // here first so that it always has one, and a file for which none can be
  // made stays where it is.
  const QString homeTrash =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
  if (const int error = MakeFolders(homeTrash))
    return failure(QStringLiteral("the trash folder %1 cannot be made: %2").arg(homeTrash, Reason(error)));
  QFile file(path);
  if (file.moveToTrash()) return std::nullopt;
  QString reason = file.errorString();
  if (reason.isEmpty() || reason == QStringLiteral("Unknown error")) reason = QStringLiteral("no trash folder can be used");
  return failure(reason);
}

bool ShowInFileManager(const QString& path) {
  const QFileInfo info(path);
  const QString absolute = info.absoluteFilePath();
  if (AskFileManager(absolute)) return true;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

bool OpenWithDefault(const QString& path) {
  if (path.isEmpty()) return false;
  return QDesktopServices::openUrl(FileUrl(path));
}

bool OpenUrl(const QString& url) {
  QUrl target(url, QUrl::TolerantMode);
  // "www.example.com" or a path: what a user would type in a browser.
  if (target.scheme().isEmpty()) target = QUrl::fromUserInput(url);
  if (!target.isValid() || target.isEmpty()) return false;
  return QDesktopServices::openUrl(target);
}

bool StartProgram(const QString& program, const QString& path) {
  if (program.isEmpty()) return false;
  return QProcess::startDetached(program, QStringList{path});
}

std::optional<QString> SetFileDate(const QString& path, TDateTime dateTime) {
  const QDateTime when = ToQDateTime(dateTime);
  if (!when.isValid()) return DateFailure(path, QStringLiteral("the date is not a valid date"));
  const QByteArray native = QFile::encodeName(path);
  struct stat st;
  if (::stat(native.constData(), &st) != 0) return DateFailure(path, Reason(errno));
  // Opening a device or a pipe for writing may do more than touch a date.
  if (!S_ISREG(st.st_mode)) return DateFailure(path, QStringLiteral("not a regular file"));
  // A file nobody may write is read-only even for root, who could open it.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return DateFailure(path, Reason(EACCES));
  // Opening for writing is the test of whether the file may be changed; its
  // bytes stay as they are.
  const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return DateFailure(path, Reason(errno));
  const qint64 ms = when.toMSecsSinceEpoch();
  const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = static_cast<long>((ms - seconds * 1000) * 1000000);
  const int result = ::futimens(fd, times);
  const int error = errno;
  ::close(fd);
  if (result != 0) return DateFailure(path, Reason(error));
  return std::nullopt;
}

}  // namespace tavrin::commands
