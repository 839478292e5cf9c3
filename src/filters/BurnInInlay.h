#pragma once
// The inlay as the burn-in draws it into a copy of a video: of the user's
// settings it takes the anchor, the alignment, the font and the lines
// (expanded for the file being burnt), and it shows them on every frame,
// without the outline or the deinterlacing the preview may be set to.
#include "filters/InlaySettings.h"

namespace tavrin::filters {

class Tdv_Superposer;

// `displayShift`: days added to datecodes before they are formatted.
void ApplyBurnInInlay(Tdv_Superposer& overlay, const TInlaySettings& settings, double displayShift,
                      const TInlayFileFacts* file);

}  // namespace tavrin::filters
