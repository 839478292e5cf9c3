/*
 * Fills a file-list record from its directory entry: the size split into two 32-bit halves, local
 * times, attribute bits, and two sort keys. The keys are built once, so sorting by size or by
 * modification time only compares strings. The constructor calls Fill only when the entry exists;
 * every other sort order goes to the base class.
 */
#include "files/SRFichier.h"

#include "base/DateFormat.h"
#include "base/TextFormat.h"

#include <QFile>
#include <QFileInfo>

namespace tavrin {
namespace {

// A time that cannot be converted becomes 0.
TDateTime LocalTime(const QDateTime& time) { return FromQDateTime(time.toLocalTime()).value_or(0); }

}  // namespace

std::uint32_t FileAttributes(const QFileInfo& entry) {
  std::uint32_t attributes = 0;
  if (!(entry.permissions() & QFile::WriteOwner)) attributes |= kAttrReadOnly;
  // A leading dot in the name is the only thing that marks a file hidden.
  if (entry.fileName().startsWith(u'.')) attributes |= kAttrHidden;
  if (entry.isDir()) attributes |= kAttrDirectory;
  else if (entry.isFile()) attributes |= kAttrArchive;
  return attributes;
}

bool SetFileReadOnly(const QString& path, bool readOnly) {
  QFile::Permissions p = QFile::permissions(path);
  constexpr QFile::Permissions kWrite = QFile::WriteOwner | QFile::WriteUser;
  // Setting read-only also clears the group and other write bits. Clearing it gives back only the
  // owner bits, so group and others stay without write permission.
  if (readOnly) p &= ~(kWrite | QFile::WriteGroup | QFile::WriteOther);
  else p |= kWrite;
  return QFile::setPermissions(path, p);
}

TSRFichier::TSRFichier(const QString& fullName) : TAbstractListFichier(fullName) {
  const QFileInfo entry(fullName);
  // The qualified call runs this class's Fill, because the derived levels are not yet built while
  // this constructor runs.
  if (entry.exists()) TSRFichier::Fill(entry);
}

void TSRFichier::Fill(const QFileInfo& entry) {
  Found = true;
  const auto size = std::uint64_t(entry.size());
  SizeHigh = std::uint32_t(size >> 32);
  SizeLow = std::uint32_t(size);
  const QDateTime birth = entry.birthTime();
  Created = LocalTime(birth.isValid() ? birth : entry.metadataChangeTime());
  Modified = LocalTime(entry.lastModified());
  Accessed = LocalTime(entry.lastRead());
  Attributes = FileAttributes(entry);
  ReadOnly = Attributes & kAttrReadOnly;
  // Each half is padded to 16 hex digits, so string order matches size order. A 5 GiB file gives
  // "0000000000000001" then "0000000040000000", followed by the lower-case full name to break
  // ties.
  SizeKey = Format(QStringLiteral("%.16x%.16x"), {SizeHigh, SizeLow}) + FullName.toLower();
  // The date digits run from year to second, so they sort in time order. A time that cannot be
  // formatted leaves only the name.
  ModifyKey = FormatDateTime(QStringLiteral("yyyymmddhhnnss"), Modified).value_or(QString()) + FullName.toLower();
}

QString TSRFichier::GetSortKey(SortOrder order) const {
  switch (order) {
    case SortOrder::Size: return SizeKey;
    case SortOrder::Modify: return ModifyKey;
    default: return TAbstractListFichier::GetSortKey(order);
  }
}

}  // namespace tavrin
