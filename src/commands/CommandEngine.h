#pragma once
// Runs one command over the files the user chose: takes them from the file
// list when the command starts, then hands them one by one to a worker
// thread that asks the command whether each file qualifies and needs a
// question, lets the command work and applies its list update. Everything
// the user sees (questions, status, errors, progress, list changes) happens
// on the user-interface thread while the worker waits.
#include "commands/AutoResetEvent.h"
#include "commands/CommandTypes.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace tavrin {
class TAbstractFichierListBox;
class TaviFichier;
}  // namespace tavrin

namespace tavrin::commands {

class CommandHost;
class tAbstractCmd;

// How the last command ended, for the front ends' status.
struct CommandOutcome {
  int filesWorked = 0;     // file passes that ran
  int filesSkipped = 0;    // answered No, or No to All standing
  int errors = 0;          // error reports
  bool cancelled = false;  // a question answered Cancel
  bool abortedFile = false;
  bool abortedAll = false;
};

class TCommandEngine : public QObject {
 public:
  explicit TCommandEngine(CommandHost& host, QObject* parent = nullptr);
  // Aborts a running command and waits for its end.
  ~TCommandEngine() override;

  // The list files are taken from and the one new files are added to.
  TAbstractFichierListBox* SourceFichierListbox = nullptr;
  TAbstractFichierListBox* DestFichierListbox = nullptr;

  // User-interface thread. Starts the command; false when it cannot run
  // (lists missing, its condition false, nothing to take, or one running),
  // and then nothing happens at all.
  bool Execute(tAbstractCmd& command, const QStringList& params = {});
  bool Running() const { return command_ != nullptr; }
  // Processes events until the running command has ended.
  void WaitIdle();
  // "Abort": the running file stops (its remaining passes too), the command
  // goes on with the next file.
  void AbortFile();
  // "Abort all": the running file stops and no further file starts.
  void AbortAll();
  const CommandOutcome& Outcome() const { return outcome_; }

  CommandHost& Host() { return host_; }
  tAbstractCmd* Command() const { return command_; }

  // Worker side: the state of the run.
  bool Aborted() const { return abortFile_ || abortAll_; }
  TaviFichier* Current() const { return current_; }
  int Pass() const { return pass_; }
  int FilesTaken() const { return filesTaken_; }
  const QStringList& Params() const { return params_; }
  // The record the last list update made.
  TaviFichier* NewRecord() const { return newRecord_; }

  // Worker side: reports, run on the user-interface thread.
  void ReportMessage(const QString& text);
  void ReportError(const QString& text, TErrorType kind);
  void StartProgress(int range);
  void SetProgress(int position);
  void EndProgress();

  // The completion event: Signal from any thread wakes one WaitForSignal;
  // a signal nobody waits for stays set until the next wait.
  bool WaitForSignal(int milliseconds) { return completion_.Wait(milliseconds); }
  void Signal() { completion_.Signal(); }
  void ResetSignal() { completion_.Reset(); }

  // Worker side: list updates of the current file.
  void AddFile(const QString& destination);
  void RemoveFile();
  void ReloadFile();
  void ReplaceFile(const QString& destination);
  // Renames the current file to `destination` unless a handler moved it
  // already, and brings its record up to date. A rename that fails is
  // reported and the record keeps its path.
  void RenameFile(const QString& destination);

  // The display shift the current file keeps through the command (a reload
  // makes a new record): taken from the record when the file starts, written
  // into the record current when it ends. A command that sets display shifts
  // hands its value over here.
  void HandOverDisplayShift(double days, const QString& text);

  // Runs `work` on the user-interface thread and waits for it; an exception
  // it throws comes back to the caller.
  void OnMainThread(const std::function<void()>& work);

 private:
  struct Entry {
    TaviFichier* record;
  };
  void RunWorker();
  void RunFiles();
  void EndRun();
  bool VerifyAndConfirm(int pass, Answer& answer);
  void StartFile(int pass);
  void EndFile(int pass);
  // A record read now from `path` takes the current file's place in the
  // list and becomes the current file.
  void PutInCurrentsPlace(const QString& path);

  CommandHost& host_;
  tAbstractCmd* command_ = nullptr;
  std::unique_ptr<QThread> worker_;
  std::vector<Entry> files_;
  QStringList params_;
  TaviFichier* current_ = nullptr;
  TaviFichier* newRecord_ = nullptr;
  int pass_ = 0;
  int filesTaken_ = 0;
  Answer standing_ = Answer::Yes;
  std::atomic<bool> abortFile_ = false;
  std::atomic<bool> abortAll_ = false;
  TErrorType errorKind_ = etNoError;
  QString errorText_;
  QString messageText_;
  int progressRange_ = 0;
  int progressPosition_ = 0;
  double shiftDays_ = 0;
  QString shiftText_;
  CommandOutcome outcome_;
  AutoResetEvent completion_;
};

}  // namespace tavrin::commands
