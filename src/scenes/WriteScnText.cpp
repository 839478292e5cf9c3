/*
 * Writes the plain-text scene export. The constructor writes a commented header with the
 * lowercased video path and the program version. ForEachExportedScene reads the video's ".scn"
 * file and hands each scene to a callback, computing any missing details first. TWriteScn_text
 * turns each scene into one numbered, comma-separated line. The footer with the export time is
 * written once, by Close or else by the destructor. ExportScenesText closes the writer after the
 * loop whether or not progress stopped it, so a stopped export still ends with its footer.
 */
#include "scenes/WriteScnText.h"

#include "base/DateFormat.h"
#include "base/Paths.h"
#include "base/TextFormat.h"
#include "base/Version.h"
#include "scenes/ReadScnFile.h"
#include "scenes/SceneClass.h"
#include "scenes/SceneDetails.h"

namespace tavrin {
namespace {

// The same rule line opens and closes both the header block and the footer block.
const QString kRule = QStringLiteral("//--------------------------------------------------");

}  // namespace

QString SceneExportPath(const QString& videoPath, const QString& suffix, bool sameFolder,
                        const QString& outputFolder) {
  // With sameFolder the output folder is ignored: "/v/clip.avi" with "_scn.txt" gives
  // "/v/clip_scn.txt".
  if (sameFolder) return ChangeFileExt(videoPath, suffix);
  // Only the file name is kept, so "/v/clip.avi" with folder "/out" gives "/out/clip_scn.txt";
  // IncludeTrailingSlash keeps the folder and the name from running together.
  return IncludeTrailingSlash(outputFolder) + ChangeFileExt(ExtractFileName(videoPath), suffix);
}

TWriteScn_text::TWriteScn_text(const QString& videoPath, const QString& destination) : TwriteFile(destination) {
  WriteLine(kRule);
  WriteLine(u"// List of scenes of the video file:");
  WriteLine(u"//");
  WriteLine(QStringLiteral("// ***   ") + videoPath.toLower() + QStringLiteral("   ***"));
  WriteLine(u"//");
  WriteLine(Format(QStringLiteral("// exported by %s version %s %s"), {kProgramName, kVersionText, kLanguageCode}));
  WriteLine(u"// with format:");
  WriteLine(u"// scene number, start, end, duration, datecode, timecode, caption");
  WriteLine(u"//");
  WriteLine(kRule);
  WriteLine(QString());
}

TWriteScn_text::~TWriteScn_text() {
  // Close writes the footer before it closes, so a closed writer already has one; this check keeps
  // the footer from being written twice.
  if (!IsClosed()) WriteFooter();
}

QString ScnTextLine(int number, const TSceneClass& scene) {
  const QString comma = QStringLiteral(", ");
  // Fields are joined as they are, with no quoting, so a comma inside a title ends up inside the
  // line; title and subtitle fill the caption place of the header's format line as two fields.
  return QStringLiteral("  ") + QString::number(number) + comma + scene.StartText + comma + scene.EndText + comma +
         scene.DurationText + comma + scene.DatecodeText + comma + scene.TimecodeText + comma + scene.Title + comma +
         scene.SubTitle;
}

// The pre-increment numbers the first scene 1.
void TWriteScn_text::WriteScene(const TSceneClass& scene) { WriteLine(ScnTextLine(++counter_, scene)); }

void TWriteScn_text::Close() {
  // A second Close does nothing, so the footer appears once.
  if (IsClosed()) return;
  WriteFooter();
  TwriteFile::Close();
}

void TWriteScn_text::WriteFooter() {
  WriteLine(QString());
  WriteLine(kRule);
  // When the date cannot be formatted, value_or leaves the line as "// Terminated at " with
  // nothing after it.
  WriteLine(QStringLiteral("// Terminated at ") +
            FormatDateTime(QStringLiteral("dddddd 'at' hh:mm:ss"), Now()).value_or(QString()));
  WriteLine(QStringLiteral("// Visit my web site \"") + QLatin1String(kHomePage) + u'"');
  WriteLine(kRule);
}

bool ForEachExportedScene(const QString& videoPath, const SceneContext& context, FrameAccess* frames,
                          bool withPicture, const ExportProgress& progress,
                          const std::function<void(const TSceneClass&)>& write) {
  SceneList scenes;
  // Read problems are not reported here: a damaged or missing scene file only yields fewer scenes
  // or none.
  ReadScnFile(ChangeFileExt(videoPath, QStringLiteral(".scn")), scenes, context);
  const int count = int(scenes.size());
  for (int i = 0; i < count; ++i) {
    // Progress is asked before each scene with the index about to be written; false leaves only
    // the earlier scenes written.
    if (progress && !progress(i, count)) return false;
    TSceneClass& scene = *scenes[std::size_t(i)].Scene;
    // Details already computed are reused; otherwise they are computed now, and the picture is
    // fetched only when withPicture is set.
    if (!scene.Computed)
      ComputeSceneDetails(scene, context, frames, withPicture ? ScenePicture::Take : ScenePicture::Skip);
    write(scene);
  }
  return true;
}

bool ExportScenesText(const QString& videoPath, const QString& destination, const SceneContext& context,
                      FrameAccess* frames, const ExportProgress& progress) {
  // The writer is made before the scene file is read, so the header is written even when no scene
  // can be read.
  TWriteScn_text writer(videoPath, destination);
  const bool complete = ForEachExportedScene(videoPath, context, frames, false, progress,
                                             [&writer](const TSceneClass& scene) { writer.WriteScene(scene); });
  writer.Close();
  return complete;
}

}  // namespace tavrin
