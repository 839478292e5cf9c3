#pragma once
// A file of the file list with the facts of its directory entry.
#include "base/DateTime.h"
#include "files/AbstractListFichier.h"
#include "files/DisplaySettings.h"

#include <cstdint>

class QFileInfo;

namespace tavrin {

// File attribute bits as the lists and the in-place edits use them.
inline constexpr std::uint32_t kAttrReadOnly = 0x01;
inline constexpr std::uint32_t kAttrHidden = 0x02;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrArchive = 0x20;

// The attribute bits of a file: read-only when the owner may not write it,
// hidden for a name starting with ".", archive for a regular file.
std::uint32_t FileAttributes(const QFileInfo& entry);
// Gives or takes the owner's (and, where they had it, the group's and others')
// write permission; false when the file system refuses.
bool SetFileReadOnly(const QString& path, bool readOnly);

class TSRFichier : public TAbstractListFichier {
 public:
  // Looks the file up; a file that is not there keeps empty fields (Found false).
  explicit TSRFichier(const QString& fullName);

  QString GetSortKey(SortOrder order) const override;
  // Makes the texts that depend on the display settings again; the record
  // cache calls it on the records it holds when the settings change.
  virtual void ApplyDisplaySettings(const TDisplaySettings&) {}

  std::int64_t Size() const { return std::int64_t(SizeHigh) * 4294967296LL + SizeLow; }

  bool Found = false;
  std::uint32_t SizeHigh = 0;
  std::uint32_t SizeLow = 0;
  // Local times. A file system that keeps no birth time gives the time of
  // the last change of the entry as Created.
  TDateTime Created = 0;
  TDateTime Modified = 0;
  TDateTime Accessed = 0;
  std::uint32_t Attributes = 0;
  bool ReadOnly = false;
  QString SizeKey;
  QString ModifyKey;

 protected:
  // Fills the fields from the directory entry; levels below call it first.
  virtual void Fill(const QFileInfo& entry);
};

}  // namespace tavrin
