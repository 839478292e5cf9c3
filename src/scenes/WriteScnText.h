#pragma once
// The scene text export ("_scn.txt"): a commented header, one line per scene
// and a footer with the time of the export.
#include "scenes/WriteFile.h"

#include <QString>
#include <functional>

namespace tavrin {

class FrameAccess;
struct SceneContext;
struct TSceneClass;

// Where a scene export of a video goes: with `sameFolder`, the video path
// with its extension replaced by `suffix` ("_scn.txt", ".ods" ...);
// otherwise the video's file name so changed, in `outputFolder`.
QString SceneExportPath(const QString& videoPath, const QString& suffix, bool sameFolder, const QString& outputFolder);

// "  n, start, end, duration, datecode, timecode, title, subtitle": a scene
// as a line of the scene text export, numbered n.
QString ScnTextLine(int number, const TSceneClass& scene);

class TWriteScn_text : public TwriteFile {
 public:
  // Makes the file and writes the header. Throws IoError as TwriteFile does.
  TWriteScn_text(const QString& videoPath, const QString& destination);
  // Writes the footer unless Close did.
  ~TWriteScn_text() override;

  // The scene's line, numbered by the scenes written (1, 2, 3 ...). The
  // scene's details must be computed.
  void WriteScene(const TSceneClass& scene);
  // Writes the footer and closes; throws IoError as TwriteFile::Close does.
  void Close() override;

 private:
  void WriteFooter();

  int counter_ = 0;
};

// Called before each scene with its index and the number of scenes; false
// stops the export (the file is still finished with its footer).
using ExportProgress = std::function<bool(int index, int count)>;

// What every scene export does between its header and its footer: reads the
// video's scene file (the scenes that can be read of a damaged one; none
// without one) and hands each scene to `write` in order, its details
// computed, with the picture when `withPicture`. False when `progress`
// stopped it.
bool ForEachExportedScene(const QString& videoPath, const SceneContext& context, FrameAccess* frames,
                          bool withPicture, const ExportProgress& progress,
                          const std::function<void(const TSceneClass&)>& write);

// Exports the scenes of the video's scene file (the scenes that can be read
// of a damaged one; none without one) to `destination`, computing each
// scene's details. False when `progress` stopped it. Throws IoError when the
// file cannot be written.
bool ExportScenesText(const QString& videoPath, const QString& destination, const SceneContext& context,
                      FrameAccess* frames, const ExportProgress& progress = {});

}  // namespace tavrin
