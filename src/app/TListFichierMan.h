#pragma once
// The file list's typed actions: opening files, folders and playlists,
// emptying the list, removing files from it, saving it as a playlist, the
// preferred folder and playlist, and the list of open files and the active
// file kept from one run to the next. The dialogs that obtain names are the
// window's: it sets the actions' OnPrepare events.
#include "app/TKtActionList.h"

#include <QPointer>
#include <functional>

namespace tavrin {

class TAbstractFichierListBox;
class TBooleanAction;
class TNopeAction;
class TWStringsAction;
class TWidestringAction;

// The texts of the window's dialogs for these actions.
inline constexpr const char* kOpenFilesTitle = "Select the files to open";
// Between them the window offers every video the list takes.
inline constexpr const char* kOpenAviFilter = "Avi Files (*.avi)";
inline constexpr const char* kOpenAllFilter = "All files (*.*)";
inline constexpr const char* kSelectFolderTitle = "Select a folder";
inline constexpr const char* kOpenPlayListTitle = "Select the playlist to open";
inline constexpr const char* kSavePlayListTitle = "Save the playlist as...";
inline constexpr const char* kPreferredPlayListTitle = "Choose the preferred playlist";
inline constexpr const char* kPlayListFilter = "Text files (*.txt)";

class TListFichierMan : public TKtActionList {
 public:
  explicit TListFichierMan(QObject* parent = nullptr);
  ~TListFichierMan() override;

  // The list the actions work on; none until it is set, and none again once
  // that list is destroyed.
  TAbstractFichierListBox* FichierListBox() const { return list_; }
  void SetFichierListBox(TAbstractFichierListBox* list);

  // The header lines of saved playlists.
  QString Titre;
  QString Slogan;
  // Shows a file in the desktop's file manager; by default opens its folder.
  std::function<void(const QString& fullName)> ShowInFileManager;

  TWStringsAction* saFileNames = nullptr;
  TBooleanAction* baOpenlastFiles = nullptr;
  TWidestringAction* waActiveFile = nullptr;
  TWStringsAction* saOpenFiles = nullptr;
  TWidestringAction* waOpenFolder = nullptr;
  TWidestringAction* waOpenPlayList = nullptr;
  TNopeAction* naOpenPreferredFolder = nullptr;
  TNopeAction* naOpenPreferredPlayList = nullptr;
  TNopeAction* naPasteFiles = nullptr;
  TNopeAction* naOpenAll = nullptr;
  TNopeAction* naVider = nullptr;
  TNopeAction* naClearSelected = nullptr;
  TNopeAction* naAbort = nullptr;
  TWidestringAction* waSavePlayList = nullptr;
  TNopeAction* naSavePreferredPlayList = nullptr;
  TNopeAction* naParentFolder = nullptr;
  TWidestringAction* waPreferredFolderName = nullptr;
  TWidestringAction* waPreferredPlayListName = nullptr;

 private:
  void CreateActions();
  void SetInternalEvents();
  // Runs f on the list when there is one.
  void WithList(const std::function<void(TAbstractFichierListBox&)>& f) const;

  QPointer<TAbstractFichierListBox> list_;
};

}  // namespace tavrin
