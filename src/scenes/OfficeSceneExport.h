#pragma once
// The office exports of a video's scenes: a spreadsheet with one row per
// scene (Calc ".ods", Excel ".xls") or a document with a grid of four scenes
// per row and their pictures (Writer ".odt", Word ".doc"). The ODF documents
// are written by this program; the Microsoft formats are converted from them
// by LibreOffice (OfficeConverter).
//
// The whole document, scenes included, is stored when the writer is closed;
// nothing is stored before, and a writer that fails or is destroyed without
// Close leaves no file at the destination.
#include "scenes/WriteScnText.h"

#include <QString>
#include <memory>

namespace tavrin {

class FrameAccess;
struct SceneContext;
struct TSceneClass;

enum class SceneOfficeKind { Excel, Word, Calc, Writer };

// ".xls", ".doc", ".ods", ".odt".
QString SceneOfficeSuffix(SceneOfficeKind kind);

class OfficeSceneWriter {
 public:
  virtual ~OfficeSceneWriter() = default;
  // The scene's details must be computed (its picture too for documents).
  virtual void AddScene(const TSceneClass& scene) = 0;
  // Writes the document. Throws IoError, or OfficeUnavailable when the
  // format needs the converter and it is missing.
  virtual void Close() = 0;
};

// The writer of a kind. Throws OfficeUnavailable at once for the Microsoft
// formats without the converter, before anything is done.
std::unique_ptr<OfficeSceneWriter> MakeOfficeSceneWriter(SceneOfficeKind kind, const QString& videoPath,
                                                         const QString& destination);

// "List of scenes of the file  <path>", the program and the time of the
// export, and the web line, on three lines (LF).
QString OfficeFooterText(const QString& videoPath);
// "Visit my web site "<home page>"".
QString WebSiteLine();

// Exports the scenes of the video's scene file (the scenes that can be read
// of a damaged one; none without one) to `destination`, computing the
// details each scene lacks. A stop asked for by `progress` still writes the
// scenes given so far, and returns false. Throws as the writer does.
bool ExportScenesOffice(SceneOfficeKind kind, const QString& videoPath, const QString& destination,
                        const SceneContext& context, FrameAccess* frames, const ExportProgress& progress = {});

}  // namespace tavrin
