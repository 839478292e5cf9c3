/*
 * Keeps the file list's items in a vector sorted by collated sort key, with a full-name hash that
 * mirrors it, a selected count kept in step with the items' flags, a focused item index and an
 * active record. Every listing goes through InsertRecord, which asks BeforeLister, takes out any
 * item already listed under the same full name and puts the record where KeyPosition's binary
 * search places it, so items_ stays in order for the current sort. Selection and focus changes end
 * in UpdateSelectionHint, which rebuilds the hint text only when the counts change, and in
 * ActiveChangeStep, which makes the focused item's record active and raises OnActiveChange. Open
 * jobs go to a TThreadOpen through the nested Host, which answers the thread from the cache and
 * the events. Each job first aborts and waits out the running one, using busy_.
 */
#include "files/AbstractFichierListBox.h"

#include "files/FichierList.h"
#include "files/PlayListText.h"
#include "files/ThreadOpen.h"
#include "files/SRFichier.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

namespace tavrin {

// The list's side of the opening thread.
class TAbstractFichierListBox::Host : public TThreadOpenHost {
 public:
  explicit Host(TAbstractFichierListBox& list) : list_(list) {}

  bool AcceptsExtension(const QString& ext) override {
    // With no OnOpenTestExtension set, every extension is accepted.
    return !list_.OnOpenTestExtension || list_.OnOpenTestExtension(ext);
  }
  TSRFichier* RecordOf(const QString& fullName) override { return list_.cache_.Get(fullName); }

  void OpenStarted() override {
    if (list_.OnOpenStart) list_.OnOpenStart();
  }
  void FolderFound(const QString& folder) override {
    if (list_.OnOpenFolderFound) list_.OnOpenFolderFound(folder);
  }
  bool FileFound(const QString& folder, TSRFichier* record) override {
    // The record was built on the opening thread; what it found is what
    // counts: a file that went away meanwhile is not listed.
    if (!record->Found) return false;
    // One insertion, selected or not: inserting unselected first would hide
    // from InsertRecord that the list was empty, and the first file found
    // would not become active.
    TSRFichier* listed = list_.listed_.value(record->FullName, record);
    list_.InsertRecord(listed, list_.SelectionnerOuverts);
    if (!list_.listed_.contains(listed->FullName)) return false;  // refused by BeforeLister
    if (list_.OnOpenFileFound) list_.OnOpenFileFound(folder, listed);
    return true;
  }
  void OpenEnded(int count) override {
    // Clearing busy_ here is what ends WaitOpened's loop.
    list_.busy_ = false;
    if (list_.OnOpenEnd) list_.OnOpenEnd(count);
  }

 private:
  TAbstractFichierListBox& list_;
};

TAbstractFichierListBox::TAbstractFichierListBox(TFichierList& cache, QObject* parent)
    : QObject(parent), cache_(cache), host_(std::make_unique<Host>(*this)) {
  // Case-insensitive collation makes keys that differ only in case compare equal, so KeyPosition
  // and SetSortIndex then order them by full name.
  collator_.setCaseSensitivity(Qt::CaseInsensitive);
  // The thread is built after host_ because it is handed the host, and the destructor releases it
  // before the host.
  thread_ = std::make_unique<TThreadOpen>(*host_, this);
}

TAbstractFichierListBox::~TAbstractFichierListBox() {
  // Waiting for the running job to end keeps the thread from calling back into a list that is
  // being destroyed.
  AbortOpening();
  thread_.reset();  // before the host it talks to
}

TSRFichier* TAbstractFichierListBox::Record(int index) const {
  // Out-of-range indexes, including -1 for no focus, give null; SetSortIndex relies on this when
  // nothing has the focus.
  return index >= 0 && index < Count() ? items_[size_t(index)].record : nullptr;
}

QString TAbstractFichierListBox::ItemText(int index) const {
  const TSRFichier* record = Record(index);
  return record ? record->Name : QString();
}

QString TAbstractFichierListBox::Key(int index) const {
  return index >= 0 && index < Count() ? items_[size_t(index)].key : QString();
}

QStringList TAbstractFichierListBox::FullNames() const {
  QStringList names;
  names.reserve(Count());
  for (const Item& item : items_) names += item.record->FullName;
  return names;
}

// A linear scan by pointer identity, not by name; -1 when the record is not listed.
int TAbstractFichierListBox::IndexOf(const TSRFichier* record) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].record == record) return int(i);
  return -1;
}

