/*
 * Gives each kind of command its part in the engine's per-file cycle of verify, confirm and
 * execute. The base kind leaves verification and questions to optional handlers. TCmd computes a
 * destination during verification, asks before overwriting it, and applies the list update the
 * command names. TGraphCmd builds a media pipeline for each file and runs it with progress, and
 * TRenameCmd renames the current file. Except for the custom kind, each kind catches what its
 * handlers throw and reports it as an error of the current file, so the engine goes on with the
 * next file.
 */
#include "commands/CommandKinds.h"

#include "commands/CommandEngine.h"
#include "commands/CommandHost.h"
#include "commands/Renaming.h"
#include "files/AviFichier.h"
#include "media/Graph.h"

#include <QFile>

namespace tavrin::commands {
namespace {

const QString kAllLineCustom = QStringLiteral(
    "\r\nIf you type \"Yes to All\" or \"No to All\" then no more confimation will be asked for.");
const QString kAllLineOverwrite =
    QStringLiteral("\r\nIf you answer \"All\" then no further confirmation will be requested");
const QString kAllLineRename = QStringLiteral("\r\nIf you type \"All\", no more confimation will be asked for.");

// The all answers, and the line that explains them, are offered only when the command took more
// than one file.
Answer AskWithAll(TCommandEngine& ce, const QString& question, const QString& allLine) {
  const bool withAll = ce.FilesTaken() > 1;
  return ce.Host().Ask(withAll ? question + allLine : question, withAll);
}

}  // namespace

// A small printf-like filler: the first %s takes the name, the next %s or %d takes the pass, %%
// gives one %, and any other field stays as written. "Converting %s, pass %d (100%%)" with "a.avi"
// and pass 2 gives "Converting a.avi, pass 2 (100%)"; a leading %d stays literal.
QString FormatCommandText(const QString& text, const QString& name, int pass) {
  QString out;
  out.reserve(text.size() + name.size());
  int next = 0;  // the argument the next field takes: the name, then the pass
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const QChar kind = i + 1 < text.size() ? text[i + 1] : QChar();
    if (c != u'%' || (kind != u's' && kind != u'd' && kind != u'%')) {
      out += c;
      continue;
    }
    ++i;
    if (kind == u'%') {
      out += u'%';
    } else if (next == 0 && kind == u's') {
      out += name;
      next = 1;
    } else if (next == 1) {
      out += QString::number(pass);
      next = 2;
    } else {
      out += u'%';
      out += kind;
    }
  }
  return out;
}

bool tAbstractCmd::VerifyFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) {
  return OnFileVerification ? OnFileVerification(fichier, params, ce, passe) : true;
}

Answer tAbstractCmd::ConfirmFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) {
  // Without a question handler the answer is Yes to All, which the engine keeps as the standing
  // answer, so no later file of the run is asked either.
  if (!OnFileConFirmation) return Answer::YesToAll;
  return AskWithAll(ce, OnFileConFirmation(fichier, params, ce, passe), kAllLineCustom);
}

void tAbstractCmd::FileCondition(const TaviFichier& fichier, bool& visible, bool& enabled) const {
  visible = true;
  enabled = true;
  if (OnFileCondition) OnFileCondition(fichier, visible, enabled);
}

// There is no guard here: a custom handler's exception reaches the engine's worker and ends the
// whole command.
void tCustomCmd::ExecuteFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) {
  if (OnExecution) OnExecution(fichier, params, ce, passe);
}

void TFastCmd::ReportStart(const TaviFichier* fichier, TCommandEngine& ce, int passe) const {
  if (!StartMessage.isEmpty()) ce.ReportMessage(FormatCommandText(StartMessage, fichier ? fichier->Name : QString(), passe));
}

