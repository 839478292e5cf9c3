#pragma once
// The settings the commands' handlers read, taken from the main window's
// actions as they hold them now.
#include "commands/CommandCatalogue.h"

namespace tavrin {

class TKtActionList;

// Starts from `base` (the format settings, the language) and fills in what
// the actions hold.
commands::CommandSettings CommandSettingsOf(const TKtActionList& list, commands::CommandSettings base = {});

// The inlay's settings as the actions hold them (what, the custom lines, the
// date patterns, the font and the anchor).
filters::TInlaySettings InlaySettingsOf(const TKtActionList& list);

// All the inlay's settings the preview draws with: the above, and whether it
// shows at all, its border, when and how long, and the deinterlacing.
filters::TInlaySettings PreviewInlaySettingsOf(const TKtActionList& list);

}  // namespace tavrin
