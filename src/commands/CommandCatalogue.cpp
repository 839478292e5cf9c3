/*
 * Builds the command table by letting each part add its own commands, and looks commands up by
 * name. It also holds small helpers the handlers share: output paths, time-shift suffixes, audio
 * rates and datecode checks.
 */
#include "commands/CommandCatalogue.h"

#include "files/AviFichier.h"
#include "scenes/WriteScnText.h"

#include <cmath>

namespace tavrin::commands {

CommandCatalogue::CommandCatalogue() {
  AddFileCommands(*this);
  AddHeaderCommands(*this);
  AddRenameCommands(*this);
  AddSceneCommands(*this);
  AddPipelineCommands(*this);
}

CommandCatalogue::~CommandCatalogue() = default;

// A linear scan in the order the parts added their commands, so of two names that differ only in
// letter case the earlier one wins.
tAbstractCmd* CommandCatalogue::Find(const QString& name) const {
  for (const auto& command : commands_)
    if (command->Name.compare(name, Qt::CaseInsensitive) == 0) return command.get();
  return nullptr;
}

QString CommandCatalogue::OutputDestination(const QString& path, const QString& suffix) const {
  return SceneExportPath(path, suffix, Settings.SameFolder, Settings.DossierSave);
}

// For -1.0625 days the sign is "-", whole is 1 and the fraction rounds to 5400 seconds, which
// gives 1 hour and 30 minutes, so the result is "_(-1days1h30mn).avi"; zero days gives "_(+).avi".
QString TimeShiftSuffix(double days) {
  QString text = QStringLiteral("_(") + (days >= 0 ? u'+' : u'-');
  const double magnitude = std::fabs(days);
  const auto whole = std::int64_t(std::floor(magnitude));
  // The fraction as whole seconds of the day, so that 0.0625 is 1h30 exactly.
  const auto seconds = std::int64_t(std::llround((magnitude - double(whole)) * 86400.0));
  if (whole != 0) text += QString::number(whole) + QStringLiteral("days");
  if (const std::int64_t hours = seconds / 3600; hours != 0) text += QString::number(hours) + u'h';
  if (const std::int64_t minutes = seconds / 60 % 60; minutes != 0) text += QString::number(minutes) + QStringLiteral("mn");
  if (const std::int64_t rest = seconds % 60; rest != 0) text += QString::number(rest) + u' ';
  return text + QStringLiteral(").avi");
}

std::optional<int> AudioRateFromText(const QString& audioText) {
  bool ok = false;
  // A rate written with fewer than five digits fails: "8000Hz" gives "8000H", which is not a
  // number.
  const int rate = audioText.left(5).trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return rate;
}

bool HasDatecode(const TaviFichier& file) {
  const QString& text = file.DatecodeText;
  // Both the text and the number must show that a datecode exists.
  return text != QLatin1String("N/A") && text != QLatin1String("Error") && text != QLatin1String("-") &&
         file.Datecode != 0;
}

}  // namespace tavrin::commands
