// The desktop services of the file commands, on real files in temporary
// folders: the trash, a file's date, starting a program, opening files and
// URLs (caught by URL handlers, so nothing opens), and the file manager on a
// session bus of the test's own.
#include "base/DateTime.h"
#include "commands/Desktop.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <grp.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tavrin::commands {
namespace {

using tavrin::test::ReadBytes;
using tavrin::test::WriteBytes;

// Sets an environment variable for one test and puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QString& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = QByteArray(old);
    ::setenv(name, QFile::encodeName(value).constData(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->constData(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<QByteArray> old_;
};

// Runs the working folder of one test elsewhere and puts it back.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const QString& dir) : old_(QDir::currentPath()) { QDir::setCurrent(dir); }
  ~ScopedCurrentDir() { QDir::setCurrent(old_); }
  ScopedCurrentDir(const ScopedCurrentDir&) = delete;
  ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

 private:
  QString old_;
};

// Root passes every permission check, so a refusal is tried as the user
// nobody in a child process; another user runs `work` here. What `work`
// returns comes back; nothing when the child could not change its user.
std::optional<QString> AsUnprivilegedUser(const std::function<QString()>& work) {
  if (::geteuid() != 0) return work();
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
        ::setresuid(65534, 65534, 65534) != 0)
      ::_exit(77);
    const QByteArray text = work().toUtf8();
    qsizetype done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fds[1], text.constData() + done, static_cast<size_t>(text.size() - done));
      if (n <= 0) ::_exit(1);
      done += n;
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  QByteArray text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return QString::fromUtf8(text);
}

// Opens a folder or a file to anyone, as the test as nobody needs.
void OpenToAll(const QString& path, bool folder) {
  QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
  if (folder) all |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
  QFile::setPermissions(path, all);
}

class DesktopTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QString Make(const QString& name, const QByteArray& bytes) const {
    const QString path = Path(name);
    QDir().mkpath(QFileInfo(path).path());
    WriteBytes(path, bytes);
    return path;
  }
  QTemporaryDir dir_;
};

// --- Trash -----------------------------------------------------------------

// The home trash is under XDG_DATA_HOME; HOME goes along so that the file
// counts as one of the home's file system wherever the temporary folder is.
class DesktopTrashTest : public DesktopTest {
 protected:
  QString Trash() const { return Path(QStringLiteral("data/Trash")); }
  // The original path an info file records, as written.
  static QByteArray InfoPath(const QString& infoFile) {
    QFile f(infoFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.startsWith("Path=")) return line.mid(5);
    return {};
  }
  // Only characters a URL keeps as they are, "/" and escapes "%XX".
  static bool IsPercentEncoded(const QByteArray& text) {
    const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '%') {
        if (i + 2 >= text.size() || !hex(text[i + 1]) || !hex(text[i + 2])) return false;
        i += 2;
      } else if (!std::isalnum(static_cast<unsigned char>(c)) && !QByteArray("-._~/").contains(c)) {
        return false;
      }
    }
    return true;
  }

  ScopedEnv home_{"HOME", dir_.path()};
  ScopedEnv data_{"XDG_DATA_HOME", Path(QStringLiteral("data"))};
};

TEST_F(DesktopTrashTest, AFileGoesToTheTrashWithItsPathAndComesBackWhole) {
  // The data folder does not exist yet, as on a fresh account.
  ASSERT_FALSE(QFileInfo::exists(Path(QStringLiteral("data"))));
  const QByteArray bytes("DV bytes \x00\x01\xff", 12);
  // Names a file manager reads back wrongly unless the path is encoded.
  for (const QString& name : {QStringLiteral("a clip #1 %20 é.avi"), QStringLiteral("50%off.avi"),
                             QStringLiteral("two\nlines.avi")}) {
    SCOPED_TRACE(name.toStdString());
    const QString path = Make(QStringLiteral("videos/") + name, bytes);

    const std::optional<QString> failure = MoveToTrash(path);
    EXPECT_FALSE(failure) << failure->toStdString();

    EXPECT_FALSE(QFileInfo::exists(path));
    const QString trashed = Trash() + QStringLiteral("/files/") + name;
    const QString info = Trash() + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
    ASSERT_TRUE(QFileInfo::exists(trashed));
    ASSERT_TRUE(QFileInfo::exists(info));
    const QByteArray recorded = InfoPath(info);
    EXPECT_TRUE(IsPercentEncoded(recorded)) << recorded.toStdString();
    EXPECT_EQ(QFile::decodeName(QByteArray::fromPercentEncoding(recorded)), QFileInfo(path).absoluteFilePath())
        << recorded.toStdString();
    // Undo, as a file manager puts it back.
    ASSERT_TRUE(QFile::rename(trashed, path));
    EXPECT_EQ(ReadBytes(path), bytes);
  }
}

