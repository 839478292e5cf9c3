/*
 * Parses a scene file through ScnCursor into a SceneList, and builds a video's scene list.
 * ReadScenes reads a header record that also carries the first scene, then one record per further
 * scene, each closed by FinishScene and pushed at once. The public readers clear the list and turn
 * read errors into false, keeping the scenes pushed before the fault. Without a scene file beside
 * the video, LoadVideoScenes makes one scene over the whole video.
 */
#include "scenes/ReadScnFile.h"

#include "base/ByteSource.h"
#include "base/IoError.h"
#include "base/Paths.h"
#include "scenes/ScnCursor.h"
#include "scenes/ScnFormat.h"

#include <QFileInfo>
#include <tuple>

namespace tavrin {
namespace {

// Says which optional fields follow a record's fixed part, taken from the record's flag bytes.
struct Flags {
  bool caption = false;
  bool picture = false;
};

// The picture offset and caption that end every record, then the entry.
void FinishScene(ScnCursor& cursor, std::unique_ptr<TSceneClass> scene, Flags flags, SceneList& list) {
  // The picture offset comes before the caption. A field whose flag is clear is absent from the
  // file, and reads as 0 or empty.
  scene->ThumbOffset = flags.picture ? std::int32_t(cursor.ReadU32()) : 0;
  if (flags.caption) std::tie(scene->Title, scene->SubTitle) = SplitCaption(cursor.ReadCountedString());
  QString text = SceneItemText(*scene);
  list.push_back({std::move(text), std::move(scene)});
}

bool ReadScenes(ScnCursor& cursor, SceneList& list, const SceneContext& context) {
  // Sized for the largest fixed block read here, 26 bytes.
  std::uint8_t block[26];
  if (!cursor.Read(block, 24)) return false;
  cursor.ReadCountedString();  // the video path
  if (!cursor.Read(block, 26)) return false;
  // The scene count is a little-endian 16-bit value. A count of 0 or 1 skips the loop below but
  // still yields the first scene.
  const unsigned count = block[8] | block[9] << 8;
  Flags flags{(block[21] & scn::kCaptionFlag) != 0, (block[22] & scn::kPictureFlag) != 0};
  if (!cursor.Read(block, 9)) return false;
  cursor.ReadCountedString();
  cursor.ReadU32();
  const std::uint32_t end = cursor.ReadU32();
  // The first scene always starts at frame 0 and ends at the value read just before.
  auto scene = std::make_unique<TSceneClass>(0, end, context);
  scene->Number = 1;
  if (!cursor.Read(block, 6)) return false;
  cursor.ReadCountedString();  // the video path again
  for (int i = 0; i < 3; ++i) cursor.ReadU32();
  FinishScene(cursor, std::move(scene), flags, list);

  for (unsigned k = 2; k <= count; ++k) {
    if (!cursor.Read(block, 8)) return false;
    flags = {(block[3] & scn::kCaptionFlag) != 0, (block[4] & scn::kPictureFlag) != 0};
    cursor.ReadCountedString();
    const std::uint32_t first = cursor.ReadU32();
    const std::uint32_t length = cursor.ReadU32();
    // Later records give a first frame and a length, so each scene is [first, first + length).
    scene = std::make_unique<TSceneClass>(first, first + length, context);
    scene->Number = std::int32_t(k);
    if (!cursor.Read(block, 6)) return false;
    for (int i = 0; i < 3; ++i) cursor.ReadU32();
    FinishScene(cursor, std::move(scene), flags, list);
  }
  // A file cut inside the last records' numbers or captions still gives its
  // scenes, but it is not a complete file.
  return !cursor.HitEnd();
}

}  // namespace

bool ReadScnFile(ByteSource& source, SceneList& list, const SceneContext& context) {
  // Cleared first so that a failure leaves only the scenes read before it.
  list.clear();
  try {
    ScnCursor cursor(source);
    return ReadScenes(cursor, list, context);
  } catch (const IoError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ReadScnFile(const QString& scnPath, SceneList& list, const SceneContext& context) {
  list.clear();
  try {
    FileSource source(scnPath);
    return ReadScnFile(source, list, context);
  } catch (const IoError&) {
    return false;
  }
}

void LoadVideoScenes(const QString& videoPath, SceneList& list, const SceneContext& context) {
  const QString scnPath = ChangeFileExt(videoPath, QStringLiteral(".scn"));
  if (QFileInfo::exists(scnPath)) {
    // A damaged file keeps the scenes read so far, followed by the error item: a scene [0, 0)
    // whose Number stays 0.
    if (!ReadScnFile(scnPath, list, context))
      list.push_back({QString::fromLatin1(kScnErrorItemText), std::make_unique<TSceneClass>(0, 0, context)});
    return;
  }
  list.clear();
  // Without a current video, the single scene is [0, 0).
  const std::uint32_t frames = context.Video ? context.Video->FrameCount : 0;
  auto scene = std::make_unique<TSceneClass>(0, frames, context);
  scene->Number = 1;
  scene->Title = QString::fromLatin1(kUniqueSceneTitle);
  scene->SubTitle = QString::fromLatin1(kUniqueSceneSubTitle);
  QString text = QStringLiteral("1: ") + scene->Title;
  list.push_back({std::move(text), std::move(scene)});
}

}  // namespace tavrin
