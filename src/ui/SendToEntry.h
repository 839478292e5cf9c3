#pragma once
// The "Send To" shortcut of the desktop: a desktop entry in the user's
// applications folder that offers the program for AVI files in the file
// manager's "Open With" menu.
#include <QString>

namespace tavrin::ui {

// The entry's path in the user's applications folder.
QString SendToEntryPath();
// The entry that starts `program` on the files given to it.
QString SendToEntryText(const QString& program);
// Writes the entry (on) or removes it (off); false, with nothing changed,
// when the folder cannot be written.
bool SetSendToEntry(bool on, const QString& program);

}  // namespace tavrin::ui
