#pragma once
// The record cache of the file list: one record per full name, built on
// first use and kept for the life of the cache (removing a file from the list
// does not free its record).
#include "files/DisplaySettings.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {

class TSRFichier;

// Builds the record of a full name. May throw IoError.
using RecordClass = std::function<std::unique_ptr<TSRFichier>(const QString& fullName)>;

template <class Record>
RecordClass MakeRecordClass() {
  return [](const QString& fullName) { return std::make_unique<Record>(fullName); };
}

// Safe to use from any thread: the opening thread builds records while the
// user-interface thread lists them. Records are built outside the lock, so a
// slow file holds up no other caller.
class TFichierList {
 public:
  TFichierList();  // records of class TSRFichier
  ~TFichierList();
  TFichierList(const TFichierList&) = delete;
  TFichierList& operator=(const TFichierList&) = delete;

  // The class of the records built from now on (the window sets TaviFichier).
  void SetRecordClass(RecordClass recordClass);
  // The display settings of the records built from now on and of those
  // built already. User-interface thread: the records' texts change.
  void SetDisplaySettings(const TDisplaySettings& display);
  TDisplaySettings DisplaySettings() const;

  // The record of the name, built on first use; none when it cannot be built
  // (then a later call tries again). The record lives as long as the cache.
  TSRFichier* Get(const QString& fullName);
  // The record when it was built already.
  TSRFichier* Find(const QString& fullName) const;
  // A new record of the name, read from the disk now, in place of the one
  // built before (a file a command has just written or changed). The old
  // record stays alive, since lists and views may still hold it. None when
  // it cannot be built; the old record then stays in place.
  TSRFichier* Rebuild(const QString& fullName);
  // The file of `record` was renamed to `newName`: the record's path fields
  // follow and it is found under the new name. A record built before under
  // the new name (a file since replaced) is retired.
  void Renamed(TSRFichier* record, const QString& newName);
  int Count() const;

 private:
  // A record built outside the lock, so that a slow file holds up no other
  // caller, showing `display` (the settings of the moment, handed back).
  std::shared_ptr<TSRFichier> Build(const QString& fullName, TDisplaySettings& display) const;

  mutable std::mutex mutex_;
  RecordClass recordClass_;
  TDisplaySettings display_;
  QHash<QString, std::shared_ptr<TSRFichier>> records_;
  std::vector<std::shared_ptr<TSRFichier>> retired_;  // replaced, still referenced by pointer
};

}  // namespace tavrin
