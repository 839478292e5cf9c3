// The commands that change a file in place: its codec, its frame rate, and
// the display shift of its datecodes.
#include "commands/CommandCatalogue.h"
#include "commands/CommandEngine.h"
#include "commands/CommandHost.h"
#include "commands/CommandParams.h"
#include "commands/HeaderEditModels.h"
#include "commands/TimeShiftModel.h"
#include "files/AviFichier.h"

#include <QLocale>

namespace tavrin::commands {
namespace {

// The player lets go of the file before its headers change under it.
void ReleasePreview(TCommandEngine& ce, const QString& path) {
  ce.OnMainThread([&] { ce.Host().ReleasePreview(path); });
}

void Fail(const std::optional<QString>& failure) {
  if (failure) throw CommandFailure(*failure);
}

QString ParamText(const Params& params) { return params.isEmpty() ? QString() : params.first(); }

}  // namespace

void AddHeaderCommands(CommandCatalogue& c) {
  const auto confirmed = [&c](TaviFichier*, const Params&, TCommandEngine&, int) { return c.ConfirmationDone; };

  TFastCmd& codec = c.Add<TFastCmd>(QStringLiteral("ModifierCodec"));
  codec.Caption = QStringLiteral("Change the codec");
  codec.UpdateDisplay = udFinal;
  codec.UpdateFile = ufReload;
  // Raw DV, MOV and MKV have no header for it: the edit refuses them with
  // its reason (VideoHeaderFields), so that a run over several files says
  // why one of them was left as it was.
  codec.OnFileVerification = confirmed;
  codec.OnFileConFirmation = [](TaviFichier* f, const Params& params, TCommandEngine&, int) {
    return QStringLiteral("Do you want to change the codec \"") + f->Codec.left(37) + QStringLiteral("\" from ") +
           f->Name + QStringLiteral(" to \"") + ParamText(params) + QStringLiteral("\" ?");
  };
  codec.OnExecution = [](TaviFichier* f, const Params& params, TCommandEngine& ce, int) {
    ReleasePreview(ce, f->FullName);
    Fail(ChangeVideoCodec(f->FullName, ParamText(params)));
  };

  TFastCmd& rate = c.Add<TFastCmd>(QStringLiteral("FrequenceVideo"));
  rate.Caption = QStringLiteral("Fix the video framerate");
  rate.UpdateDisplay = udFinal;
  rate.UpdateFile = ufReload;
  rate.OnFileCondition = [](const TaviFichier& f, bool&, bool& enabled) { enabled = !(f.IsDv && f.DvType == 1); };
  rate.OnFileVerification = confirmed;
  rate.OnFileConFirmation = [](TaviFichier* f, const Params& params, TCommandEngine&, int) {
    return QStringLiteral("Do you want to change the frequency ") + QString::number(f->FrameRate, 'g', QLocale::FloatingPointShortest) +
           QStringLiteral(" from  ") + f->Name + QStringLiteral(" to ") + ParamText(params) + QStringLiteral(" ?");
  };
  rate.OnExecution = [](TaviFichier* f, const Params& params, TCommandEngine& ce, int) {
    const std::optional<double> fps = ParamNumber(params);
    if (!fps) throw CommandFailure(QStringLiteral("'%1' is not a frame rate").arg(ParamText(params)));
    ReleasePreview(ce, f->FullName);
    Fail(ChangeVideoFrameRate(f->FullName, *fps));
  };

  // Sets no file: the value reaches the record through the engine's
  // hand-over, which keeps it when the record is read again.
  TCmd& shift = c.Add<TCmd>(QStringLiteral("DecalageHoraire"));
  shift.Caption = QStringLiteral("Add a time difference");
  shift.UpdateDisplay = udFinal;
  shift.OnDestExecution = [](TaviFichier*, const QString&, const Params& params, TCommandEngine& ce, int) {
    double days = ParamNumber(params).value_or(0);
    const QString text = FormatTimeShift(days);
    ce.HandOverDisplayShift(days, text);
  };
}

}  // namespace tavrin::commands
