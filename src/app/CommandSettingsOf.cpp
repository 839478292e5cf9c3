#include "app/CommandSettingsOf.h"

#include "app/TBooleanAction.h"
#include "app/TCheckAction.h"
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

void Take(const TKtActionList& list, const char* id, QString& into) {
  if (const auto* a = Find<TWidestringAction>(list, id)) into = a->Value();
}

void Take(const TKtActionList& list, const char* id, bool& into) {
  if (const auto* a = Find<TBooleanAction>(list, id)) into = a->Value();
}

}  // namespace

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
  s.DatecodeFormat = s.Naming.FormatAfficherDatecode;
  if (const auto* duration = Find<TIntegerAction>(list, "iaFormatDuree"); duration && kDurationFormats.Contains(duration->Value()))
    s.DurationFormat = duration->Value();
  return s;
}

}  // namespace tavrin
