#include "cli/ReaderWarnings.h"

#include "avi/AviReader.h"
#include "cli/ConsoleText.h"
#include "commands/DvSource.h"
#include "stages/AviSplitter.h"

namespace tavrin::cli {

void PrintReaderWarnings(const QString& file, const commands::DvSourceHead& head) {
  if (!head.splitter) return;
  const AviReader& reader = head.splitter->Reader();
  // An AVI's warnings are what the reader worked round in its indexes, with
  // every frame still read; only the other files lose frames by them.
  if (reader.Container() == AviContainer::Avi) return;
  for (const AviReadError& w : reader.Warnings()) PrintErr(QStringLiteral("%1: warning: %2").arg(file, w.text));
}

}  // namespace tavrin::cli