bool TAbstractFichierListBox::IsSelected(int index) const {
  return index >= 0 && index < Count() && items_[size_t(index)].selected;
}

void TAbstractFichierListBox::SetSelected(int index, bool selected) {
  if (index < 0 || index >= Count()) return;
  Item& item = items_[size_t(index)];
  // An unchanged flag returns early, so selectedCount_ counts each selected item once.
  if (item.selected == selected) return;
  item.selected = selected;
  selectedCount_ += selected ? 1 : -1;
}

std::vector<TSRFichier*> TAbstractFichierListBox::SelectedRecords() const {
  std::vector<TSRFichier*> records;
  for (const Item& item : items_)
    if (item.selected) records.push_back(item.record);
  return records;
}

void TAbstractFichierListBox::SetItemIndex(int index) {
  if (index >= -1 && index < Count()) itemIndex_ = index;
}

TSRFichier* TAbstractFichierListBox::AddFileByName(const QString& fullName) {
  // An item listed under exactly this name is returned as it is, without asking the cache or
  // moving it.
  if (TSRFichier* listed = listed_.value(fullName)) return listed;
  TSRFichier* record = cache_.Get(fullName);
  // Cache records for files that are missing or cannot be read are never listed.
  if (!record || !record->Found) return nullptr;
  // Goes through InsertRecord, so BeforeLister may still refuse it; the record is returned either
  // way.
  InsertRecord(record, false);
  return record;
}

int TAbstractFichierListBox::KeyPosition(const QString& key, const TSRFichier* record) const {
  // upper_bound with a dummy value: the lambda answers "the new record goes before this item", so
  // the result is the first item that sorts after it. Example: for keys a, b, b, c and a new b
  // whose full name sorts after both b's, the result is 3.
  const auto it = std::upper_bound(items_.begin(), items_.end(), 0, [&](int, const Item& item) {
    const int c = collator_.compare(key, item.key);
    return c != 0 ? c < 0 : record->FullName < item.record->FullName;
  });
  return int(it - items_.begin());
}

void TAbstractFichierListBox::InsertItem(int position, TSRFichier* record, QString key, bool selected) {
  // InsertItem and RemoveItem are the only per-item paths that keep listed_ and selectedCount_ in
  // step with items_.
  items_.insert(items_.begin() + position, Item{record, std::move(key), selected});
  listed_.insert(record->FullName, record);
  if (selected) ++selectedCount_;
}

void TAbstractFichierListBox::RemoveItem(int position) {
  const Item& item = items_[size_t(position)];
  if (item.selected) --selectedCount_;
  listed_.remove(item.record->FullName);
  items_.erase(items_.begin() + position);
}

int TAbstractFichierListBox::InsertRecord(TSRFichier* record, bool select) {
  // Emptiness is noted before anything changes, so that the first record inserted selected becomes
  // active.
  const bool wasEmpty = items_.empty();
  if (!record || (BeforeLister && !BeforeLister(record))) return 0;
  // The item index follows its item through the removal and the insertion.
  int focus = itemIndex_;
  bool focusOnRecord = false;
  bool wasSelected = false;
  if (const TSRFichier* listed = listed_.value(record->FullName)) {
    // Listed already: it moves to the place of its key, which may have
    // changed since (a record rebuilt after a rename).
    const int old = IndexOf(listed);
    // Example: with the focus at 5 and the old item at 2, removing item 2 moves the focused item
    // to 4.
    wasSelected = items_[size_t(old)].selected;
    focusOnRecord = focus == old;
    if (focus > old) --focus;
    RemoveItem(old);
  }
  QString key = record->GetSortKey(sortIndex_);
  const int position = KeyPosition(key, record);
  // A record that was selected stays selected even when select is false.
  InsertItem(position, record, std::move(key), select || wasSelected);
  if (focusOnRecord) {
    focus = position;
  } else if (focus >= position) {
    ++focus;
  }
  itemIndex_ = focus;
  UpdateSelectionHint();
  // Only this case raises OnActiveChange; otherwise the active record stays as it was.
  if (wasEmpty && select) SetActive(0);
  return position;
}

