#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"
#include "cli/HeadlessActions.h"
#include "cli/OpenedFiles.h"
#include "files/AviFichier.h"
#include "files/FileInfoModel.h"

namespace tavrin::cli {
namespace {

// The panel's texts under the labels the window puts beside them; rows the
// panel hides for this file are left out.
QString InfoText(const TaviFichier& record, const TDisplaySettings& display) {
  const FileInfoModel m = ShowFileInfo(&record, display);
  QString text;
  const auto row = [&text](const char* label, const QString& value) {
    text += QString::fromLatin1(label).leftJustified(11) + QStringLiteral(": ") + value + u'\n';
  };
  row("Name", m.Name);
  row("Datecode", m.Datecode);
  if (m.DisplayShiftVisible) row("Shift", m.DisplayShift);
  row("Timecode", m.Timecode);
  row("Codec", m.Codec);
  row("Image", m.Image);
  row("Duration", m.Duration);
  row("Fps", m.Fps);
  row("Audio", m.Audio1);
  row("", m.Audio2);
  if (m.ScnVisible) row("Scenes", QStringLiteral("scn"));
  if (m.SrtVisible) row("Subtitles", QStringLiteral("srt"));
  // The hint's lines carry their own labels.
  QString hint = m.Hint;
  hint.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text + hint + u'\n';
}

}  // namespace

int RunInfoCommand(const CliArgs& args) {
  const auto order = SortOption(args);
  if (!order) return kExitUsage;
  const TDisplaySettings& display = Headless().Display();
  const OpenedFiles files(args.positional, *order, display);
  QStringList blocks;
  for (const TaviFichier* record : files.Records()) blocks += InfoText(*record, display);
  PrintOut(blocks.join(u'\n'));
  return files.Missing().isEmpty() ? kExitDone : kExitFailed;
}

}  // namespace tavrin::cli
