/*
 * Mirrors a TAbstractFichierListBox in a list view and keeps the selection of both sides in step.
 * The model only reads the list and is reset wholesale by SyncFromList. The view's selection and
 * current-item changes go back to the list, and the syncing_ flag stops each direction from
 * echoing into the other. Dragging builds file URLs and names from the selected records.
 */
#include "ui/FileListWidget.h"

#include "files/AbstractFichierListBox.h"
#include "files/SRFichier.h"
#include "ui/ListKeys.h"
#include "ui/PlainText.h"

#include <QAbstractListModel>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QUrl>

namespace tavrin::ui {

// The items as the list holds them; reset whenever its counts change (the
// list raises no finer events), which stays cheap with uniform item sizes.
class FichierListModel : public QAbstractListModel {
 public:
  FichierListModel(TAbstractFichierListBox& list, QObject* parent) : QAbstractListModel(parent), list_(list) {}

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : list_.Count(); }
  QVariant data(const QModelIndex& index, int role) const override {
    // A row beyond the list's present count gets no data.
    if (!index.isValid() || index.row() >= list_.Count()) return {};
    if (role == Qt::DisplayRole) return list_.ItemText(index.row());
    if (role == Qt::ToolTipRole) {
      const TSRFichier* record = list_.Record(index.row());
      return record ? PlainToolTip(record->FullName) : QVariant();
    }
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled;
  }
  // A reset with nothing in between makes the view drop all rows and read the count again.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  TAbstractFichierListBox& list_;
};

TFichierListbox2::TFichierListbox2(TAbstractFichierListBox& list, QWidget* parent)
    : QListView(parent), list_(list), model_(new FichierListModel(list, this)) {
  setObjectName(QStringLiteral("Lframe"));
  setModel(model_);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

TFichierListbox2::~TFichierListbox2() = default;

void TFichierListbox2::SyncFromList() {
  const QScopedValueRollback guard(syncing_, true);
  model_->Reset();
  QItemSelection selection;
  int runStart = -1;
  // Runs to Count inclusive so that a run reaching the last item is closed. Example: items 1, 2
  // and 4 of five selected give the ranges 1-2 and 4-4.
  for (int i = 0; i <= list_.Count(); ++i) {
    const bool selected = i < list_.Count() && list_.IsSelected(i);
    if (selected && runStart < 0) runStart = i;
    if (!selected && runStart >= 0) {
      selection.select(model_->index(runStart), model_->index(i - 1));
      runStart = -1;
    }
  }
  // ClearAndSelect replaces the whole view selection, and syncing_ makes the resulting
  // selectionChanged skip writing back.
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  const int current = list_.ItemIndex();
  // NoUpdate moves the current index without touching the selection just set.
  selectionModel()->setCurrentIndex(current >= 0 ? model_->index(current) : QModelIndex(),
                                    QItemSelectionModel::NoUpdate);
  if (current >= 0) scrollTo(model_->index(current));
  setToolTip(list_.Hint());
}

void TFichierListbox2::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QListView::selectionChanged(selected, deselected);
  // Changes made by SyncFromList, or made while writing back, are not echoed to the list.
  if (syncing_) return;
  const QScopedValueRollback guard(syncing_, true);
  // Deselections are written to the list before selections.
  for (const QModelIndex& index : deselected.indexes()) list_.SetSelected(index.row(), false);
  for (const QModelIndex& index : selected.indexes()) list_.SetSelected(index.row(), true);
}

void TFichierListbox2::UserMoved() {
  const QModelIndex current = currentIndex();
  {
    // The guard stops selection changes raised by setting the item index from being written back;
    // list_.UserMoved runs only after the guard ends.
    const QScopedValueRollback guard(syncing_, true);
    list_.SetItemIndex(current.isValid() ? current.row() : -1);
  }
  list_.UserMoved();
}

void TFichierListbox2::keyReleaseEvent(QKeyEvent* event) {
  QListView::keyReleaseEvent(event);
  // Autorepeats and Ctrl or Alt combinations are ignored, so holding a move key reports one move,
  // on release.
  if (event->isAutoRepeat() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return;
  if (IsListMoveKey(event->key())) UserMoved();
}

void TFichierListbox2::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  // Every mouse release counts as a move, even without a change of item.
  UserMoved();
}

QMimeData* TFichierListbox2::SelectedFilesMime() const {
  QList<QUrl> urls;
  QStringList names;
  for (const TSRFichier* record : list_.SelectedRecords()) {
    urls += QUrl::fromLocalFile(record->FullName);
    names += record->FullName;
  }
  // No selection gives null, and startDrag then starts no drag.
  if (urls.isEmpty()) return nullptr;
  auto* mime = new QMimeData;
  mime->setUrls(urls);
  mime->setText(names.join(u'\n'));
  return mime;
}

void TFichierListbox2::startDrag(Qt::DropActions) {
  QMimeData* mime = SelectedFilesMime();
  if (!mime) return;
  auto* drag = new QDrag(this);
  // The drag takes ownership of the mime data.
  drag->setMimeData(mime);
  // Only copying is offered, whatever actions the view allows.
  drag->exec(Qt::CopyAction);
}

}  // namespace tavrin::ui
