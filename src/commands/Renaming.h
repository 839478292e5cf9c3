#pragma once
// The rename work of the rename commands: a video moves with its scene file
// (".scn") and subtitles (".srt"), and no rename ever replaces a file that is
// already there.
#include <QString>
#include <QStringList>
#include <optional>

namespace tavrin::commands {

// Whether anything has this name, a dangling symbolic link included (a
// rename onto it would replace it just the same).
bool PathTaken(const QString& path);

// Renames `from` to `to` unless `to` exists; the system's reason when it
// fails ("File exists" for a taken name). File systems that cannot refuse
// an existing name in the rename itself get a hard link and an unlink
// instead, and those without hard links a check just before the rename.
std::optional<QString> RenameNoReplace(const QString& from, const QString& to);

// What a rename did. Failures are user texts naming both paths and the
// system's reason, one per rename that did not happen.
struct RenameResult {
  bool VideoMoved = false;  // false also when there was nothing to do
  QStringList Failures;
  bool Ok() const { return Failures.isEmpty(); }
};

// The first "<name>_001<ext>", "<name>_002<ext>", ... for which neither the
// video nor its ".scn" and ".srt" are taken; `path` itself when nothing has
// its name. Checking the companions keeps a moved file from being paired
// with a stray scene file of the free name.
QString FreeName(const QString& path);

// Renames `from` to `to`, then its ".scn" and ".srt" (those that exist) to
// `to`'s; the companions move only after the video did. Nothing happens when
// the names are equal.
RenameResult RenameWithCompanions(const QString& from, const QString& to);

// The whole rename of one file: a different file already called
// `destination` is first moved aside to FreeName(destination) with its
// companions, then `path` takes the name. When moving aside fails, `path`
// stays where it is. The caller advances the "%N" counter.
RenameResult RenameVideo(const QString& path, const QString& destination);

}  // namespace tavrin::commands
