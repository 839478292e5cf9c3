#include "files/PatternScan.h"

#include "base/Paths.h"
#include "base/TextFile.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace tavrin {
namespace {

// A playlist is a list of names; anything larger is no playlist, and reading
// it whole would only exhaust memory.
constexpr qint64 kMaxPlayListBytes = 64 * 1024 * 1024;

QChar FoldCase(QChar c) { return c.toCaseFolded(); }

bool MatchFrom(QStringView mask, QStringView name) {
  // Iterative glob match: on a mismatch, go back to the last "*" and let it
  // take one more character. Linear in practice, never recursive.
  qsizetype m = 0, n = 0, starM = -1, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == u'*') {
      starM = m++;
      starN = n;
    } else if (m < mask.size() && (mask[m] == u'?' || FoldCase(mask[m]) == FoldCase(name[n]))) {
      ++m;
      ++n;
    } else if (starM >= 0) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

}  // namespace

SplitPatternResult SplitPattern(const QString& pattern) {
  return {ExtractFilePath(pattern), ExtractFileName(pattern)};
}

bool HasWildcards(QStringView mask) { return mask.contains(u'*') || mask.contains(u'?'); }

bool MaskMatches(QStringView mask, QStringView name) {
  if (mask == u"*.*" || mask == u"*") return true;
  if (!HasWildcards(mask)) return mask == name;
  return MatchFrom(mask, name);
}

QStringList PlayListEntries(const QByteArray& bytes) {
  QStringList entries;
  for (const QString& line : SplitLines(DecodeText(bytes))) {
    QString entry = line.trimmed();
    if (entry.isEmpty() || entry.startsWith(u'#')) continue;
    entries += std::move(entry);
  }
  return entries;
}

PatternScanner::PatternScanner(ScanHandlers handlers, const std::atomic<bool>& abort)
    : handlers_(std::move(handlers)), abort_(abort) {}

int PatternScanner::ScanPattern(const QString& pattern, bool recursive) {
  if (Aborted() || pattern.isEmpty()) return 0;
  const auto [folder, mask] = SplitPattern(QFileInfo(pattern).absoluteFilePath());
  if (mask.isEmpty()) return 0;
  if (!recursive) return ScanFolder(folder, mask, false);
  if (!FirstVisit(folder, mask)) return 0;
  if (handlers_.folderFound) handlers_.folderFound(folder);
  ++depth_;
  const int count = ScanFolder(folder, mask, true);
  --depth_;
  return count;
}

int PatternScanner::ScanFolder(const QString& folder, const QString& mask, bool recursive) {
  // A plain name is looked up directly: a playlist of many names must not
  // read its folder once per name.
  if (!HasWildcards(mask)) return ScanEntry(folder, mask, mask, recursive);
  int count = 0;
  QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (!Aborted() && entries.hasNext()) {
    const QString name = entries.nextFileInfo().fileName();
    if (MaskMatches(mask, name)) count += ScanEntry(folder, name, mask, recursive);
  }
  return count;
}

int PatternScanner::ScanEntry(const QString& folder, const QString& name, const QString& mask, bool recursive) {
  if (Aborted()) return 0;
  // Follows symbolic links: a link to a file lists the file, a link to a
  // folder is entered unless that folder was walked already.
  const QFileInfo entry(folder + name);
  if (entry.isDir()) {
    if (!recursive) return 0;
    const QString sub = folder + name + u'/';
    return ScanPattern(sub + (name == mask ? QStringLiteral("*.*") : mask), true);
  }
  if (!entry.isFile()) return 0;  // gone, a dangling link, a device or a pipe
  if (handlers_.acceptExtension && !handlers_.acceptExtension(ExtractFileExt(name).toLower())) return 0;
  return handlers_.fileFound && handlers_.fileFound(folder, name) ? 1 : 0;
}

int PatternScanner::ReadPlayList(const QString& path) {
  // Only a regular file: a device or a pipe could be read without end.
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxPlayListBytes) return 0;
  // Read what the file holds, not the cap: a read of the cap would take the
  // whole cap of memory first.
  const QByteArray bytes = file.read(file.size());
  file.close();
  const QString folder = IncludeTrailingSlash(QFileInfo(path).absolutePath());
  int count = 0;
  for (const QString& entry : PlayListEntries(bytes)) {
    if (Aborted()) break;
    count += ScanPattern(QFileInfo(entry).isRelative() ? folder + entry : entry, false);
  }
  return count;
}

bool PatternScanner::FirstVisit(const QString& folder, const QString& mask) {
  struct stat st {};
  if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return false;
  if (depth_ == 0) device_ = std::uint64_t(st.st_dev);
  if (oneFileSystem_ && std::uint64_t(st.st_dev) != device_) return false;
  return visited_.emplace(std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), mask).second;
}

}  // namespace tavrin