void TAbstractFichierListBox::RemoveSelected() {
  int lowest = -1;
  // Rebuilds items_ from the unselected items in one pass rather than erasing them one by one.
  std::vector<Item> kept;
  kept.reserve(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i].selected) {
      kept.push_back(std::move(items_[i]));
      continue;
    }
    if (lowest < 0) lowest = int(i);
    listed_.remove(items_[i].record->FullName);
  }
  items_ = std::move(kept);
  selectedCount_ = 0;
  // The focus is dropped because the indexes shifted; SetActive sets it again.
  itemIndex_ = -1;
  // Example: removing selected items 3 and 5 gives lowest 3, so item 2 becomes active. When item 0
  // was removed, the new first item becomes active, or none when the list is empty.
  SetActive(lowest > 0 ? lowest - 1 : (items_.empty() ? -1 : 0));
}

void TAbstractFichierListBox::RemoveRecord(const TSRFichier* record) {
  const int index = IndexOf(record);
  if (index < 0) return;
  // Checked before the removal, while active_ still names the record.
  const bool wasActive = active_ == record;
  RemoveItem(index);
  if (itemIndex_ > index) {
    --itemIndex_;
  } else if (itemIndex_ == index) {
    itemIndex_ = -1;
  }
  if (wasActive) {
    // Cleared first, so that with an empty list SetActive(-1) finds no active record and raises no
    // second change.
    active_ = nullptr;
    SetActive(index > 0 ? index - 1 : (items_.empty() ? -1 : 0));
  } else {
    UpdateSelectionHint();
  }
}

void TAbstractFichierListBox::ReplaceRecord(const TSRFichier* old, TSRFichier* fresh) {
  const int index = IndexOf(old);
  if (index < 0 || !fresh) return;
  Item& item = items_[size_t(index)];
  // The item keeps its position; only its record, key and name entry change.
  listed_.remove(old->FullName);
  item.record = fresh;
  item.key = fresh->GetSortKey(sortIndex_);
  listed_.insert(fresh->FullName, fresh);
  if (!item.selected) {
    item.selected = true;
    ++selectedCount_;
  }
  UpdateSelectionHint();
  // Only a change of active record raises OnActiveChange; the focus index is not touched.
  if (active_ == old) {
    active_ = fresh;
    if (OnActiveChange) OnActiveChange(active_);
  }
}

void TAbstractFichierListBox::RecordRenamed(const TSRFichier* record, const QString& oldFullName) {
  const int index = IndexOf(record);
  if (index < 0) return;
  // The name entry moves from the old full name to the new one. The item stays where it is, and
  // its new key takes effect at the next SetSortIndex or reinsertion.
  listed_.remove(oldFullName);
  listed_.insert(record->FullName, items_[size_t(index)].record);
  items_[size_t(index)].key = record->GetSortKey(sortIndex_);
  if (active_ == record && OnActiveChange) OnActiveChange(active_);
}

void TAbstractFichierListBox::Refresh() {
  UpdateSelectionHint();
  ActiveChangeStep();
}

void TAbstractFichierListBox::Clear() {
  // The records stay in the cache. ActiveChangeStep with index -1 clears the active record and
  // raises OnActiveChange(nullptr) only if a record was active.
  items_.clear();
  listed_.clear();
  selectedCount_ = 0;
  itemIndex_ = -1;
  UpdateSelectionHint();
  ActiveChangeStep();
}

void TAbstractFichierListBox::SetSortIndex(SortOrder order) {
  // Records keep their selection through the new order; the focused and
  // the active record keep their roles.
  TSRFichier* focused = Record(itemIndex_);
  TSRFichier* active = active_;
  sortIndex_ = order;
  // Keys are recomputed before sorting. An order that a record's level does not know gives empty
  // keys, which then sort by full name alone.
  for (Item& item : items_) item.key = item.record->GetSortKey(order);
  // Uses the same comparison as KeyPosition, so later insertions agree with this order.
  std::sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) {
    const int c = collator_.compare(a.key, b.key);
    return c != 0 ? c < 0 : a.record->FullName < b.record->FullName;
  });
  // Positions have changed, so the focus and the active item are found again by record pointer.
  itemIndex_ = focused ? IndexOf(focused) : -1;
  if (active) {
    SetActive(IndexOf(active));
  } else {
    UpdateSelectionHint();
  }
}

void TAbstractFichierListBox::SelectAll(bool on) {
  // Turning the selection off keeps the focused item selected. Example: with the focus at 2 among
  // five items, selectedCount_ becomes 1.
  for (size_t i = 0; i < items_.size(); ++i) items_[i].selected = on || int(i) == itemIndex_;
  selectedCount_ = on ? Count() : (itemIndex_ >= 0 ? 1 : 0);
  UpdateSelectionHint();
}

