/*
 * Runs one command on a worker thread while keeping every visible effect on the user-interface
 * thread. Execute, on that thread, takes the records from the source list and starts the worker.
 * The worker walks the files and their passes, and sends each question, report and list update
 * through OnMainThread, which blocks it until the user-interface thread has done the work. EndRun
 * is queued last and clears the running command, so Running stays true until the host has heard of
 * the end.
 */
#include "commands/CommandEngine.h"

#include "commands/CommandHost.h"
#include "commands/CommandKinds.h"
#include "commands/Desktop.h"
#include "commands/Renaming.h"
#include "files/AbstractFichierListBox.h"
#include "files/AviFichier.h"
#include "files/FichierList.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

namespace tavrin::commands {
namespace {

bool StandsForAll(Answer answer) { return answer == Answer::YesToAll || answer == Answer::NoToAll; }

TaviFichier* AsVideo(TSRFichier* record) { return dynamic_cast<TaviFichier*>(record); }

}  // namespace

QString ErrorKindText(TErrorType kind) {
  switch (kind) {
    case etNoError:
      return {};
    case etError:
      return QStringLiteral("The current file has been aborted.");
    case etAllError:
      return QStringLiteral("The command will be aborted.");
  }
  return {};
}

TCommandEngine::TCommandEngine(CommandHost& host, QObject* parent) : QObject(parent), host_(host) {}

TCommandEngine::~TCommandEngine() {
  if (command_) {
    AbortAll();
    WaitIdle();
  }
  if (worker_) worker_->wait();
}

// Every check comes before anything changes, so a refused start leaves the lists and the last
// outcome as they were.
bool TCommandEngine::Execute(tAbstractCmd& command, const QStringList& params) {
  if (command_) return false;
  TAbstractFichierListBox* source = SourceFichierListbox;
  if (!source || !DestFichierListbox) return false;
  if (!command.CommandCondition(*this)) return false;
  files_.clear();
  // filesTaken_ counts every record taken, even one that is not a video and so never runs; the
  // questions offer the all answers only when this count is above one.
  switch (command.Nombre) {
    case fnNone:
      filesTaken_ = 0;
      break;
    case fnSingle: {
      const int index = source->ItemIndex();
      if (index < 0) return false;
      filesTaken_ = 1;
      if (TaviFichier* record = AsVideo(source->Record(index))) files_.push_back({record});
      break;
    }
    case fnSelect:
    case fnAll: {
      const bool all = command.Nombre == fnAll;
      if (all ? source->Count() == 0 : source->SelectedCount() == 0) return false;
      filesTaken_ = all ? source->Count() : source->SelectedCount();
      for (int i = 0; i < source->Count(); ++i) {
        if (!all && !source->IsSelected(i)) continue;
        if (TaviFichier* record = AsVideo(source->Record(i))) files_.push_back({record});
        source->SetSelected(i, false);
      }
      break;
    }
  }
  params_ = params;
  command_ = &command;
  abortFile_ = false;
  abortAll_ = false;
  outcome_ = {};
  current_ = nullptr;
  newRecord_ = nullptr;
  // Resetting the pointer while the old thread still runs would destroy a running thread; the wait
  // is short, because the last worker cleared command_ inside its final blocking call.
  if (worker_) worker_->wait();  // the last one has handed over its end already
  worker_.reset(QThread::create([this] { RunWorker(); }));
  worker_->start(QThread::HighestPriority);
  return true;
}

// Must run on the user-interface thread: the worker blocks on work queued there, so this loop has
// to keep processing events or neither side would move.
void TCommandEngine::WaitIdle() {
  while (command_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TCommandEngine::AbortFile() {
  abortFile_ = true;
  if (!command_) return;
  try {
    command_->Abort(*this);
  } catch (...) {
    // An abort handler's failure must not stop the abort itself.
  }
}

void TCommandEngine::AbortAll() {
  abortAll_ = true;
  AbortFile();
}

// When called from the user-interface thread itself, the work runs at once, since a blocking
// queued call to one's own thread would never return. A captured exception is thrown again on the
// worker, where the command's guards see it.
void TCommandEngine::OnMainThread(const std::function<void()>& work) {
  if (QThread::currentThread() == thread()) {
    work();
    return;
  }
  std::exception_ptr error;
  QMetaObject::invokeMethod(
      this,
      [&] {
        try {
          work();
        } catch (...) {
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (error) std::rethrow_exception(error);
}

void TCommandEngine::RunWorker() {
  tAbstractCmd& command = *command_;
  // A standing Yes to All or No to All from an earlier run must not carry over.
  standing_ = Answer::Yes;
  try {
    OnMainThread([&] {
      if (command.Nombre == fnSelect || command.Nombre == fnAll) host_.EnableSourceList(false);
      host_.StartCommand();
    });
    // A command without files runs each pass once with no current record, and each pass counts as
    // a file worked.
    if (command.Nombre == fnNone) {
      current_ = nullptr;
      for (int pass = 1; pass <= command.Passes() && !abortAll_; ++pass) {
        pass_ = pass;
        OnMainThread([&] {
          if (!command.VerifyFile(nullptr, params_, *this, pass)) command.ConfirmFile(nullptr, params_, *this, pass);
        });
        command.ExecuteFile(nullptr, params_, *this, pass);
        ++outcome_.filesWorked;
      }
    } else {
      RunFiles();
    }
  } catch (const CommandFailure& failure) {
    ReportError(failure.Reason(), etAllError);
  } catch (const std::exception& e) {
    // Whatever escapes the command's own guards ends the command, and says so.
    ReportError(QString::fromUtf8(e.what()), etAllError);
  }
  // Reached after a normal end or either catch, so the source list is enabled again and Running
  // turns false.
  OnMainThread([this] { EndRun(); });
}

void TCommandEngine::EndRun() {
  tAbstractCmd& command = *command_;
  if (command.UpdateDisplay == udFinal) SourceFichierListbox->Refresh();
  if (command.Nombre == fnSelect || command.Nombre == fnAll) host_.EnableSourceList(true);
  if (abortAll_) outcome_.abortedAll = true;
  host_.EndCommand();
  // Cleared last, so WaitIdle returns only after the host has been told of the end.
  command_ = nullptr;
}

// VerifyFile runs even under a standing answer, since some kinds compute their destination there.
// Example: after No to All on the second file, the third file gets No without a question and
// counts as skipped.
bool TCommandEngine::VerifyAndConfirm(int pass, Answer& answer) {
  OnMainThread([&] {
    const bool verified = command_->VerifyFile(current_, params_, *this, pass);
    if (StandsForAll(standing_)) {
      answer = standing_;
    } else if (!verified) {
      answer = command_->ConfirmFile(current_, params_, *this, pass);
      if (StandsForAll(answer)) standing_ = answer;
    }
  });
  return answer == Answer::Yes || answer == Answer::YesToAll;
}

void TCommandEngine::RunFiles() {
  tAbstractCmd& command = *command_;
  for (const Entry& entry : files_) {
    if (abortAll_) break;
    current_ = entry.record;
    bool visible = true;
    bool enabled = true;
    // A disabled file is passed over without being counted as worked or skipped.
    command.FileCondition(*current_, visible, enabled);
    if (!enabled) continue;
    // A Yes or No holds for its file only; Yes to All and No to All stand.
    Answer answer = Answer::Yes;
    bool endCommand = false;
    for (int pass = 1; pass <= command.Passes(); ++pass) {
      if (Aborted()) break;  // "Abort" takes the file's remaining passes too
      pass_ = pass;
      // The answer lives across the file's passes: a Yes on pass 1 stays Yes for a later pass that
      // verifies, while a pass that fails verification asks again.
      if (!VerifyAndConfirm(pass, answer)) {
        if (answer == Answer::Cancel) {
          outcome_.cancelled = true;
          endCommand = true;
        } else {
          ++outcome_.filesSkipped;
        }
        break;
      }
      OnMainThread([&] { StartFile(pass); });
      // Reset so that only an error reported during this pass, through ReportError, can end the
      // command.
      errorKind_ = etNoError;
      command.ExecuteFile(current_, params_, *this, pass);
      ++outcome_.filesWorked;
      if (errorKind_ == etAllError) endCommand = true;
      OnMainThread([&] { EndFile(pass); });
      if (endCommand) break;
    }
    // The abort was for this file: the next one runs.
    if (abortFile_.exchange(false)) outcome_.abortedFile = true;
    if (endCommand) break;
  }
}

// Takes the display shift out of the record so it survives a reload, which puts a new record in
// place; EndFile writes it into whichever record is current by then.
void TCommandEngine::StartFile(int pass) {
  TAbstractFichierListBox& source = *SourceFichierListbox;
  source.SetSelected(source.IndexOf(current_), true);
  if (command_->UpdateDisplay == udEach) source.Refresh();
  shiftDays_ = current_->DisplayShift;
  shiftText_ = current_->DisplayShiftText;
  host_.StartFile(current_, params_, pass);
}

void TCommandEngine::EndFile(int pass) {
  current_->DisplayShift = shiftDays_;
  current_->DisplayShiftText = shiftText_;
  host_.EndFile(current_, params_, pass);
}

void TCommandEngine::HandOverDisplayShift(double days, const QString& text) {
  OnMainThread([&] {
    shiftDays_ = days;
    shiftText_ = text;
  });
}

void TCommandEngine::ReportMessage(const QString& text) {
  OnMainThread([&] {
    messageText_ = text;
    host_.Message(text);
  });
}

// errorKind_ is read by RunFiles after the pass, where etAllError stops the remaining files.
void TCommandEngine::ReportError(const QString& text, TErrorType kind) {
  OnMainThread([&] {
    errorKind_ = kind;
    errorText_ = text;
    if (kind != etNoError) ++outcome_.errors;
    host_.Error(text, kind);
  });
}

void TCommandEngine::StartProgress(int range) {
  OnMainThread([&] {
    progressRange_ = range;
    progressPosition_ = 0;
    host_.StartProgress(range);
  });
}

void TCommandEngine::SetProgress(int position) {
  OnMainThread([&] {
    progressPosition_ = position;
    host_.SetProgress(position);
  });
}

void TCommandEngine::EndProgress() {
  OnMainThread([&] { host_.EndProgress(); });
}

void TCommandEngine::AddFile(const QString& destination) {
  OnMainThread([&] {
    // A destination the handler did not create is passed over without a report.
    if (!QFile::exists(destination)) return;
    TAbstractFichierListBox& list = *DestFichierListbox;
    // Read now: a record built before may describe the file this one replaced.
    TaviFichier* record = AsVideo(list.Cache().Rebuild(destination));
    if (!record) return;
    list.InsertRecord(record, false);
    newRecord_ = record;
    host_.FileAdded(record);
  });
}

void TCommandEngine::RemoveFile() {
  OnMainThread([&] { SourceFichierListbox->RemoveRecord(current_); });
}

// Runs only inside OnMainThread, from ReloadFile and ReplaceFile; a path that does not read as a
// video leaves the old record in place.
void TCommandEngine::PutInCurrentsPlace(const QString& path) {
  TAbstractFichierListBox& list = *SourceFichierListbox;
  TaviFichier* fresh = AsVideo(list.Cache().Rebuild(path));
  if (!fresh) return;
  list.ReplaceRecord(current_, fresh);
  current_ = fresh;
  newRecord_ = fresh;
}

void TCommandEngine::ReloadFile() {
  OnMainThread([&] { PutInCurrentsPlace(current_->FullName); });
}

// A missing destination leaves the source untouched; a trash failure throws before the list
// changes, and the command's guard reports it for this file.
void TCommandEngine::ReplaceFile(const QString& destination) {
  OnMainThread([&] {
    if (!QFile::exists(destination)) return;
    // The source goes to the trash, where it can still be restored.
    if (const std::optional<QString> failure = MoveToTrash(current_->FullName)) throw CommandFailure(*failure);
    PutInCurrentsPlace(destination);
  });
}

void TCommandEngine::RenameFile(const QString& destination) {
  OnMainThread([&] {
    const QString old = current_->FullName;
    if (old == destination) return;
    // When the old path is already gone, a handler has moved the file and only the records follow.
    if (PathTaken(old)) {
      // No handler moved it: the rename is the engine's own.
      if (const std::optional<QString> refused = RenameNoReplace(old, destination))
        throw CommandFailure(QStringLiteral("%1 cannot be renamed to %2: %3").arg(old, destination, *refused));
    }
    // In either case the destination must exist before the cache and the list learn the new path;
    // a throw leaves the record's path as it was.
    if (!PathTaken(destination)) throw CommandFailure(QStringLiteral("%1: the renamed file is not there").arg(destination));
    TAbstractFichierListBox& list = *SourceFichierListbox;
    list.Cache().Renamed(current_, destination);
    list.RecordRenamed(current_, old);
  });
}

}  // namespace tavrin::commands
