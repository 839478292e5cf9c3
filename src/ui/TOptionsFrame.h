#pragma once
// The settings page shown over the main window (F10): eight tabs whose
// controls each show one setting of the window's actions (or the storage
// mode of the preferences) and change it through the action. The page holds
// no values of its own beyond the column chooser's editing state and the
// current video's export values it previews.
#include "ui/SettingBindings.h"

#include <QFrame>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;
class TLinkEdit;

namespace tavrin {
class TBriskoPreferences;
class TKtActionList;
class TKtAppliMan;
class TListFichierMan;
class TaviFichier;
}  // namespace tavrin

namespace tavrin::ui {

class TOptionsFrame : public QFrame {
 public:
  // `al` is the window's action table; `ficman` holds the list kept between
  // runs; `gp` the preferences whose mode the first tab switches.
  TOptionsFrame(TKtActionList& al, TKtAppliMan& am, TListFichierMan& ficman, TBriskoPreferences& gp,
                QWidget* parent = nullptr);
  ~TOptionsFrame() override;

  static constexpr int kWidth = 689;
  static constexpr int kHeight = 585;
  static constexpr int kExportTab = 5;

  // The browse dialogs; a test answers them instead. Each gets the folder
  // to start in and returns the chosen path, empty when cancelled.
  Chooser ChooseFolder;
  Chooser ChooseProgram;

  QTabWidget* Tabs() const { return tabs_; }
  TLinkEdit* CloseNote() const { return closeNote_; }

  // The 17 export values of the current video (empty texts without one).
  void SetVideoValues(const QStringList& values);
  void SetCurrentVideo(const TaviFichier* video);
  const QStringList& VideoValues() const { return values_; }

  // The column chooser.
  bool Editing() const { return editing_; }
  void SetEditing(bool editing);
  QListWidget* AvailableList() const { return available_; }
  QListWidget* SelectedList() const { return selected_; }
  QLabel* ExamplePreview() const { return example_; }
  // ">", ">>", "<", "<<", up, down.
  enum class Move { Add, AddAll, Remove, RemoveAll, Up, Down };
  QAbstractButton* MoveButton(Move move) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* BuildPreferences();
  QWidget* BuildFormats();
  QWidget* BuildFolders();
  QWidget* BuildFiles();
  QWidget* BuildDv();
  QWidget* BuildExport();
  QWidget* BuildExcel();
  QWidget* BuildRename();
  void RefreshPreviews();
  void RefreshExample();
  void RefreshMoveButtons();
  void MoveItems(Move move);
  void ShowColumnSettings();
  void PlaceCloseNote();
  template <class A>
  A* Find(const char* name) const;

  TKtActionList& al_;
  TKtAppliMan& am_;
  TListFichierMan& ficman_;
  TBriskoPreferences& gp_;
  QTabWidget* tabs_ = nullptr;
  TLinkEdit* closeNote_ = nullptr;
  QLabel* labAfficher_ = nullptr;
  QLabel* labAjouter_ = nullptr;
  QLabel* labTimecode_ = nullptr;
  QLabel* labRenommer_ = nullptr;
  QListWidget* available_ = nullptr;
  QListWidget* selected_ = nullptr;
  QLabel* example_ = nullptr;
  QLabel* note_ = nullptr;
  QTextEdit* memoHelp_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QToolButton* moves_[6] = {};
  QStringList values_;
  bool editing_ = false;
};

}  // namespace tavrin::ui
