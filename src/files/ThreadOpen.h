#pragma once
// The file list's opening thread: walks folders and reads playlists for one
// job at a time, builds the records of the files it finds, and hands each
// one over to the user-interface thread, which lists it.
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <atomic>

namespace tavrin {

class TSRFichier;

enum class OpenJob {
  FileNames = 0,  // each name as a pattern, no recursion (folders are skipped)
  Folder = 1,     // one folder with its subfolders
  PlayList = 2,   // one playlist file
  AllDrives = 3,  // every locally mounted disk
  Clipboard = 4,  // the names of the clipboard, with subfolders
  Drop = 5,       // dropped names: ".txt" files as playlists, others with subfolders
};

// The side of the list the thread talks to.
class TThreadOpenHost {
 public:
  virtual ~TThreadOpenHost() = default;

  // On the opening thread:
  // whether files of this extension (lower case, with its dot) are listed;
  virtual bool AcceptsExtension(const QString& ext) = 0;
  // the record of a file, built on first use; none when it cannot be built.
  virtual TSRFichier* RecordOf(const QString& fullName) = 0;

  // On the user-interface thread, while the opening thread waits:
  virtual void OpenStarted() = 0;
  virtual void FolderFound(const QString& folder) = 0;
  // Lists the file; false when it was not listed (it is not counted).
  virtual bool FileFound(const QString& folder, TSRFichier* record) = 0;
  virtual void OpenEnded(int count) = 0;
};

class TThreadOpen : public QThread {
 public:
  // `ui` is an object of the user-interface thread; the hand-overs run
  // through its event queue. The thread starts at once and waits for jobs.
  TThreadOpen(TThreadOpenHost& host, QObject* ui);
  // Aborts the running job and ends the thread. On the user-interface thread
  // it processes events meanwhile, so that a pending hand-over completes.
  ~TThreadOpen() override;

  // Runs the job after the current one; the caller aborts that one first.
  void Post(OpenJob kind, const QStringList& names);
  // Asks the running job to stop at its next entry or name.
  void Abort() { abort_ = true; }

  // Progress for the user: the running count of files listed, the folder
  // and the name last looked at.
  int Count() const { return count_.load(); }
  QString CurrentFolder() const;
  QString CurrentName() const;

 protected:
  void run() override;

 private:
  int RunJob(OpenJob kind, const QStringList& names);
  // Runs f on the user-interface thread and waits for it.
  template <class F>
  void HandOver(F&& f);
  void SetCurrent(const QString& folder, const QString& name);

  TThreadOpenHost& host_;
  QObject* ui_;
  std::atomic<bool> abort_ = false;
  std::atomic<int> count_ = 0;

  mutable QMutex mutex_;  // guards what follows
  QWaitCondition wake_;
  bool stop_ = false;
  bool pending_ = false;
  OpenJob kind_ = OpenJob::FileNames;
  QStringList names_;
  QString currentFolder_;
  QString currentName_;
};

}  // namespace tavrin
