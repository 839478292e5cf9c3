/*
 * Runs file-opening jobs on a worker thread. Post stores one job under the mutex and wakes run,
 * which takes the job, clears the abort flag and drives a PatternScanner through RunJob. Each
 * callback that touches the list is handed to the user-interface thread by a blocking queued call,
 * so the worker waits while the host lists a file. The destructor sets stop and abort together,
 * and a posted job that has not started yet is dropped once run sees stop.
 */
#include "files/ThreadOpen.h"

#include "files/PatternScan.h"
#include "base/Paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStorageInfo>

namespace tavrin {
namespace {

// Names longer than this from the clipboard or a drop are ignored.
constexpr qsizetype kMaxDroppedNameLength = 65530;

// The roots of the locally mounted disks: file systems on a device, which
// leaves out /proc, /sys, tmpfs and the other pseudo file systems.
QStringList LocalDiskRoots() {
  QStringList roots;
  // Only volumes on a device under /dev/ count. Each root gets a trailing "/" so that "*.*" can be
  // appended to it.
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
    if (volume.isValid() && volume.isReady() && volume.device().startsWith("/dev/"))
      roots += IncludeTrailingSlash(volume.rootPath());
  return roots;
}

}  // namespace

TThreadOpen::TThreadOpen(TThreadOpenHost& host, QObject* ui) : host_(host), ui_(ui) { start(); }

TThreadOpen::~TThreadOpen() {
  {
    const QMutexLocker lock(&mutex_);
    stop_ = true;
    abort_ = true;
    wake_.wakeAll();
  }
  // A plain wait here would hang: the worker may be blocked in a hand-over that only this thread's
  // event loop can run. So it waits in 10 ms slices and processes events between them.
  if (QThread::currentThread() == ui_->thread()) {
    while (!wait(QDeadlineTimer(10))) QCoreApplication::processEvents();
  } else {
    wait();
  }
}

void TThreadOpen::Post(OpenJob kind, const QStringList& names) {
  const QMutexLocker lock(&mutex_);
  // A second Post before run takes the first replaces it, so only the latest job is kept.
  kind_ = kind;
  names_ = names;
  pending_ = true;
  wake_.wakeAll();
}

QString TThreadOpen::CurrentFolder() const {
  const QMutexLocker lock(&mutex_);
  return currentFolder_;
}

QString TThreadOpen::CurrentName() const {
  const QMutexLocker lock(&mutex_);
  return currentName_;
}

void TThreadOpen::SetCurrent(const QString& folder, const QString& name) {
  const QMutexLocker lock(&mutex_);
  currentFolder_ = folder;
  currentName_ = name;
}

template <class F>
void TThreadOpen::HandOver(F&& f) {
  // With a blocking queued connection the worker waits until f has run on ui_'s thread, which lets
  // f capture the worker's locals by reference.
  QMetaObject::invokeMethod(ui_, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

void TThreadOpen::run() {
  for (;;) {
    OpenJob kind;
    QStringList names;
    {
      QMutexLocker lock(&mutex_);
      while (!pending_ && !stop_) wake_.wait(&mutex_);
      if (stop_) return;
      pending_ = false;
      kind = kind_;
      names = std::move(names_);
      // Abort is cleared only when a job is taken, so an Abort called just before Post stops the
      // old job but not the new one.
      abort_ = false;
    }
    count_ = 0;
    HandOver([this] { host_.OpenStarted(); });
    const int count = RunJob(kind, names);
    abort_ = false;
    HandOver([this, count] { host_.OpenEnded(count); });
  }
}

int TThreadOpen::RunJob(OpenJob kind, const QStringList& names) {
  ScanHandlers handlers;
  handlers.acceptExtension = [this](const QString& ext) { return host_.AcceptsExtension(ext); };
  handlers.folderFound = [this](const QString& folder) {
    SetCurrent(folder, {});
    // Capturing folder by reference holds, because HandOver returns only after the lambda has run.
    HandOver([this, &folder] { host_.FolderFound(folder); });
  };
  handlers.fileFound = [this](const QString& folder, const QString& name) {
    SetCurrent(folder, name);
    // The record is built here on the worker, so the user-interface thread only has to list it.
    TSRFichier* record = host_.RecordOf(folder + name);
    if (!record) return false;
    bool listed = false;
    HandOver([&] { listed = host_.FileFound(folder, record); });
    // count_ rises only for listed files, which gives Count() its progress value while the job
    // runs.
    if (listed) ++count_;
    return listed;
  };
  PatternScanner scanner(std::move(handlers), abort_);
  const auto aborted = [this] { return abort_.load(); };

  int count = 0;
  switch (kind) {
    case OpenJob::FileNames:
      for (const QString& name : names) {
        if (aborted()) break;
        count += scanner.ScanPattern(name, false);
      }
      break;
    case OpenJob::Folder:
      if (!names.isEmpty()) count = scanner.ScanPattern(IncludeTrailingSlash(names.first()) + QStringLiteral("*.*"), true);
      break;
    case OpenJob::PlayList:
      if (!names.isEmpty()) count = scanner.ReadPlayList(names.first());
      break;
    case OpenJob::AllDrives:
      // Each disk from its own root: mounts seen from another disk's root
      // are left to their own walk.
      scanner.SetOneFileSystem(true);
      for (const QString& root : LocalDiskRoots()) {
        if (aborted()) break;
        count += scanner.ScanPattern(root + QStringLiteral("*.*"), true);
      }
      break;
    case OpenJob::Clipboard:
    case OpenJob::Drop:
      for (const QString& name : names) {
        if (aborted()) break;
        if (name.size() > kMaxDroppedNameLength) continue;
        // Only dropped names ending in ".txt", in any case, are read as playlists. Clipboard names
        // are always scanned as recursive patterns.
        const bool playList = kind == OpenJob::Drop && ExtractFileExt(name).compare(u".txt", Qt::CaseInsensitive) == 0;
        count += playList ? scanner.ReadPlayList(name) : scanner.ScanPattern(name, true);
      }
      break;
  }
  return count;
}

}  // namespace tavrin
