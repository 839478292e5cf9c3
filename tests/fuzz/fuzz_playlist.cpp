// Arbitrary bytes as a playlist: the entries it names, each entry's folder
// and mask, and the whole file read by the scanner as the opening thread
// reads it (nothing is listed: the handlers refuse every file).
#include "FuzzCheck.h"

#include "files/PatternScan.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  for (const QString& entry : tavrin::PlayListEntries(bytes)) {
    Check(!entry.isEmpty() && !entry.startsWith(u'#'));
    Check(entry == entry.trimmed());
    Check(!entry.contains(u'\r') && !entry.contains(u'\n'));
    const tavrin::SplitPatternResult parts = tavrin::SplitPattern(entry);
    Check(parts.folder + parts.mask == entry);
    // Directory entry names are at most 255 bytes; so are the masks matched
    // against them.
    const QString mask = parts.mask.left(255);
    Check(tavrin::MaskMatches(mask, mask));
    tavrin::MaskMatches(mask, entry.left(255));
  }

  // Every entry costs the scanner a look at the file system: only short
  // playlists go through it, so that the decoding above gets most runs.
  if (size > 2048) return 0;
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("list.txt"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  file.write(bytes);
  file.close();
  std::atomic<bool> abort = false;
  tavrin::ScanHandlers handlers;
  handlers.fileFound = [](const QString&, const QString&) { return false; };
  tavrin::PatternScanner scanner(std::move(handlers), abort);
  Check(scanner.ReadPlayList(path) == 0);
  return 0;
}
