/*
 * Builds, writes and removes the desktop entry that offers the program for AVI files.
 * SendToEntryText wraps the quoted program path in a fixed entry, and SetSendToEntry writes that
 * text to SendToEntryPath, creating the folder first, or deletes the file.
 */
#include "ui/SendToEntry.h"

#include <QFileInfo>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tavrin::ui {
namespace {

// Exec keys quote an argument that holds spaces or the characters desktop
// entries reserve for themselves.
QString QuotedExec(const QString& program) {
  QString quoted = program;
  // Backslash comes first in the list so the backslashes added before a quote, backtick or dollar
  // are not doubled again; a"b becomes a\"b.
  for (const char* special : {"\\", "\"", "`", "$"}) quoted.replace(QLatin1String(special), u'\\' + QLatin1String(special));
  // A percent sign starts an Exec field code, so a literal one is doubled: 50% becomes 50%%.
  quoted.replace(u'%', QStringLiteral("%%"));
  return u'"' + quoted + u'"';
}

}  // namespace

QString SendToEntryPath() {
  return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
         QStringLiteral("/tavrin-sendto.desktop");
}

QString SendToEntryText(const QString& program) {
  return QStringLiteral(
             "[Desktop Entry]\nType=Application\nName=Tavrin\nComment=Open the videos in Tavrin\nExec=") +
         QuotedExec(program) +
         QStringLiteral(
             " %F\nIcon=tavrin\nTerminal=false\nNoDisplay=true\nMimeType=video/x-msvideo;video/avi;video/msvideo;\n");
}

bool SetSendToEntry(bool on, const QString& program) {
  const QString path = SendToEntryPath();
  // Turning the entry off succeeds when there is no file to remove.
  if (!on) return !QFile::exists(path) || QFile::remove(path);
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // write returns -1 on failure; the flush result is also required before reporting success.
  return file.write(SendToEntryText(program).toUtf8()) >= 0 && file.flush();
}

}  // namespace tavrin::ui
