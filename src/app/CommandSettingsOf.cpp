/*
 * Reads the command and inlay settings out of an action list by looking actions up, by internal id
 * or by script name, and casting each to its expected kind. A lookup that finds nothing, or finds
 * an action of another kind, leaves the field at its earlier value. The result is therefore the
 * defaults or `base`, overlaid with whatever the list holds. CommandSettingsOf calls
 * InlaySettingsOf for its inlay part.
 */
#include "app/CommandSettingsOf.h"

#include "app/TBooleanAction.h"
#include "app/TCheckAction.h"
#include "app/TFontAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtActionList.h"
#include "app/TWidestringAction.h"
#include "base/IntRange.h"
#include "scenes/SceneContext.h"

namespace tavrin {
namespace {

template <class A>
const A* Find(const TKtActionList& list, const char* id) {
  return dynamic_cast<const A*>(list.FindById(QString::fromLatin1(id)));
}

// The Take overloads choose the action kind from the target's type: a QString target reads a
// string action, a bool target a boolean action.
void Take(const TKtActionList& list, const char* id, QString& into) {
  if (const auto* a = Find<TWidestringAction>(list, id)) into = a->Value();
}

void Take(const TKtActionList& list, const char* id, bool& into) {
  if (const auto* a = Find<TBooleanAction>(list, id)) into = a->Value();
}

// Looks the action up by script name rather than internal id and converts its value to T.
// `fallback` is returned when no action is found or it is of another kind.
template <class Action, class T>
T ValueOf(const TKtActionList& list, const char* scriptName, T fallback) {
  const auto* action = dynamic_cast<const Action*>(list.FindByScriptName(QString::fromLatin1(scriptName)));
  return action ? T(action->Value()) : fallback;
}

}  // namespace

filters::TInlaySettings InlaySettingsOf(const TKtActionList& list) {
  filters::TInlaySettings s;
  // The inlay kind is read as an int and cast to the enum only when kInlayWhat contains it; any
  // stored value outside that range leaves the default kind.
  const int what = ValueOf<TIntegerAction>(list, "WhatIncrust", int(s.What));
  if (filters::kInlayWhat.Contains(what)) s.What = filters::TWhatToInlay(what);
  s.Perso1 = ValueOf<TWidestringAction>(list, "IncrustPerso1", s.Perso1);
  s.Perso2 = ValueOf<TWidestringAction>(list, "IncrustPerso2", s.Perso2);
  s.FormatDatecode1 = ValueOf<TWidestringAction>(list, "FormatDatecode1", s.FormatDatecode1);
  s.FormatDatecode2 = ValueOf<TWidestringAction>(list, "FormatDatecode2", s.FormatDatecode2);
  const auto* font = dynamic_cast<const TFontAction*>(list.FindByScriptName(QStringLiteral("IncrustFont")));
  // A font with an empty name counts as unset and keeps the default font.
  if (font && !font->Value().Name.isEmpty()) {
    const KtFont& f = font->Value();
    s.Font = {f.Name, f.Size, f.ToQColor(), f.Bold, f.Italic, f.Underline};
  }
  s.IncrustX = ValueOf<TIntegerAction>(list, "IncrustX", s.IncrustX);
  s.IncrustY = ValueOf<TIntegerAction>(list, "IncrustY", s.IncrustY);
  if (const auto* shown = Find<TCheckAction>(list, "caAfficherIncrustation")) s.DisplayInlay = shown->Checked();
  if (const auto* deinterlace = Find<TCheckAction>(list, "caDeinterlace")) s.Deinterlace = deinterlace->Checked();
  // Values outside the settings' ranges keep the defaults.
  if (const int border = ValueOf<TIntegerAction>(list, "BorderSize", s.BorderSize); filters::kInlayBorder.Contains(border))
    s.BorderSize = border;
  // The value is narrowed to uint8 only after kInlayWhen has accepted it.
  if (const int when = ValueOf<TIntegerAction>(list, "WhenIncrust", s.WhenIncrust); filters::kInlayWhen.Contains(when))
    s.WhenIncrust = std::uint8_t(when);
  s.DureeIncrustation = ValueOf<TIntegerAction>(list, "DureeIncrustation", s.DureeIncrustation);
  return s;
}

// `base` supplies every field the list does not hold; it is taken by value and moved into the
// result.
commands::CommandSettings CommandSettingsOf(const TKtActionList& list, commands::CommandSettings base) {
  commands::CommandSettings s = std::move(base);
  if (const auto* same = Find<TCheckAction>(list, "caSameFolder")) s.SameFolder = same->Checked();
  Take(list, "waDossierSave", s.DossierSave);
  Take(list, "waFichierF3", s.FichierF3);
  Take(list, "waFichierF4", s.FichierF4);
  Take(list, "waFichierStillsnap", s.FichierStillsnap);
  Take(list, "waTemplateRenommer", s.Naming.TemplateRenommer);
  Take(list, "waFormatRenommerDatecode", s.Naming.FormatRenommerDatecode);
  Take(list, "waFormatAjouterDatecode", s.Naming.FormatAjouterDatecode);
  Take(list, "waFormatAfficherDatecode", s.Naming.FormatAfficherDatecode);
  Take(list, "baDatecodeAvant", s.Naming.DatecodeAvant);
  Take(list, "baTimecodeAvant", s.Naming.TimecodeAvant);
  if (const auto* digits = Find<TIntegerAction>(list, "iaNumberDigits")) s.Naming.NumberDigits = digits->Value();
  // Copied after waFormatAfficherDatecode has been taken, so the display format and the naming
  // format hold the same value.
  s.DatecodeFormat = s.Naming.FormatAfficherDatecode;
  s.Inlay = InlaySettingsOf(list);
  s.StandardDV = ValueOf<TIntegerAction>(list, "StandardDV", s.StandardDV);
  s.RatioDV = ValueOf<TIntegerAction>(list, "RatioDV", s.RatioDV);
  s.FrequenceDV = ValueOf<TIntegerAction>(list, "FrequenceDV", s.FrequenceDV);
  // A duration format outside kDurationFormats keeps the format that came with `base`.
  if (const auto* duration = Find<TIntegerAction>(list, "iaFormatDuree"); duration && kDurationFormats.Contains(duration->Value()))
    s.DurationFormat = duration->Value();
  return s;
}

}  // namespace tavrin