TEST_F(DesktopTrashTest, WithoutAUsableTrashTheFileStaysWhereItIs) {
  // The data folder would have to be made inside a file: no trash at all.
  const QString blocker = Make(QStringLiteral("blocker"), "not a folder");
  ScopedEnv data("XDG_DATA_HOME", blocker + QStringLiteral("/share"));
  const QString work = Path(QStringLiteral("work"));
  ASSERT_TRUE(QDir().mkpath(work));
  ScopedCurrentDir current(work);
  const QString path = Make(QStringLiteral("work/clip.avi"), "bytes");

  const std::optional<QString> failure = MoveToTrash(path);

  ASSERT_TRUE(failure.has_value());
  EXPECT_TRUE(failure->contains(path)) << failure->toStdString();
  EXPECT_TRUE(failure->contains(QStringLiteral("Not a directory"))) << failure->toStdString();
  EXPECT_EQ(ReadBytes(path), QByteArray("bytes"));
  // Nothing was set up in the working folder in place of a trash.
  EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("clip.avi")});
}

TEST_F(DesktopTrashTest, AReadOnlyFolderRefusesTheTrashAndKeepsTheFile) {
  const QString path = Make(QStringLiteral("locked/clip.avi"), "bytes");
  const QString data = Path(QStringLiteral("data"));
  ASSERT_TRUE(QDir().mkpath(data));
  OpenToAll(dir_.path(), true);
  OpenToAll(data, true);
  QFile::setPermissions(Path(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                            QFileDevice::ReadOther | QFileDevice::ExeOther);

  const std::optional<QString> failure =
      AsUnprivilegedUser([&] { return MoveToTrash(path).value_or(QStringLiteral("moved")); });
  OpenToAll(Path(QStringLiteral("locked")), true);
  if (!failure) GTEST_SKIP() << "running as root and the user cannot be changed";

  EXPECT_TRUE(failure->contains(path)) << failure->toStdString();
  EXPECT_TRUE(failure->contains(QStringLiteral("Permission denied"))) << failure->toStdString();
  EXPECT_EQ(ReadBytes(path), QByteArray("bytes"));
  EXPECT_TRUE(QDir(Trash() + QStringLiteral("/info")).isEmpty());
}

TEST_F(DesktopTrashTest, AFileThatVanishedIsReported) {
  const QString path = Path(QStringLiteral("gone.avi"));
  const std::optional<QString> failure = MoveToTrash(path);
  ASSERT_TRUE(failure.has_value());
  EXPECT_TRUE(failure->contains(path)) << failure->toStdString();
  EXPECT_TRUE(failure->contains(QStringLiteral("No such file or directory"))) << failure->toStdString();
}

// --- File date -------------------------------------------------------------

struct FileTimes {
  qint64 accessNs = 0;
  qint64 modifiedNs = 0;
};

std::optional<FileTimes> TimesOf(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return FileTimes{st.st_atim.tv_sec * 1000000000LL + st.st_atim.tv_nsec,
                   st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// A known access and modification time, far from any value the tests set.
void SetTimes(const QString& path) {
  const struct timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

TEST_F(DesktopTest, SetFileDateSetsTheModificationTimeToTheMillisecond) {
  struct Case {
    const char* label;
    int year, month, day, hour, minute, second, ms;
  };
  const Case cases[] = {
      {"a recording date", 2025, 6, 14, 10, 20, 30, 250},
      {"before 1970, where the seconds count down", 1965, 3, 1, 23, 59, 59, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString path = Make(QStringLiteral("clip.avi"), "bytes");
    SetTimes(path);
    const TDateTime when = *EncodeDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.ms);

    const std::optional<QString> failure = SetFileDate(path, when);
    EXPECT_FALSE(failure) << failure->toStdString();

    const std::optional<FileTimes> times = TimesOf(path);
    ASSERT_TRUE(times.has_value());
    EXPECT_EQ(times->modifiedNs, ToQDateTime(when).toMSecsSinceEpoch() * 1000000LL);
    EXPECT_EQ(times->accessNs, 1000000000LL * 1000000000LL);
    EXPECT_EQ(QFileInfo(path).lastModified(), ToQDateTime(when));
    EXPECT_EQ(ReadBytes(path), QByteArray("bytes"));
  }
}

TEST_F(DesktopTest, SetFileDateLeavesAFileItMayNotWriteAlone) {
  const TDateTime when = *EncodeDateTime(2025, 6, 14, 10, 20, 30);
  {
    SCOPED_TRACE("read-only");
    const QString path = Make(QStringLiteral("readonly.avi"), "bytes");
    SetTimes(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const std::optional<QString> failure = SetFileDate(path, when);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->contains(path)) << failure->toStdString();
    EXPECT_TRUE(failure->contains(QStringLiteral("Permission denied"))) << failure->toStdString();
    EXPECT_EQ(TimesOf(path)->modifiedNs, 1100000000LL * 1000000000LL);
  }
  {
    SCOPED_TRACE("vanished");
    const QString path = Path(QStringLiteral("gone.avi"));
    const std::optional<QString> failure = SetFileDate(path, when);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->contains(path)) << failure->toStdString();
    EXPECT_TRUE(failure->contains(QStringLiteral("No such file or directory"))) << failure->toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
  }
  if (::geteuid() == 0) {
    // Only root can be another user than the file's owner here.
    SCOPED_TRACE("another user's file, writable by its owner only");
    const QString path = Make(QStringLiteral("theirs.avi"), "bytes");
    SetTimes(path);
    OpenToAll(dir_.path(), true);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    const std::optional<QString> failure =
        AsUnprivilegedUser([&] { return SetFileDate(path, when).value_or(QStringLiteral("set")); });
    if (failure.has_value()) {
      EXPECT_TRUE(failure->contains(path)) << failure->toStdString();
      EXPECT_TRUE(failure->contains(QStringLiteral("Permission denied"))) << failure->toStdString();
      EXPECT_EQ(TimesOf(path)->modifiedNs, 1100000000LL * 1000000000LL);
    }
  }
}

// --- Other programs --------------------------------------------------------

TEST_F(DesktopTest, StartProgramPassesThePathAsOneArgumentIntact) {
  // The script writes its argument to a file beside itself, then renames it,
  // so the file is complete once it is there.
  const QString script = Make(QStringLiteral("a tool/write arg.sh"),
                              "#!/bin/sh\n"
                              "out=\"$(dirname \"$0\")/arg\"\n"
                              "printf '%s' \"$1\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
  QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
  const QString path = Path(QStringLiteral("it's a \"clip\" $(touch x); `y` *.avi é\t\\"));
  const QString written = Path(QStringLiteral("a tool/arg"));

  ASSERT_TRUE(StartProgram(script, path));

  for (int i = 0; i < 600 && !QFileInfo::exists(written); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(QFileInfo::exists(written)) << "the program never wrote its argument";
  EXPECT_EQ(ReadBytes(written), QFile::encodeName(path));
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("x"))));
}

TEST_F(DesktopTest, StartProgramReportsAProgramThatCannotStart) {
  EXPECT_FALSE(StartProgram(Path(QStringLiteral("no such program")), Path(QStringLiteral("clip.avi"))));
  EXPECT_FALSE(StartProgram(QString(), Path(QStringLiteral("clip.avi"))));
  const QString notExecutable = Make(QStringLiteral("plain.sh"), "#!/bin/sh\n");
  QFile::setPermissions(notExecutable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_FALSE(StartProgram(notExecutable, Path(QStringLiteral("clip.avi"))));
}

// Catches what would go to the desktop, per URL scheme.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  explicit UrlCatcher(const QStringList& schemes) : schemes_(schemes) {
    for (const QString& scheme : schemes_) QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  ~UrlCatcher() override {
    for (const QString& scheme : schemes_) QDesktopServices::unsetUrlHandler(scheme);
  }
  QList<QUrl> urls;

 public slots:
  void Open(const QUrl& url) { urls.append(url); }

 private:
  QStringList schemes_;
};

TEST_F(DesktopTest, OpenWithDefaultAndOpenUrlHandTheDesktopTheRightUrl) {
  UrlCatcher catcher({QStringLiteral("file"), QStringLiteral("https"), QStringLiteral("mailto")});
  const QString path = Make(QStringLiteral("clip #1 ?x=%41 é.avi"), "bytes");

  EXPECT_TRUE(OpenWithDefault(path));
  EXPECT_TRUE(OpenUrl(QStringLiteral("https://example.org/page?a=1#top")));
  EXPECT_TRUE(OpenUrl(QStringLiteral("mailto:someone@example.org?subject=Clips")));
  EXPECT_FALSE(OpenWithDefault(QString()));
  EXPECT_FALSE(OpenUrl(QString()));

  ASSERT_EQ(catcher.urls.size(), 3);
  EXPECT_EQ(catcher.urls[0].toLocalFile(), path);
  EXPECT_EQ(catcher.urls[1].toString(), QStringLiteral("https://example.org/page?a=1#top"));
  EXPECT_EQ(catcher.urls[2].scheme(), QStringLiteral("mailto"));
  EXPECT_EQ(catcher.urls[2].path(), QStringLiteral("someone@example.org"));
}

TEST_F(DesktopTest, WhereQtOpensNothingTheDesktopOpenerGetsTheUrl) {
  // This program has no GUI application, so Qt opens nothing, as on the
  // headless front end's offscreen platform. The only opener on the PATH is
  // one that notes its argument.
  const QString opener = Make(QStringLiteral("bin/xdg-open"),
                              "#!/bin/sh\n"
                              "printf '%s' \"$1\" > \"${0%/*}/opened.part\" && /bin/mv \"${0%/*}/opened.part\" "
                              "\"${0%/*}/opened\"\n");
  QFile::setPermissions(opener, QFile::permissions(opener) | QFileDevice::ExeOwner);
  ScopedEnv path("PATH", Path(QStringLiteral("bin")));
  const QString clip = Make(QStringLiteral("clip #1 é.avi"), "bytes");
  const QString opened = Path(QStringLiteral("bin/opened"));

  ASSERT_TRUE(OpenWithDefault(clip));

  for (int i = 0; i < 600 && !QFileInfo::exists(opened); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(QFileInfo::exists(opened)) << "the opener was never started";
  EXPECT_EQ(ReadBytes(opened), QUrl::fromLocalFile(clip).toEncoded());
  EXPECT_EQ(QUrl(QString::fromUtf8(ReadBytes(opened))).toLocalFile(), clip);
}

// --- The file manager, on a session bus of the test's own ------------------

// A file manager that only notes what it was asked to show.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  QStringList Uris() const {
    std::lock_guard lock(mutex_);
    return uris_;
  }
  QString StartupId() const {
    std::lock_guard lock(mutex_);
    return startupId_;
  }

 public slots:
  void ShowItems(const QStringList& uris, const QString& startupId) {
    std::lock_guard lock(mutex_);
    uris_ = uris;
    startupId_ = startupId;
  }

 private:
  mutable std::mutex mutex_;
  QStringList uris_;
  QString startupId_ = QStringLiteral("never called");
};

class DesktopOnSessionBus : public DesktopTest {
 protected:
  void SetUp() override {
    // Never on the user's own bus: a fake file manager there would take
    // the place of theirs.
    if (qgetenv("TAVRIN_PRIVATE_SESSION_BUS") != "1")
      GTEST_SKIP() << "needs a session bus of its own: CTest runs these cases under dbus-run-session "
                      "(package dbus-daemon) when it is installed";
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "test_commands";
      static char* argv[] = {name, nullptr};
      static QCoreApplication app(argc, argv);
    }
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
  }
};

