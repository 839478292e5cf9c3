/*
 * Turns the user's inlay settings into caption templates and overlay state for a burn-in.
 * InlayCaptionSettings expands the what-to-inlay choice into two line templates and adds the date
 * formats and the shift. ApplyBurnInInlay passes these to the overlay and then sets the font,
 * anchor and alignment.
 */
#include "filters/BurnInInlay.h"

#include "filters/Tdv_Superposer.h"
#include "filters/Tdv_sceneDetect.h"

namespace tavrin::filters {

TCaptionSettings InlayCaptionSettings(const TInlaySettings& settings, double displayShift,
                                      const TInlayFileFacts* file) {
  // With a null `file`, personalized templates stay as typed.
  const TLineTemplates lines = ExpandInlayTemplates(settings.What, settings.Perso1, settings.Perso2, file);
  TCaptionSettings caption;
  caption.Template1 = lines.Line1;
  caption.Template2 = lines.Line2;
  caption.DateFormat1 = settings.FormatDatecode1;
  caption.DateFormat2 = settings.FormatDatecode2;
  caption.DisplayShift = displayShift;
  return caption;
}

void ApplyBurnInInlay(Tdv_Superposer& overlay, const TInlaySettings& settings, double displayShift,
                      const TInlayFileFacts* file) {
  overlay.SetCaptionSettings(InlayCaptionSettings(settings, displayShift, file));
  overlay.SetFont(settings.Font);
  // The anchor first: setting X turns a picture-centred alignment into an
  // anchor-centred one, and the alignment given must hold.
  overlay.SetPosX(settings.IncrustX);
  overlay.SetPosY(settings.IncrustY);
  overlay.SetAlignment(settings.Alignment);
  // These four ignore the user's DisplayInlay, WhenIncrust, BorderSize and Deinterlace: the burnt
  // copy always shows the texts, with no outline and no deinterlacing.
  overlay.SetShowText(true);
  overlay.SetWhenMode(TWhenMode::Permanently);
  overlay.SetBorderSize(0);
  overlay.SetDeinterlace(false);
}

}  // namespace tavrin::filters
