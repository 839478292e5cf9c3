#pragma once
// The desktop's trash (the freedesktop one), from where the file manager
// can put a file back.
#include <QString>
#include <optional>

namespace tavrin {

// Moves `path` into the user's trash. Nothing on success (with the name it
// has in the trash in `trashedAs`), else a user text naming the path and the
// system's reason. A file the trash refuses stays where it is: it is never
// deleted instead.
std::optional<QString> MoveToTrash(const QString& path, QString* trashedAs = nullptr);

}  // namespace tavrin
