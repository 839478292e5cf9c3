/*
 * Holds the one list of video extensions and derives three things from it: a membership test, a
 * readable list for messages and a file-dialog filter.
 */
#include "files/VideoExtensions.h"

#include <QStringList>

namespace tavrin {
namespace {

const QStringList& Extensions() {
  static const QStringList extensions = {QStringLiteral(".avi"), QStringLiteral(".dv"), QStringLiteral(".dif"),
                                         QStringLiteral(".mov"), QStringLiteral(".mkv")};
  return extensions;
}

}  // namespace

// The test ignores case, so ".AVI" matches, but the dot must be present.
bool IsVideoExtension(const QString& ext) { return Extensions().contains(ext, Qt::CaseInsensitive); }

QString VideoExtensionsText() {
  const QStringList& e = Extensions();
  // All but the last are joined by commas and the last comes after "or": ".avi, .dv, .dif, .mov or
  // .mkv".
  return e.mid(0, e.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + e.last();
}

QString VideoFilesFilter() {
  QStringList patterns;
  // The result is "DV videos (*.avi *.dv *.dif *.mov *.mkv)".
  for (const QString& ext : Extensions()) patterns << u'*' + ext;
  return QStringLiteral("DV videos (%1)").arg(patterns.join(u' '));
}

}  // namespace tavrin
