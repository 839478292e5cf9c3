#pragma once
// The settings the commands' handlers read, taken from the main window's
// actions as they hold them now.
#include "commands/CommandCatalogue.h"

namespace tavrin {

class TKtActionList;

// Starts from `base` (the format settings, the language) and fills in what
// the actions hold.
commands::CommandSettings CommandSettingsOf(const TKtActionList& list, commands::CommandSettings base = {});

// The inlay's settings as the actions hold them: what, the custom lines, the
// date patterns, the font, the anchor, whether it shows at all, its border,
// when and how long, and the deinterlacing. The preview draws with all of
// them, the subtitles take when and how long, the burn-in none of the last
// four. The alignment is the running program's and is not among them.
filters::TInlaySettings InlaySettingsOf(const TKtActionList& list);

}  // namespace tavrin