TEST_F(DesktopOnSessionBus, TheFileManagerIsAskedForTheFileAsAUri) {
  QThread thread;
  FakeFileManager fake;
  fake.moveToThread(&thread);
  thread.start();
  QDBusConnection service =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-file-manager"));
  ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake,
                                     QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
  UrlCatcher catcher({QStringLiteral("file")});
  const QString path = Make(QStringLiteral("videos/a clip #1 é.avi"), "bytes");

  const bool shown = ShowInFileManager(path);

  service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
  service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
  QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
  thread.quit();
  thread.wait();
  EXPECT_TRUE(shown);
  const QStringList uris = fake.Uris();
  ASSERT_EQ(uris.size(), 1);
  EXPECT_TRUE(uris[0].endsWith(QStringLiteral("/videos/a%20clip%20%231%20%C3%A9.avi"))) << uris[0].toStdString();
  EXPECT_TRUE(uris[0].startsWith(QStringLiteral("file:///"))) << uris[0].toStdString();
  EXPECT_EQ(QUrl(uris[0]).toLocalFile(), path);
  EXPECT_EQ(fake.StartupId(), QString());
  EXPECT_TRUE(catcher.urls.isEmpty());
}

TEST_F(DesktopOnSessionBus, WithoutAFileManagerTheFolderIsOpened) {
  UrlCatcher catcher({QStringLiteral("file")});
  const QString path = Make(QStringLiteral("videos/clip.avi"), "bytes");

  EXPECT_TRUE(ShowInFileManager(path));

  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls[0].toLocalFile(), Path(QStringLiteral("videos")));
}

}  // namespace
}  // namespace tavrin::commands

#include "DesktopTest.moc"
