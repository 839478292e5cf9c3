#pragma once
// The conversions that write a DV file again with new frame metadata and
// every picture as it is: the time shift, the 16:9 and 4:3 marks, the new
// datecode sequence, and the repair of a type 2 file whose video stream is
// declared interleaved.
#include "base/DateTime.h"

#include <QString>
#include <QStringList>
#include <variant>

namespace tavrin::commands {

class CommandCatalogue;

// Gives the pipeline handlers of "DecalerHoraire", "Convertir16x9",
// "Convertir4x3", "IntroduireDatecode" and "CorrigerType2", which must be in
// the catalogue already.
void AddHeaderConversions(CommandCatalogue& catalogue);

// The first datecode the overwrite writes, read from the command's
// parameters (a date-time in days); else why it cannot be written into a DV
// frame so that it reads back as given.
std::variant<TDateTime, QString> OverwriteStartOf(const QStringList& params);

}  // namespace tavrin::commands
