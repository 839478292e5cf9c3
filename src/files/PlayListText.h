#pragma once
// The text of a saved file list (a playlist): a framed header of "#" lines,
// one indented full name per line, the count and the sort order, and the date
// it was made. Read back, only the names count: the "#" lines and blank lines
// are skipped and the last line names no file.
#include "base/DateTime.h"
#include "files/AbstractListFichier.h"

#include <QString>
#include <QStringList>

namespace tavrin {

// The title and second header line the program writes.
inline constexpr const char* kPlayListTitle = "A program by Brisko";
QString PlayListSlogan();  // names the program's web site

// `now` is written with the current format settings ("dddddd tt").
QStringList PlayListLines(const QStringList& fullNames, SortOrder order, const QString& title,
                          const QString& secondHeaderLine, TDateTime now);

// The lines, each ended by CR LF, as UTF-16 LE with a byte-order mark, to the
// name with its extension changed to ".txt". Throws IoError.
void SavePlayList(const QString& fileName, const QStringList& lines);

}  // namespace tavrin
