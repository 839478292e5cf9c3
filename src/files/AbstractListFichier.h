#pragma once
// A file of the file list: its path parts and the sort keys that need no more
// than the path. The levels below add file-system facts (TSRFichier) and
// video facts (TaviFichier); the list creates records through a factory and
// never needs to know which level it holds.
#include <QString>

namespace tavrin {

// Sort orders of the file list, in the order of their indexes.
enum class SortOrder { Alpha, Extension, Path, Size, Modify, Datecode, Timecode, Duration };
inline constexpr int kSortOrderCount = 8;

struct SortOrderInfo {
  SortOrder order;
  const char* keyWord;
  const char* caption;      // "in alphabetical order"
  const char* menuCaption;  // "Sort alphabetically"
};
const SortOrderInfo& SortOrderFacts(SortOrder order);
// "alpha", "modify", "size", "datecode", "timecode" and "duration" choose
// their order; any other word chooses alphabetical order.
SortOrder SortOrderFromKeyWord(const QString& word);

class TAbstractListFichier {
 public:
  explicit TAbstractListFichier(const QString& fullName);
  virtual ~TAbstractListFichier() = default;

  // The key of one sort order; empty for an order this level does not know.
  virtual QString GetSortKey(SortOrder order) const;

  // The file was renamed: the path fields and keys follow the new name.
  void SetFullName(const QString& fullName);

  QString FullName;
  QString Name;
  QString Ext;  // with its dot, lower case; empty without one
  QString Folder;  // with a trailing "/"
  QString BaseName;
  QString AlphaKey;
  QString ExtKey;
  QString PathKey;
};

}  // namespace tavrin
