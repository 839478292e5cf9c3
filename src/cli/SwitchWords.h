#pragma once
// Switch words on tavrin-cli's command line: "+word", "-word", "/word",
// "/word=value" of the action table, and "quit". They run after everything
// else; the other arguments (files, folders, playlists, and absolute paths
// that are no action words) stay for the commands that open them.

#include <QStringList>

namespace tavrin::cli {

// Moves the switch words out of `positional`, in order.
QStringList TakeSwitchWords(QStringList& positional);

}  // namespace tavrin::cli
