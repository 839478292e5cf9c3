/*
 * Maps each office export kind to its file suffix and its writer, and composes the footer text. It
 * also runs an export: the writer is created first, each scene ForEachExportedScene yields goes to
 * AddScene, and Close then writes the whole document.
 */
#include "scenes/OfficeSceneExport.h"

#include "base/DateFormat.h"
#include "base/Paths.h"
#include "base/Version.h"
#include "scenes/SceneDetails.h"
#include "scenes/SceneDocExport.h"
#include "scenes/SceneSheetExport.h"

namespace tavrin {

QString SceneOfficeSuffix(SceneOfficeKind kind) {
  switch (kind) {
    case SceneOfficeKind::Excel:
      return QStringLiteral(".xls");
    case SceneOfficeKind::Word:
      return QStringLiteral(".doc");
    case SceneOfficeKind::Calc:
      return QStringLiteral(".ods");
    case SceneOfficeKind::Writer:
      return QStringLiteral(".odt");
  }
  // Reached only for a value outside the four kinds, which gives an empty suffix.
  return QString();
}

std::unique_ptr<OfficeSceneWriter> MakeOfficeSceneWriter(SceneOfficeKind kind, const QString& videoPath,
                                                         const QString& destination) {
  switch (kind) {
    case SceneOfficeKind::Excel:
      return std::make_unique<TWriteExcel>(videoPath, destination);
    case SceneOfficeKind::Word:
      return std::make_unique<TWriteWord>(videoPath, destination);
    case SceneOfficeKind::Calc:
      return std::make_unique<TWriteOoCalc>(videoPath, destination);
    case SceneOfficeKind::Writer:
      return std::make_unique<TWriteOoWriter>(videoPath, destination);
  }
  return nullptr;
}

QString WebSiteLine() { return QStringLiteral("Visit my web site \"") + QLatin1String(kHomePage) + u'"'; }

// The footer is three lines separated by LF. Its time part is empty when the pattern cannot format
// the current time.
QString OfficeFooterText(const QString& videoPath) {
  return QStringLiteral("List of scenes of the file  ") + videoPath + QStringLiteral("\nRealized with ") +
         QLatin1String(kProgramText) + QStringLiteral(" by Brisko on ") +
         FormatDateTime(QStringLiteral("dddddd \"at\" tt"), Now()).value_or(QString()) + u'\n' + WebSiteLine();
}

bool ExportScenesOffice(SceneOfficeKind kind, const QString& videoPath, const QString& destination,
                        const SceneContext& context, FrameAccess* frames, const ExportProgress& progress) {
  // The writer is made before any scene is computed, so a kind whose writer cannot be made throws
  // before anything is decoded.
  const std::unique_ptr<OfficeSceneWriter> writer = MakeOfficeSceneWriter(kind, videoPath, destination);
  // Only the documents show pictures; the spreadsheets need no decoding.
  const bool withPicture = kind == SceneOfficeKind::Word || kind == SceneOfficeKind::Writer;
  const bool complete = ForEachExportedScene(videoPath, context, frames, withPicture, progress,
                                             [&writer](const TSceneClass& scene) { writer->AddScene(scene); });
  // Close runs after a stopped walk too, so the scenes given so far are written. If the walk
  // throws, the writer is destroyed without Close.
  writer->Close();
  return complete;
}

}  // namespace tavrin
