#pragma once
// The file list's state and behaviour without its widget: the listed records
// with their sort keys, the selection, the active item, the counts and their
// hint, the sort order, the open jobs of the opening thread and the saved
// playlist. The window's list widget shows the items and passes the user's
// clicks and keys on; the headless front end uses it as it is.
// User-interface thread only.
#include "files/AbstractListFichier.h"

#include <QCollator>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace tavrin {

class TFichierList;
class TSRFichier;
class TThreadOpen;
enum class OpenJob;

// Where pasted and dropped file names come from (the window's clipboard and
// drop target). Asked on the user-interface thread.
class TFileNameSource {
 public:
  virtual ~TFileNameSource() = default;
  virtual QStringList ClipboardFileNames() = 0;
  virtual QStringList DroppedFileNames() = 0;
};

class TAbstractFichierListBox : public QObject {
 public:
  // Records come from `cache`, which must outlive the list.
  explicit TAbstractFichierListBox(TFichierList& cache, QObject* parent = nullptr);
  // Aborts a running open job.
  ~TAbstractFichierListBox() override;

  // Events, set by the owner.
  std::function<bool(TSRFichier*)> BeforeLister;  // false keeps the record out
  // Runs on the opening thread: keep it to a plain test of the text.
  std::function<bool(const QString& ext)> OnOpenTestExtension;
  std::function<void(const QString& folder, TSRFichier*)> OnOpenFileFound;
  std::function<void(const QString& folder)> OnOpenFolderFound;
  std::function<void()> OnOpenStart;
  std::function<void(int count)> OnOpenEnd;
  std::function<void(int selected, int count)> OnCountsChange;
  std::function<void(TSRFichier*)> OnActiveChange;  // none when no item is active

  bool SelectionnerOuverts = false;  // files an open job finds are selected
  QString PreferredFolder;
  QString PreferredPlayList;
  TFileNameSource* FileNameSource = nullptr;  // for Paste and Drop

  // Items.
  int Count() const { return int(items_.size()); }
  TSRFichier* Record(int index) const;
  QString ItemText(int index) const;  // the record's Name
  QString Key(int index) const;       // its sort key
  QStringList FullNames() const;      // in list order
  int IndexOf(const TSRFichier* record) const;

  // Selection and the item index (the item with the focus).
  bool IsSelected(int index) const;
  void SetSelected(int index, bool selected);
  int SelectedCount() const { return selectedCount_; }
  std::vector<TSRFichier*> SelectedRecords() const;
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);  // -1 or a valid index; any other is ignored
  TSRFichier* ActiveRecord() const { return active_; }
  const QString& Hint() const { return hint_; }

  // If an item with exactly this full name is listed, its record; otherwise
  // the cache's record inserted (not selected). None when the file cannot be
  // read or does not exist.
  TSRFichier* AddFileByName(const QString& fullName);
  // Lists the record at the place of its sort key, or moves it there when it
  // is listed already; returns its position (0 when refused).
  int InsertRecord(TSRFichier* record, bool select);
  // Removes the selected items (their records stay in the cache); the item
  // before the lowest removed one becomes active, or the first item.
  void RemoveSelected();
  void Clear();
  // The command engine's list updates. Removes the item of `record`; when it
  // was active, the item before it (or the first) becomes active.
  void RemoveRecord(const TSRFichier* record);
  // Puts `fresh` at the place of `old`'s item, selected; it becomes active
  // when `old` was.
  void ReplaceRecord(const TSRFichier* old, TSRFichier* fresh);
  // `record` was renamed from `oldFullName`: its item keeps its place and
  // takes the new name and key.
  void RecordRenamed(const TSRFichier* record, const QString& oldFullName);
  // Raises the count and active-item events again, so that the views show
  // what the records hold now.
  void Refresh();
  // The record cache the list takes its records from.
  TFichierList& Cache() const { return cache_; }
  SortOrder SortIndex() const { return sortIndex_; }
  // Sorts again, keeping the active record and the selected records.
  void SetSortIndex(SortOrder order);
  // On: selects every item. Off: keeps only the item index's item selected.
  void SelectAll(bool on);
  // -1: no active item. A valid index: that item becomes the item index,
  // selected and active. Any other index is ignored.
  void SetActive(int index);
  // After the user moved the item index (click, navigation key): recounts
  // and makes the item index's item active.
  void UserMoved();

  // Writes the list as a playlist (see PlayListText.h) to the name with its
  // extension changed to ".txt". Throws IoError.
  void SaveListText(const QString& fileName, const QString& title, const QString& secondHeaderLine) const;

  // Open jobs. Each aborts the running one first.
  bool Busy() const { return busy_; }
  void OpenFileNames(const QStringList& names);
  void OpenFolder(const QString& folder);
  void OpenPlayList(const QString& path);
  void OpenPreferredFolder();
  void OpenPreferredPlayList();  // only when that file exists
  void OpenAll();
  void Paste();
  void Drop();
  // Stops the running job and waits for its end, processing events.
  void AbortOpening();
  // Waits for the running job to end, processing events.
  void WaitOpened();

 private:
  struct Item {
    TSRFichier* record;
    QString key;
    bool selected;
  };
  class Host;

  // Where a record with this key goes: keys in collation order, equal keys
  // (names that differ only in case) by full name.
  int KeyPosition(const QString& key, const TSRFichier* record) const;
  void InsertItem(int position, TSRFichier* record, QString key, bool selected);
  void RemoveItem(int position);
  void UpdateSelectionHint();
  void ActiveChangeStep();
  void StartJob(OpenJob kind, const QStringList& names);

  TFichierList& cache_;
  QCollator collator_;
  std::vector<Item> items_;
  QHash<QString, TSRFichier*> listed_;  // full name -> record of every item
  int selectedCount_ = 0;
  int itemIndex_ = -1;
  TSRFichier* active_ = nullptr;
  SortOrder sortIndex_ = SortOrder::Alpha;
  QString hint_;
  int hintCount_ = -1;
  int hintSelected_ = -1;
  bool busy_ = false;
  std::unique_ptr<Host> host_;
  std::unique_ptr<TThreadOpen> thread_;
};

}  // namespace tavrin
