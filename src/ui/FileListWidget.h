#pragma once
// The file list's widget: shows the items of a TAbstractFichierListBox,
// passes the user's clicks, keys and selection on to it, shows its hint,
// and drags the selected files out as a list of file addresses.
#include <QListView>

class QMimeData;

namespace tavrin {
class TAbstractFichierListBox;
}

namespace tavrin::ui {

class FichierListModel;

class TFichierListbox2 : public QListView {
 public:
  explicit TFichierListbox2(TAbstractFichierListBox& list, QWidget* parent = nullptr);
  ~TFichierListbox2() override;

  TAbstractFichierListBox& List() const { return list_; }
  // Shows the list's items, selection and item index as they are now. The
  // window calls it from the list's count event.
  void SyncFromList();
  // What dragging the selection out carries: the files' addresses
  // (text/uri-list) and their names as text; none without a selection.
  QMimeData* SelectedFilesMime() const;

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void startDrag(Qt::DropActions supportedActions) override;

 private:
  void UserMoved();

  TAbstractFichierListBox& list_;
  FichierListModel* model_;
  bool syncing_ = false;
};

}  // namespace tavrin::ui
