#pragma once
// The kinds of commands the engine runs over the files of the list. Each
// command is one object of a kind, with its settings and the handlers that do
// its work; the catalogue (CommandCatalogue.h) holds them all.
//
// Threads: FileCondition, ExecuteFile and the handlers they call run on the
// engine's worker; VerifyFile and ConfirmFile (with the destination and
// verification handlers they call) on the user-interface thread.
#include "commands/CommandTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace tavrin {
class TaviFichier;
}
namespace tavrin::media {
class Graph;
class MediaSeeking;
}  // namespace tavrin::media

namespace tavrin::commands {

class TCommandEngine;
using Params = QStringList;

class tAbstractCmd {
 public:
  explicit tAbstractCmd(QString name) : Name(std::move(name)) {}
  virtual ~tAbstractCmd() = default;
  tAbstractCmd(const tAbstractCmd&) = delete;
  tAbstractCmd& operator=(const tAbstractCmd&) = delete;

  // Does the work on one file (none for fnNone) for one pass.
  virtual void ExecuteFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) = 0;
  // Whether the file may go ahead without asking the user.
  virtual bool VerifyFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe);
  // Asks the user; called only when VerifyFile is false.
  virtual Answer ConfirmFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe);
  void Abort(TCommandEngine& ce) {
    if (OnAbort) OnAbort(ce);
  }
  bool CommandCondition(TCommandEngine& ce) { return OnCommandCondition ? OnCommandCondition(ce) : true; }
  bool CommandConfirmation(TCommandEngine& ce) { return OnCommandConFirmation ? OnCommandConFirmation(ce) : true; }
  // `enabled` false makes the engine skip the file; both flags also drive the
  // window's action of the command.
  void FileCondition(const TaviFichier& fichier, bool& visible, bool& enabled) const;

  // How many passes the engine makes per file this time (0 and 1 both mean
  // one).
  int Passes() const { return NbPasses > 1 ? NbPasses : 1; }

  QString Name;
  QString Caption;
  QString Category;
  TcmdNombre Nombre = fnSelect;
  std::int32_t NbPasses = 0;
  TUpdateDisplay UpdateDisplay = udNone;
  bool ShowProgress = false;

  std::function<bool(TCommandEngine&)> OnCommandCondition;
  std::function<bool(TCommandEngine&)> OnCommandConFirmation;
  std::function<void(const TaviFichier&, bool& visible, bool& enabled)> OnFileCondition;
  std::function<void(TCommandEngine&)> OnAbort;
  using TFileVerificationEvent = std::function<bool(TaviFichier*, const Params&, TCommandEngine&, int)>;
  using TFileConfirmationEvent = std::function<QString(TaviFichier*, const Params&, TCommandEngine&, int)>;
  TFileVerificationEvent OnFileVerification;
  TFileConfirmationEvent OnFileConFirmation;
};

// A plain command: the work is its handler, nothing else.
class tCustomCmd : public tAbstractCmd {
 public:
  using tAbstractCmd::tAbstractCmd;
  void ExecuteFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) override;

  using TExecutionEvent = std::function<void(TaviFichier*, const Params&, TCommandEngine&, int)>;
  TExecutionEvent OnExecution;
};

// Adds a start and an error message and a list update without destination
// (remove or reload).
class TFastCmd : public tCustomCmd {
 public:
  using tCustomCmd::tCustomCmd;
  void ExecuteFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) override;

  TUpdateFile UpdateFile = ufNone;
  QString StartMessage;  // "%s": the file's name; "%d": the pass
  QString ErrorMessage;  // "%s": the file's full path; "%d": the pass

 protected:
  void ReportStart(const TaviFichier* fichier, TCommandEngine& ce, int passe) const;
  // The error message with the failure's reason under it.
  void ReportFailure(const TaviFichier* fichier, TCommandEngine& ce, int passe, const QString& reason) const;
};

// Adds a destination file per file, the overwrite question and every list
// update.
class TCmd : public TFastCmd {
 public:
  using TFastCmd::TFastCmd;
  void ExecuteFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) override;
  // Computes the destination; true when there is none or no file has it.
  bool VerifyFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) override;
  Answer ConfirmFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) override;

  using TDestExecutionEvent = std::function<void(TaviFichier*, const QString&, const Params&, TCommandEngine&, int)>;
  using TDestinationEvent = std::function<QString(TaviFichier*, const Params&, int)>;
  TDestExecutionEvent OnDestExecution;
  TDestinationEvent OnDestination;
  QString Destination;  // of the current file

 protected:
  void ApplyUpdateFile(TCommandEngine& ce) const;
};

// What a pipeline handler built for one file: the graph (the conversion
// module's current one), the seeking interface progress is read from (the
// graph's own when none), and the files the run writes (removed when it
// fails).
struct PipelineJob {
  std::shared_ptr<media::Graph> graph;
  media::MediaSeeking* seeking = nullptr;
  QStringList outputs;
  PipelineJob();
  PipelineJob(PipelineJob&&) noexcept;
  PipelineJob& operator=(PipelineJob&&) noexcept;
  ~PipelineJob();
};

// The work is a pipeline that a handler builds; the command runs it to its
// end with progress.
class TGraphCmd : public TCmd {
 public:
  using TCmd::TCmd;
  void ExecuteFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) override;

  // No job: nothing was built, nothing runs (the list update still applies).
  // A handler that cannot build says why by throwing CommandFailure.
  using TBuildGraphEvent = std::function<std::optional<PipelineJob>(TaviFichier*, const QString&, const Params&, int)>;
  TBuildGraphEvent OnBuildGraph;
  // The span being processed, in 100-ns units, for progress; 0 takes the
  // pipeline's duration. Set again by the handler for every file.
  std::int64_t Duree = 0;
  std::int64_t Debut = 0;
};

// The work is renaming the file to its destination.
class TRenameCmd : public TCmd {
 public:
  using TCmd::TCmd;
  void ExecuteFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) override;
  bool VerifyFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) override;
  Answer ConfirmFile(TaviFichier* fichier, const Params& params, TCommandEngine& ce, int passe) override;

  using TDestFileVerificationEvent =
      std::function<bool(const QString&, TaviFichier*, const Params&, TCommandEngine&, int)>;
  TDestFileVerificationEvent OnDestVerification;
};

// A command text with "%s" and "%d" filled in order from the name and the
// pass; a text without "%d" ignores the pass, and a sign that is no format
// stays as it is.
QString FormatCommandText(const QString& text, const QString& name, int pass);

}  // namespace tavrin::commands
