#pragma once
// The texts of the dialog that asks, at the first close, where to keep the
// settings. The window that shows it fills the caption from SaveOnClose.
#include "app/TBriskoPreferences.h"

namespace tavrin {

// In the tag markup of the rich-text labels.
inline constexpr const char* kSavePrefsMessage =
    "<br><size 10><i>Do you want to save your preferences and find them again on next start?<br><br>"
    "Click on your choice:</i><br><br>* either to save them in the registry (normal mode).<br>"
    "* either to save them in an ini-file (portable mode).<br>"
    "* either not to save them. In the last case, all preferences will be lost, and the default values will be "
    "loaded on the next start.<br></size>";

struct SavePrefsButton {
  const char* Name;
  const char* Caption;
  const char* Hint;
  PrefsMode Choice;
};

inline constexpr SavePrefsButton kSavePrefsButtons[] = {
    {"NormalBtn", "Normal", "Save the Preferences in the registry.\r\nIf an ini file existed, it will be deleted.",
     PrefsMode::Registry},
    {"PortableBtn", "Portable", "Saves the preferences to an ini file.\r\nDeletes the preferences from the registry.",
     PrefsMode::Ini},
    {"AucunBtn", "None",
     "Exit without saving the preferences.\r\nIf they existed in an ini-file or in the registry,\r\nthey will be "
     "deleted.",
     PrefsMode::None},
};

}  // namespace tavrin