void TAbstractFichierListBox::SetActive(int index) {
  // -1 is accepted. SetSelected then does nothing, and ActiveChangeStep clears the active record.
  if (index < -1 || index >= Count()) return;
  itemIndex_ = index;
  SetSelected(index, true);
  UpdateSelectionHint();
  ActiveChangeStep();
}

void TAbstractFichierListBox::UserMoved() {
  UpdateSelectionHint();
  ActiveChangeStep();
}

void TAbstractFichierListBox::UpdateSelectionHint() {
  const int count = Count();
  // The text is rebuilt only when either count changed since the last build; hintCount_ starting
  // at -1 forces the first build.
  if (count != hintCount_ || selectedCount_ != hintSelected_) {
    hintCount_ = count;
    hintSelected_ = selectedCount_;
    const QString among = QString::number(count);
    if (selectedCount_ >= 2) {
      hint_ = QString::number(selectedCount_) + QStringLiteral(" files selected among ") + among;
    } else if (selectedCount_ == 1) {
      hint_ = QStringLiteral("One file selected among ") + among;
    } else {
      hint_ = QStringLiteral("No file selected among ") + among;
    }
  }
  // OnCountsChange is raised on every call, even when the hint text did not change.
  if (OnCountsChange) OnCountsChange(selectedCount_, count);
}

void TAbstractFichierListBox::ActiveChangeStep() {
  // An out-of-range focus is set to -1; the event is raised only if a record was active.
  if (itemIndex_ < 0 || itemIndex_ >= Count()) {
    itemIndex_ = -1;
    if (active_) {
      active_ = nullptr;
      if (OnActiveChange) OnActiveChange(nullptr);
    }
    return;
  }
  active_ = items_[size_t(itemIndex_)].record;
  // A valid focus raises OnActiveChange every time, even for the same record, which is how Refresh
  // makes the views show the records again.
  if (OnActiveChange) OnActiveChange(active_);
  // The active item is always left selected.
  SetSelected(itemIndex_, true);
}

void TAbstractFichierListBox::SaveListText(const QString& fileName, const QString& title,
                                           const QString& secondHeaderLine) const {
  // Writes the full names in list order, together with the current sort order and Now().
  SavePlayList(fileName, PlayListLines(FullNames(), sortIndex_, title, secondHeaderLine, Now()));
}

void TAbstractFichierListBox::StartJob(OpenJob kind, const QStringList& names) {
  // Aborting first waits out the running job, so nothing can clear busy_ after it is set here.
  AbortOpening();
  busy_ = true;
  thread_->Post(kind, names);
}

void TAbstractFichierListBox::OpenFileNames(const QStringList& names) { StartJob(OpenJob::FileNames, names); }

void TAbstractFichierListBox::OpenFolder(const QString& folder) {
  // An empty folder starts no job and leaves the running one alone.
  if (!folder.isEmpty()) StartJob(OpenJob::Folder, {folder});
}

void TAbstractFichierListBox::OpenPlayList(const QString& path) { StartJob(OpenJob::PlayList, {path}); }

void TAbstractFichierListBox::OpenPreferredFolder() { OpenFolder(PreferredFolder); }

void TAbstractFichierListBox::OpenPreferredPlayList() {
  if (QFileInfo::exists(PreferredPlayList)) OpenPlayList(PreferredPlayList);
}

void TAbstractFichierListBox::OpenAll() { StartJob(OpenJob::AllDrives, {}); }

void TAbstractFichierListBox::Paste() {
  // Without a FileNameSource, a job with no names still starts and still aborts the running one.
  StartJob(OpenJob::Clipboard, FileNameSource ? FileNameSource->ClipboardFileNames() : QStringList());
}

void TAbstractFichierListBox::Drop() {
  StartJob(OpenJob::Drop, FileNameSource ? FileNameSource->DroppedFileNames() : QStringList());
}

void TAbstractFichierListBox::AbortOpening() {
  thread_->Abort();
  WaitOpened();
}

// Runs the event loop, blocking for events between turns, until OpenEnded clears busy_; it returns
// at once when no job is running.
void TAbstractFichierListBox::WaitOpened() {
  while (busy_) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace tavrin
