#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"
#include "cli/OpenedFiles.h"
#include "files/AviFichier.h"
#include "files/CsvExportMode.h"
#include "files/VideoListColumns.h"

namespace tavrin::cli {
namespace {

// The keys of --columns, or the default choice; none, after a message, when
// a key names no column (the export would silently drop it).
std::optional<QStringList> ColumnKeys(const CliArgs& args) {
  if (!args.Has("--columns")) return DefaultSelectedColumns();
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

}  // namespace

int RunExportCsvCommand(const CliArgs& args) {
  const auto order = SortOption(args);
  const auto keys = ColumnKeys(args);
  if (!order || !keys) return kExitUsage;
  const OpenedFiles files(args.positional, *order);
  TCSVExportMode csv(args.Value("--export-csv"), *keys);
  if (!RunExport(csv, files.Records())) {
    PrintErr(csv.ErrorText());
    return kExitFailed;
  }
  return files.Missing().isEmpty() ? kExitDone : kExitFailed;
}

}  // namespace tavrin::cli
