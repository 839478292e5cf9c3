#pragma once
// Where a video-list export is written, settled before anything is: the
// name proposed for it, and what becomes of a file already there (moved to
// the trash, or left alone and a numbered name taken beside it). No widgets:
// the caller shows the question and the status texts.
#include <QDate>
#include <QString>
#include <functional>
#include <span>

namespace tavrin {

class TExportMode;
class TaviFichier;

enum class ListExportKind {
  Csv,          // proposed in the documents folder
  Spreadsheet,  // proposed in the DossierExcel folder
};

inline constexpr const char* kReplaceExportQuestion =
    "A file with the same name already exists. Do you want to replace it ?\r\n"
    "If not, a number will be added to the name of the new file";
inline constexpr const char* kExportingListStatus = "While exporting the list of videos";
inline constexpr const char* kReadyStatus = "Ready";

// "CSV-Export from Tavrin 2026-12-13.csv", "Excel Export from Tavrin
// 2026-12-13.xls".
QString ProposedExportName(ListExportKind kind, QDate today);
// The proposed name in `folder` (with or without its trailing "/").
QString ProposedExportPath(ListExportKind kind, QDate today, const QString& folder);

// Whether a command-line argument names an output of this kind, by its
// extension in any case: ".csv"; ".xls", ".xlsx" or ".ods".
bool IsExportFileName(ListExportKind kind, const QString& argument);

// True when anything takes the name: a file, a folder, also a link that
// points nowhere (writing there would go through it).
bool ExportPathTaken(const QString& path);

// The first of base_001.ext, base_002.ext, ... that nothing takes.
QString NumberedExportPath(const QString& path);

enum class ReplaceAnswer { Yes, No, Cancel };
// Asked with kReplaceExportQuestion and the existing file's path.
using ReplaceQuestion = std::function<ReplaceAnswer(const QString& question, const QString& path)>;

struct ExportTarget {
  enum class Outcome {
    Write,      // write to `path`
    Cancelled,  // the question was not answered Yes or No: write nothing
    Failed,     // `error` says why: write nothing
  };
  Outcome outcome = Outcome::Cancelled;
  QString path;
  QString error;
  // Where the replaced file went in the trash; empty when none was.
  QString trashed;
};

// The file to write for the `chosen` one. A free name is kept. An existing
// file brings the question: Yes moves it to the trash (when that fails,
// nothing is written: the file is never overwritten in place), No takes the
// numbered name, anything else (also no question given) cancels. A folder
// is never replaced.
ExportTarget SettleExportTarget(const QString& chosen, const ReplaceQuestion& ask);

// The folder the spreadsheet exports are proposed in after one to `path`:
// its folder, absolute, with the trailing "/".
QString ExportFolderOf(const QString& path);

// RunExport between the two status texts: the working one first, "Ready"
// afterwards whatever happened.
bool RunListExport(TExportMode& mode, std::span<const TaviFichier* const> videos,
                   const std::function<void(const QString&)>& status);

}  // namespace tavrin
