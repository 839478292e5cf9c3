/*
 * Splits and rebuilds "/"-separated path texts at the last separator and at the last dot that
 * follows it.
 */
#include "base/Paths.h"

namespace tavrin {
namespace {

// Index of the dot that starts the extension, or -1.
qsizetype ExtensionDot(const QString& path) {
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot before the last "/" is part of a folder name, so "a.b/c" has no extension.
  if (dot < 0 || dot < path.lastIndexOf(u'/')) return -1;
  return dot;
}

}  // namespace

// With no "/", -1 + 1 is 0, so the name is the whole text and the folder part (below) is empty.
QString ExtractFileName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString ExtractFilePath(const QString& path) { return path.left(path.lastIndexOf(u'/') + 1); }

QString ExtractFileExt(const QString& path) {
  const qsizetype dot = ExtensionDot(path);
  return dot < 0 ? QString() : path.mid(dot);
}

QString ChangeFileExt(const QString& path, const QString& ext) {
  const qsizetype dot = ExtensionDot(path);
  return (dot < 0 ? path : path.left(dot)) + ext;
}

QString IncludeTrailingSlash(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith(u'/')) return folder;
  return folder + u'/';
}

}  // namespace tavrin
