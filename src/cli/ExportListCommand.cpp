#include "app/ActionTable.h"
#include "app/TBriskoPreferences.h"
#include "app/TWStringsAction.h"
#include "app/TWidestringAction.h"
#include "commands/ReplaceQuestion.h"
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleQuestions.h"
#include "cli/ConsoleText.h"
#include "cli/HeadlessActions.h"
#include "cli/OpenedFiles.h"
#include "files/AviFichier.h"
#include "files/CsvExportMode.h"
#include "files/ExcelExportMode.h"
#include "files/ExportTarget.h"
#include "files/VideoListColumns.h"

#include <QDate>
#include <QFileInfo>
#include <memory>

namespace tavrin::cli {
namespace {

// The keys of --columns, or the Selected setting of the run; none, after a
// message, when a key of --columns names no column (the export would
// silently drop it).
std::optional<QStringList> ColumnKeys(const CliArgs& args) {
  if (!args.Has("--columns")) {
    if (const auto* a = dynamic_cast<const TWStringsAction*>(Headless().FindByScriptName(QStringLiteral("Selected"))))
      return a->Value();
    return DefaultSelectedColumns();
  }
  const QStringList keys = args.Value("--columns").split(u',', Qt::SkipEmptyParts);
  for (const QString& key : keys) {
    if (VideoListColumnNumber(key)) continue;
    QStringList all;
    for (int n = 1; n <= kVideoListColumnCount; ++n) all += VideoListColumnKey(n);
    PrintErr(QStringLiteral("--columns: unknown column '%1' (one of %2)").arg(key, all.join(u',')));
    return std::nullopt;
  }
  return keys;
}

// Messages made for a dialog break their lines with CR LF.
void PrintMessage(QString text) { PrintErr(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))); }

TWidestringAction* SpreadsheetFolderAction() {
  return dynamic_cast<TWidestringAction*>(Headless().FindByScriptName(QStringLiteral("DossierExcel")));
}

QString DocumentsFolder() {
  return ActionDefaults::ForUser(TBriskoPreferences::Locations::Default().UserStoreRoot).documents;
}

// The folder a file name left out is proposed in.
QString ProposedFolder(ListExportKind kind) {
  if (kind == ListExportKind::Spreadsheet)
    if (const TWidestringAction* folder = SpreadsheetFolderAction(); folder && !folder->Value().isEmpty())
      return folder->Value();
  return DocumentsFolder();
}

int RunListExportCommand(const CliArgs& args, ListExportKind kind, const char* option) {
  const auto order = SortOption(args);
  const auto keys = ColumnKeys(args);
  const auto policy = AnswerPolicyOf(args);
  if (!order || !keys || !policy) return kExitUsage;
  SetAnswerPolicy(*policy);

  QString chosen = args.Value(option);
  if (chosen.isEmpty()) chosen = ProposedExportPath(kind, QDate::currentDate(), ProposedFolder(kind));
  chosen = QFileInfo(chosen).absoluteFilePath();
  if (kind == ListExportKind::Spreadsheet) {
    // Said before the question, so that a Yes never trashes a file that
    // nothing will replace.
    if (!ExcelExportAvailable(chosen)) {
      PrintMessage(QString::fromLatin1(kCannotActivateExcel));
      return kExitFailed;
    }
    if (TWidestringAction* folder = SpreadsheetFolderAction()) folder->SetValue(ExportFolderOf(chosen));
  }
  const ExportTarget target = SettleExportTarget(chosen, [](const QString& question, const QString& path) {
    // As the command line asks any other question, naming the file (a
    // dialog would show it in its name field).
    return commands::AskReplace([](const QString& text) { return AskQuestion(text, false); }, question, path);
  });
  if (target.outcome == ExportTarget::Outcome::Failed) PrintErr(target.error);
  if (target.outcome == ExportTarget::Outcome::Cancelled) PrintErr(QStringLiteral("%1: nothing was exported").arg(chosen));
  if (target.outcome != ExportTarget::Outcome::Write) return kExitFailed;

  const OpenedFiles files(args.positional, *order);
  std::unique_ptr<TExportMode> mode;
  if (kind == ListExportKind::Csv)
    mode = std::make_unique<TCSVExportMode>(target.path, *keys);
  else
    mode = std::make_unique<TExcelExportMode>(target.path, *keys);
  const bool quiet = args.Has("--quiet");
  if (!RunListExport(*mode, files.Records(), [quiet](const QString& status) {
        if (!quiet) PrintErr(status);
      })) {
    PrintMessage(mode->ErrorText());
    return kExitFailed;
  }
  PrintOut(target.path + u'\n');
  return files.Missing().isEmpty() ? kExitDone : kExitFailed;
}

}  // namespace

int RunExportCsvCommand(const CliArgs& args) { return RunListExportCommand(args, ListExportKind::Csv, "--export-csv"); }

int RunExportXlsCommand(const CliArgs& args) {
  return RunListExportCommand(args, ListExportKind::Spreadsheet, "--export-xls");
}

}  // namespace tavrin::cli
