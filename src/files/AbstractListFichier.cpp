/*
 * Holds each sort order's key word and captions in a table indexed by the enum's value, and
 * derives a listed file's name parts and path-only sort keys from its full name. SetFullName fills
 * every field from the path. GetSortKey returns the stored key for the alphabetical, extension and
 * path orders and an empty key for the others, which derived levels override.
 */
#include "files/AbstractListFichier.h"

#include "base/Paths.h"

namespace tavrin {
namespace {

// The entries must stay in enum order, because SortOrderFacts indexes the table by the enum's
// integer value.
constexpr SortOrderInfo kSortOrders[kSortOrderCount] = {
    {SortOrder::Alpha, "alpha", "in alphabetical order", "Sort alphabetically"},
    {SortOrder::Extension, "extension", "by extension", "sorted by extension"},
    {SortOrder::Path, "path", "by path", "sorted by path"},
    {SortOrder::Size, "size", "by size of file", "sorted by size of file"},
    {SortOrder::Modify, "modify", "by date of file", "sorted by date of file"},
    {SortOrder::Datecode, "datecode", "by datecode", "sorted by datecode"},
    {SortOrder::Timecode, "timecode", "by timecode", "Sort by timecode"},
    {SortOrder::Duration, "duration", "by duration", "sorted by duration"},
};

// Lower case of ASCII letters only: keys must sort the same in every locale.
QString AsciiLower(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  return out;
}

}  // namespace

const SortOrderInfo& SortOrderFacts(SortOrder order) { return kSortOrders[int(order)]; }

SortOrder SortOrderFromKeyWord(const QString& word) {
  // Only these five words are matched; every other word gives Alpha, including "extension" and
  // "path".
  for (SortOrder order : {SortOrder::Modify, SortOrder::Size, SortOrder::Datecode, SortOrder::Timecode,
                          SortOrder::Duration})
    if (word == QLatin1String(SortOrderFacts(order).keyWord)) return order;
  return SortOrder::Alpha;
}

TAbstractListFichier::TAbstractListFichier(const QString& fullName) { SetFullName(fullName); }

void TAbstractListFichier::SetFullName(const QString& fullName) {
  FullName = fullName;
  Name = ExtractFileName(fullName);
  // Example: "Clip.AVI" gives Ext ".avi" and, with the extension's length cut off, BaseName
  // "Clip".
  Ext = AsciiLower(ExtractFileExt(fullName));
  Folder = IncludeTrailingSlash(ExtractFilePath(fullName));
  BaseName = Name.left(Name.size() - Ext.size());
  // Appending FullName makes each key unique to its file, so equal names in different folders
  // still order by path.
  AlphaKey = (Name + FullName).toLower();
  ExtKey = (Ext + FullName).toLower();
  PathKey = FullName.toLower();
}

QString TAbstractListFichier::GetSortKey(SortOrder order) const {
  switch (order) {
    case SortOrder::Alpha: return AlphaKey;
    case SortOrder::Extension: return ExtKey;
    case SortOrder::Path: return PathKey;
    default: return {};
  }
}

}  // namespace tavrin
