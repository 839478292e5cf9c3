/*
 * Builds the text of a saved file list and writes it. PlayListLines only assembles strings: a
 * header of dashed "#" frame lines around the title and the second line, the indented names, then
 * a footer with the count, the sort order and the date. SavePlayList writes those lines unchanged.
 */
#include "files/PlayListText.h"

#include "base/DateFormat.h"
#include "base/Paths.h"
#include "base/TextFile.h"
#include "base/Version.h"

namespace tavrin {

QString PlayListSlogan() {
  return QStringLiteral("Find the latest version of %1 on %2").arg(QLatin1String(kProgramName), QLatin1String(kHomePage));
}

QStringList PlayListLines(const QStringList& fullNames, SortOrder order, const QString& title,
                          const QString& secondHeaderLine, TDateTime now) {
  const QString dashes = u'#' + QString(61, u'-');
  QStringList lines{dashes, QStringLiteral("#"), QStringLiteral("#   ") + title, QStringLiteral("#"), dashes,
                    QStringLiteral("#"), QStringLiteral("#   ") + secondHeaderLine, QStringLiteral("#"), dashes,
                    QString()};
  lines.reserve(lines.size() + fullNames.size() + 4);
  for (const QString& name : fullNames) lines += QStringLiteral("     ") + name;
  const qsizetype n = fullNames.size();
  // The count is worded by size: 3 names give "3 files sorted ", 1 gives "One file - sorted " and
  // 0 gives "No file - sorted ". The caption of the sort order follows.
  const QString countText = n >= 2   ? QString::number(n) + QStringLiteral(" files sorted ")
                            : n == 1 ? QStringLiteral("One file - sorted ")
                                     : QStringLiteral("No file - sorted ");
  lines += QString();
  lines += dashes;
  lines += QStringLiteral("# ") + countText + QLatin1String(SortOrderFacts(order).caption);
  // If the date cannot be formatted, the line holds just "Done on ".
  lines += QStringLiteral("Done on ") + FormatDateTime(QStringLiteral("dddddd tt"), now).value_or(QString());
  return lines;
}

void SavePlayList(const QString& fileName, const QStringList& lines) {
  WriteTextFile(ChangeFileExt(fileName, QStringLiteral(".txt")), lines, TextEncoding::Utf16LE);
}

}  // namespace tavrin
