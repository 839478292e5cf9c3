#pragma once
// The inlay as the burn-in draws it into a copy of a video, and the caption
// lines the subtitles take from the same settings. Of the user's
// settings it takes the anchor, the alignment, the font and the lines
// (expanded for the file being burnt), and it shows them on every frame,
// without the outline or the deinterlacing the preview may be set to.
#include "filters/InlaySettings.h"

namespace tavrin::filters {

class Tdv_Superposer;
struct TCaptionSettings;

// The caption lines the inlay's settings make for a file (nothing when
// none is known), as both the burn-in and the subtitles show them.
// `displayShift`: days added to datecodes before they are formatted.
TCaptionSettings InlayCaptionSettings(const TInlaySettings& settings, double displayShift,
                                      const TInlayFileFacts* file);

// `displayShift`: days added to datecodes before they are formatted.
void ApplyBurnInInlay(Tdv_Superposer& overlay, const TInlaySettings& settings, double displayShift,
                      const TInlayFileFacts* file);

}  // namespace tavrin::filters
