#include "commands/Desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDesktopServices>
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

// The headless front end runs on Qt's offscreen platform, which opens
// nothing; the desktop's own opener does the same work there.
bool OpenThroughDesktop(const QUrl& url) {
  if (QDesktopServices::openUrl(url)) return true;
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return false;
  return QProcess::startDetached(opener, QStringList{QString::fromLatin1(url.toEncoded())});
}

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

QString DateFailure(const QString& path, const QString& reason) {
  return QStringLiteral("Cannot set the date of %1: %2").arg(path, reason);
}

}  // namespace

bool ShowInFileManager(const QString& path) {
  const QFileInfo info(path);
  const QString absolute = info.absoluteFilePath();
  if (AskFileManager(absolute)) return true;
  return OpenThroughDesktop(QUrl::fromLocalFile(info.absolutePath()));
}

bool OpenWithDefault(const QString& path) {
  if (path.isEmpty()) return false;
  return OpenThroughDesktop(FileUrl(path));
}

bool OpenUrl(const QString& url) {
  QUrl target(url, QUrl::TolerantMode);
  // "www.example.com" or a path: what a user would type in a browser.
  if (target.scheme().isEmpty()) target = QUrl::fromUserInput(url);
  if (!target.isValid() || target.isEmpty()) return false;
  return OpenThroughDesktop(target);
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
