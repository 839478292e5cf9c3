// The video-list exports of the main window: the name asked with a save
// dialog, a file already there replaced through the trash or kept beside,
// and the list written in its order with the chosen columns.
#include "app/ActionTable.h"
#include "app/TBooleanAction.h"
#include "app/TWStringsAction.h"
#include "app/TWidestringAction.h"
#include "commands/ReplaceQuestion.h"
#include "files/AviFichier.h"
#include "files/CsvExportMode.h"
#include "files/ExcelExportMode.h"
#include "files/ExportTarget.h"
#include "files/VideoListColumns.h"
#include "ui/TUIFormPrivate.h"

#include <QDate>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace tavrin::ui {

namespace {

template <class A>
A* Find(const TKtActionList& list, const char* id) {
  return dynamic_cast<A*>(list.FindById(QString::fromLatin1(id)));
}

}  // namespace

// Wires the CSV and spreadsheet export actions: before one applies, a save dialog picks its path,
// and after it applies the list is written there. An id missing from the action table is skipped.
void TUIForm::AttachExportHooks() {
  TKtActionList& al = d_->al;
  const std::pair<const char*, ListExportKind> exports[] = {{"waExportCSV", ListExportKind::Csv},
                                                            {"waExportExcel", ListExportKind::Spreadsheet}};
  for (const auto& entry : exports) {
    const ListExportKind kind = entry.second;
    auto* action = Find<TWidestringAction>(al, entry.first);
    if (!action) continue;
    // A cancelled dialog leaves the path empty, so the hook returns false; a path already set by
    // the action is offered instead of a fresh proposal.
    action->OnPrepare = [this, kind](QString& path) {
      const QString proposed = path.isEmpty() ? ProposedExportTo(kind) : path;
      const QString filter = kind == ListExportKind::Csv ? QStringLiteral("CSV files (*.csv)")
                                                         : QStringLiteral("Spreadsheets (*.ods *.xlsx *.xls)");
      // The dialog asks nothing about an existing file, because ExportList settles that through
      // its own replace question.
      path = QFileDialog::getSaveFileName(this, kind == ListExportKind::Csv ? QStringLiteral("Export CSV") : QStringLiteral("Export Excel"), proposed, filter, nullptr,
                                          QFileDialog::DontConfirmOverwrite);
      return !path.isEmpty();
    };
    action->OnAfterApply = [this, kind](const QString& path) { ExportList(kind, path); };
  }
}

// Spreadsheets start from the Excel folder setting; when that is empty or missing, waDossierSave
// is used, and the name is built with today's date.
QString TUIForm::ProposedExportTo(ListExportKind kind) const {
  QString folder;
  if (kind == ListExportKind::Spreadsheet)
    if (const auto* excel = Find<TWidestringAction>(d_->al, "waDossierExcel")) folder = excel->Value();
  if (folder.isEmpty())
    if (const auto* documents = Find<TWidestringAction>(d_->al, "waDossierSave")) folder = documents->Value();
  return ProposedExportPath(kind, QDate::currentDate(), folder);
}

// Returns true only after the list is written. An empty path falls back to the proposal, and
// either one is made absolute before use.
bool TUIForm::ExportList(ListExportKind kind, const QString& chosenPath) {
  Private& d = *d_;
  const QString chosen = QFileInfo(chosenPath.isEmpty() ? ProposedExportTo(kind) : chosenPath).absoluteFilePath();
  if (kind == ListExportKind::Spreadsheet) {
    if (!ExcelExportAvailable(chosen)) {
      ShowError(QString::fromLatin1(kCannotActivateExcel), commands::etNoError);
      return false;
    }
    // Stores the chosen file's folder, so the next spreadsheet proposal starts there.
    if (auto* folder = Find<TWidestringAction>(d.al, "waDossierExcel")) folder->SetValue(ExportFolderOf(chosen));
  }
  // An existing file at the path is settled through a yes/no question. Only the Write outcome goes
  // on: Failed shows its error first, and any other outcome returns false silently.
  const ExportTarget target = SettleExportTarget(chosen, [this](const QString& question, const QString& path) {
    return commands::AskReplace([this](const QString& text) { return Ask(text, false); }, question, path);
  });
  if (target.outcome == ExportTarget::Outcome::Failed) ShowError(target.error, commands::etNoError);
  if (target.outcome != ExportTarget::Outcome::Write) return false;
  QStringList columns = DefaultSelectedColumns();
  // The saSelected setting, when present, replaces the default column choice.
  if (const auto* selected = Find<TWStringsAction>(d.al, "saSelected")) columns = selected->Value();
  std::unique_ptr<TExportMode> mode;
  if (kind == ListExportKind::Csv)
    mode = std::make_unique<TCSVExportMode>(target.path, columns);
  else
    mode = std::make_unique<TExcelExportMode>(target.path, columns);
  std::vector<const TaviFichier*> videos;
  // Records are taken in the list's own order and treated as video files.
  for (int i = 0; i < d.list->Count(); ++i) videos.push_back(static_cast<const TaviFichier*>(d.list->Record(i)));
  // The ready status brings back the normal ready display; every other status shows as text on a
  // light blue background.
  if (!RunListExport(*mode, videos, [this](const QString& status) {
        if (status == QLatin1String(kReadyStatus))
          ShowReady();
        else
          ShowStatus(status, QColor(166, 202, 240));
      })) {
    ShowError(mode->ErrorText(), commands::etNoError);
    return false;
  }
  // With baKeepOpen checked, the written file opens in the system's default application.
  if (const auto* keepOpen = Find<TBooleanAction>(d.al, "baKeepOpen"); keepOpen && keepOpen->Value())
    QDesktopServices::openUrl(QUrl::fromLocalFile(target.path));
  return true;
}

}  // namespace tavrin::ui
