#pragma once
// What the file commands ask of the desktop: the trash, the file manager,
// other programs, web pages and mail, and a file's date.
#include "base/DateTime.h"
#include "base/Trash.h"

#include <QString>
#include <optional>

namespace tavrin::commands {

// Asks the file manager to show `path` selected in its folder; when no file
// manager answers, the folder is opened as a document. Whether something
// was shown. May wait a few seconds for a file manager that is starting.
bool ShowInFileManager(const QString& path);

// Opens `path` in the program the desktop associates with it.
bool OpenWithDefault(const QString& path);
// Opens a web page, a "mailto:" address or any URL the desktop handles.
bool OpenUrl(const QString& url);
// Starts `program` with `path` as its one argument and does not wait for
// it. No shell is involved, so the path reaches the program exactly as it is
// named. Whether the program could be started.
bool StartProgram(const QString& program, const QString& path);

// Sets the modification time of `path` to the local `dateTime`, leaving the
// access time as it is. A file that cannot be opened for writing, or whose
// permissions make it read-only, is left alone. Nothing on success, else a
// user text naming the path and the reason.
std::optional<QString> SetFileDate(const QString& path, TDateTime dateTime);

// A file's creation time cannot be set here; the date command shows this
// once in a run.
inline constexpr char kOnlyModificationDateText[] =
    "Only the modification date of a file can be set on Linux: its creation date stays as it is.";

}  // namespace tavrin::commands
