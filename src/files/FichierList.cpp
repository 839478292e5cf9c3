/*
 * Caches one shared record per full name under a single mutex. Records are built outside the lock
 * from a copy of the builder and display settings. The result is then inserted under the lock,
 * with the settings reapplied if they changed meanwhile. Records that are replaced, by Rebuild or
 * by a rename onto an existing name, move to retired_. Raw pointers handed out earlier therefore
 * stay valid for the life of the cache.
 */
#include "files/FichierList.h"

#include "base/IoError.h"
#include "files/SRFichier.h"

namespace tavrin {

// Until SetRecordClass is called, Get builds plain TSRFichier records.
TFichierList::TFichierList() : recordClass_(MakeRecordClass<TSRFichier>()) {}

TFichierList::~TFichierList() = default;

void TFichierList::SetRecordClass(RecordClass recordClass) {
  const std::lock_guard lock(mutex_);
  recordClass_ = std::move(recordClass);
}

void TFichierList::SetDisplaySettings(const TDisplaySettings& display) {
  const std::lock_guard lock(mutex_);
  display_ = display;
  // Existing records are updated under the lock, so no record is inserted with stale settings
  // while this runs.
  for (const std::shared_ptr<TSRFichier>& record : std::as_const(records_)) record->ApplyDisplaySettings(display);
}

TDisplaySettings TFichierList::DisplaySettings() const {
  const std::lock_guard lock(mutex_);
  return display_;
}

// The builder and settings are copied under the lock, then the lock is released for the slow
// build. The settings used are handed back so that the caller can detect a change made during the
// build.
std::shared_ptr<TSRFichier> TFichierList::Build(const QString& fullName, TDisplaySettings& display) const {
  RecordClass build;
  {
    const std::lock_guard lock(mutex_);
    build = recordClass_;
    display = display_;
  }
  std::shared_ptr<TSRFichier> record;
  try {
    record = build(fullName);
  } catch (const IoError&) {
    return nullptr;
  }
  record->ApplyDisplaySettings(display);
  return record;
}

TSRFichier* TFichierList::Get(const QString& fullName) {
  // Fast path for a name that is already cached.
  if (TSRFichier* known = Find(fullName)) return known;
  TDisplaySettings display;
  std::shared_ptr<TSRFichier> record = Build(fullName, display);
  if (!record) return nullptr;
  const std::lock_guard lock(mutex_);
  // Another thread may have built the same name meanwhile: the first one
  // stays. The settings may have changed while this one was built.
  auto it = records_.find(fullName);
  if (it == records_.end()) {
    // Settings changed during the build are reapplied under the lock.
    if (!(display == display_)) record->ApplyDisplaySettings(display_);
    it = records_.insert(fullName, std::move(record));
  }
  // Points to whichever record the cache holds under the name. When another thread inserted first,
  // the record built here is dropped.
  return it->get();
}

TSRFichier* TFichierList::Rebuild(const QString& fullName) {
  TDisplaySettings display;
  std::shared_ptr<TSRFichier> record = Build(fullName, display);
  if (!record) return nullptr;
  const std::lock_guard lock(mutex_);
  // The same settings check as in Get.
  if (!(display == display_)) record->ApplyDisplaySettings(display_);
  // The old record moves to retired_ before the insert replaces it, so pointers to it stay valid.
  if (const auto it = records_.find(fullName); it != records_.end()) retired_.push_back(std::move(*it));
  records_.insert(fullName, record);
  return record.get();
}

void TFichierList::Renamed(TSRFichier* record, const QString& newName) {
  const std::lock_guard lock(mutex_);
  std::shared_ptr<TSRFichier> held;
  // The record is taken out only when the entry under its old name is this very record.
  if (const auto it = records_.find(record->FullName); it != records_.end() && it->get() == record) {
    held = std::move(*it);
    records_.erase(it);
  }
  // The path is updated even for a record this cache does not hold.
  record->SetFullName(newName);
  if (!held) return;  // not one of this cache's records
  // A record already under the new name is retired rather than freed.
  if (const auto it = records_.find(newName); it != records_.end()) retired_.push_back(std::move(*it));
  records_.insert(newName, std::move(held));
}

TSRFichier* TFichierList::Find(const QString& fullName) const {
  const std::lock_guard lock(mutex_);
  const auto it = records_.constFind(fullName);
  return it == records_.constEnd() ? nullptr : it->get();
}

int TFichierList::Count() const {
  const std::lock_guard lock(mutex_);
  return int(records_.size());
}

}  // namespace tavrin