void TFastCmd::ReportFailure(const TaviFichier* fichier, TCommandEngine& ce, int passe, const QString& reason) const {
  // A failure always says so: without an error message of its own the
  // command reports the reason alone.
  QString text = ErrorMessage.isEmpty() ? QString()
                                        : FormatCommandText(ErrorMessage, fichier ? fichier->FullName : QString(), passe);
  // With ErrorMessage "Cannot convert %s" and reason "disk full", the text is "Cannot convert
  // /v/a.avi" and "disk full" on two lines; etError abandons only this file.
  if (!reason.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + reason;
  if (!text.isEmpty()) ce.ReportError(text, etError);
}

void TFastCmd::ExecuteFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) {
  try {
    ReportStart(fichier, ce, passe);
    if (OnExecution) OnExecution(fichier, params, ce, passe);
    // The list update follows the handler only when the handler returned; a throw skips it.
    if (UpdateFile == ufRemove) ce.RemoveFile();
    if (UpdateFile == ufReload) ce.ReloadFile();
  } catch (const CommandFailure& failure) {
    ReportFailure(fichier, ce, passe, failure.Reason());
  } catch (const std::exception& e) {
    ReportFailure(fichier, ce, passe, QString::fromUtf8(e.what()));
  }
}

// Destination is computed here for every pass, since the engine verifies before it confirms or
// executes; an empty destination, or a path not taken, needs no question.
bool TCmd::VerifyFile(TaviFichier* fichier, const Params& params, TCommandEngine&, int passe) {
  if (!OnDestination) return true;
  Destination = OnDestination(fichier, params, passe);
  return Destination.isEmpty() || !PathTaken(Destination);
}

Answer TCmd::ConfirmFile(TaviFichier*, const Params&, TCommandEngine& ce, int) {
  return AskWithAll(ce, QStringLiteral("Do you want to overwrite the existing file %1 ?").arg(Destination),
                    kAllLineOverwrite);
}

// Add, replace and rename need a destination; with an empty one they do nothing.
void TCmd::ApplyUpdateFile(TCommandEngine& ce) const {
  switch (UpdateFile) {
    case ufNone:
      break;
    case ufAdd:
      if (!Destination.isEmpty()) ce.AddFile(Destination);
      break;
    case ufRemove:
      ce.RemoveFile();
      break;
    case ufReload:
      ce.ReloadFile();
      break;
    case ufReplace:
      if (!Destination.isEmpty()) ce.ReplaceFile(Destination);
      break;
    case ufRename:
      if (!Destination.isEmpty()) ce.RenameFile(Destination);
      break;
  }
}

void TCmd::ExecuteFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) {
  try {
    ReportStart(fichier, ce, passe);
    if (OnDestExecution) OnDestExecution(fichier, Destination, params, ce, passe);
    ApplyUpdateFile(ce);
  } catch (const CommandFailure& failure) {
    ReportFailure(fichier, ce, passe, failure.Reason());
  } catch (const std::exception& e) {
    ReportFailure(fichier, ce, passe, QString::fromUtf8(e.what()));
  }
}

PipelineJob::PipelineJob() = default;
PipelineJob::PipelineJob(PipelineJob&&) noexcept = default;
PipelineJob& PipelineJob::operator=(PipelineJob&&) noexcept = default;
PipelineJob::~PipelineJob() = default;

