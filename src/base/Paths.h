#pragma once
#include <QString>

// Path texts as the program handles them: "/" is the only separator, folders
// end with "/", and an extension is the part from the last "." that follows
// the last separator.
namespace tavrin {

QString ExtractFileName(const QString& path);  // "a/b/c.avi" -> "c.avi"
QString ExtractFilePath(const QString& path);  // "a/b/c.avi" -> "a/b/"
QString ExtractFileExt(const QString& path);   // "a/b/c.avi" -> ".avi"; "" when none
// Removes the extension (with its dot) and appends `ext`; a name without an
// extension just gets `ext` appended. `ext` may be a suffix such as "_scn.txt".
QString ChangeFileExt(const QString& path, const QString& ext);
// The folder text with a trailing "/" (unless empty).
QString IncludeTrailingSlash(const QString& folder);

}  // namespace tavrin