namespace {

// The code is printed as eight zero-padded hexadecimal digits, so 0x1A gives "0000001a".
QString HrText(const char* what, media::HRESULT hr) {
  return QStringLiteral("%1 (error 0x%2)").arg(QLatin1String(what)).arg(quint32(hr), 8, 16, QLatin1Char('0'));
}

// Runs the job with progress until it completes or the file is aborted;
// throws when a stage failed (after removing the outputs it could not
// complete). False when there was nothing to run.
bool RunJob(PipelineJob& job, TGraphCmd& command, TCommandEngine& ce) {
  media::Graph& graph = *job.graph;
  media::MediaSeeking& seeking = job.seeking ? *job.seeking : *graph.Seeking();
  // A duration already set is kept; only a zero one is read from the seeking interface, and a
  // pipeline still without a duration does not run.
  if (command.Duree == 0) seeking.GetDuration(&command.Duree);
  if (command.Duree == 0) return false;
  graph.SetSyncSource(nullptr);
  // Cleared first, because a signal left over from an earlier run would otherwise end the wait at
  // once.
  ce.ResetSignal();
  graph.SetEventCallback([&ce](const media::GraphEvent& event) {
    if (event.code == media::EC_COMPLETE || event.code == media::EC_ERRORABORT || event.code == media::EC_USERABORT)
      ce.Signal();
  });
  // Progress counts in units of 1024 of the pipeline's time so the range fits an int; the position
  // is measured from Debut.
  ce.StartProgress(int(command.Duree / 1024));
  const media::HRESULT started = graph.Run();
  if (media::Succeeded(started)) {
    while (!ce.Aborted()) {
      std::int64_t position = 0;
      if (media::Succeeded(seeking.GetCurrentPosition(&position))) ce.SetProgress(int((position - command.Debut) / 1024));
      // Polls the position every 200 ms until the completion callback signals or an abort is seen.
      if (ce.WaitForSignal(200)) break;
    }
  }
  ce.EndProgress();
  // Stopping finishes the writers: an aborted file keeps a valid output for
  // the part written.
  graph.Stop();
  graph.SetEventCallback(nullptr);
  media::StageFailure failure = graph.Failure();
  if (!failure && media::Failed(started)) failure = {HrText("the pipeline does not start", started), QString()};
  if (failure) {
    // Outputs are removed only when a stage failed or the start failed.
    for (const QString& output : job.outputs) QFile::remove(output);
    throw CommandFailure(failure.Report());
  }
  return true;
}

}  // namespace

void TGraphCmd::ExecuteFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) {
  // Without a builder nothing happens, not even the start message.
  if (!OnBuildGraph) return;
  try {
    ReportStart(fichier, ce, passe);
    std::optional<PipelineJob> job = OnBuildGraph(fichier, Destination, params, passe);
    const bool ran = job && job->graph && RunJob(*job, *this, ce);
    // Duree and Debut belong to one file: they are reset after every run, failed or not, so the
    // next file's duration is read anew.
    Duree = 0;
    Debut = 0;
    // With no job or no pipeline the list update still applies; only a pipeline that had no
    // duration skips it.
    if (job && job->graph && !ran) return;  // a pipeline without duration leaves the list alone
    ApplyUpdateFile(ce);
  } catch (const CommandFailure& failure) {
    Duree = 0;
    Debut = 0;
    ReportFailure(fichier, ce, passe, failure.Reason());
  } catch (const std::exception& e) {
    Duree = 0;
    Debut = 0;
    ReportFailure(fichier, ce, passe, QString::fromUtf8(e.what()));
  }
}

bool TRenameCmd::VerifyFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) {
  return OnDestVerification ? OnDestVerification(Destination, fichier, params, ce, passe) : true;
}

Answer TRenameCmd::ConfirmFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) {
  // Computed again so that the question names this file's new name.
  if (OnDestination) Destination = OnDestination(fichier, params, passe);
  return AskWithAll(ce,
                    QStringLiteral("Do you want to rename ") + fichier->Name + QStringLiteral(" to ") + Destination +
                        QStringLiteral(" ?"),
                    kAllLineRename);
}

void TRenameCmd::ExecuteFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) {
  try {
    ReportStart(fichier, ce, passe);
    if (OnDestination) Destination = OnDestination(fichier, params, passe);
    // A handler may move the file itself; RenameFile then finds the old path gone and only updates
    // the records.
    if (OnDestExecution) OnDestExecution(fichier, Destination, params, ce, passe);
    if (!Destination.isEmpty()) ce.RenameFile(Destination);
  } catch (const CommandFailure& failure) {
    ReportFailure(fichier, ce, passe, failure.Reason());
  } catch (const std::exception& e) {
    ReportFailure(fichier, ce, passe, QString::fromUtf8(e.what()));
  }
}

}  // namespace tavrin::commands
