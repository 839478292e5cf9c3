/*
 * Builds the file list's actions from the kActions table and wires each one's internal hooks to
 * the list box set through SetFichierListBox. Every hook goes through WithList, so with no list,
 * or once it is destroyed, an action does nothing. saFileNames and waActiveFile read the list when
 * preferences are saved. baOpenlastFiles is applied on load after both are loaded, and either
 * reapplies them or resets them. The other actions forward to one list method or store a name on
 * the list.
 */
#include "app/TListFichierMan.h"

#include "app/ActionRow.h"
#include "files/AbstractFichierListBox.h"
#include "files/PlayListText.h"
#include "app/TBooleanAction.h"
#include "app/TNopeAction.h"
#include "app/TWStringsAction.h"
#include "app/TWidestringAction.h"
#include "files/SRFichier.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace tavrin {
namespace {

// clang-format off
// In this order: the list of open files and the active file are loaded
// before the switch that reopens both (or forgets them).
const ActionRow kActions[] = {
    {.name = "saFileNames", .kind = ActionKind::WStrings, .category = "internal", .caption = "FileNames", .scriptName = "FileNames", .description = "the files open at the end of the last run"},
    {.name = "waActiveFile", .kind = ActionKind::Widestring, .category = "internal", .caption = "Active File", .hint = "Change the active file", .scriptName = "ActiveFile"},
    {.name = "baOpenlastFiles", .kind = ActionKind::Boolean, .category = "internal", .caption = "ReOpen", .hint = "ReOpen the files", .scriptName = "OpenlastFiles", .defaultValue = "True", .applyWhenLoad = true},
    {.name = "saOpenFiles", .kind = ActionKind::WStrings, .category = "internal", .caption = "Open...", .shortcuts = "Ctrl+O", .hint = "Open files", .scriptName = "OpenFiles"},
    {.name = "waOpenFolder", .kind = ActionKind::Widestring, .category = "internal", .caption = "Folder", .shortcuts = "Ctrl+F", .hint = "Open a folder", .scriptName = "OpenFolder"},
    {.name = "waOpenPlayList", .kind = ActionKind::Widestring, .category = "internal", .caption = "Playlist", .shortcuts = "Ctrl+U", .hint = "Open a playlist", .scriptName = "OpenPlayList"},
    {.name = "naOpenPreferredFolder", .kind = ActionKind::Nope, .category = "internal", .caption = "Preferred Folder", .shortcuts = "F7", .hint = "Open the preferred folder", .scriptName = "OpenPreferredFolder"},
    {.name = "naOpenPreferredPlayList", .kind = ActionKind::Nope, .category = "internal", .caption = "Preferred playlist", .shortcuts = "F8", .hint = "Open the preferred playlist", .scriptName = "OpenPreferredPlayList"},
    {.name = "naPasteFiles", .kind = ActionKind::Nope, .category = "internal", .caption = "Paste", .shortcuts = "Ctrl+V", .hint = "Paste files", .scriptName = "PasteFiles"},
    {.name = "naOpenAll", .kind = ActionKind::Nope, .category = "internal", .caption = "All", .shortcuts = "Shift+Ctrl+F7", .hint = "Open all files", .scriptName = "OpenAll"},
    {.name = "naVider", .kind = ActionKind::Nope, .category = "internal", .caption = "Empty", .shortcuts = "Shift+Ctrl+X", .hint = "Empty the list", .scriptName = "Vider"},
    {.name = "naClearSelected", .kind = ActionKind::Nope, .category = "internal", .caption = "Remove", .shortcuts = "Ctrl+X", .hint = "Remove the selected files without destroying them", .scriptName = "ClearSelected"},
    {.name = "naAbort", .kind = ActionKind::Nope, .category = "internal", .caption = "Abort", .shortcuts = "Esc", .hint = "Abort the current operations", .scriptName = "Abort"},
    {.name = "waSavePlayList", .kind = ActionKind::Widestring, .category = "internal", .caption = "Save as...", .shortcuts = "Shift+Ctrl+S", .hint = "Save the list of files in a text file", .scriptName = "SavePlayList"},
    {.name = "naSavePreferredPlayList", .kind = ActionKind::Nope, .category = "internal", .caption = "Save", .shortcuts = "Ctrl+S", .hint = "Save the playlist", .scriptName = "SavePreferredPlayList"},
    {.name = "naParentFolder", .kind = ActionKind::Nope, .category = "internal", .caption = "Parent folder", .shortcuts = "F9", .hint = "Open the parent folder of the selected file", .scriptName = "ParentFolder"},
    {.name = "waPreferredFolderName", .kind = ActionKind::Widestring, .category = "internal", .caption = "Preferred Folder", .shortcuts = "Shift+Ctrl+F", .hint = "Change the name of the preferred folder", .scriptName = "PreferredFolderName"},
    {.name = "waPreferredPlayListName", .kind = ActionKind::Widestring, .category = "internal", .caption = "Preferred playlist", .shortcuts = "Shift+Ctrl+L", .hint = "Change the name of the preferred Playlist", .scriptName = "PreferredPlayListName"},
};
// clang-format on

template <class A>
A* Find(const TKtActionList& list, const char* id) {
  // The cast trusts the kind given in kActions for that name; a wrong kind there would give a
  // pointer of the wrong type.
  return static_cast<A*>(list.FindById(QString::fromLatin1(id)));
}

}  // namespace

// Titre and Slogan are the header lines passed to every playlist save.
TListFichierMan::TListFichierMan(QObject* parent)
    : TKtActionList(parent), Titre(QString::fromLatin1(kPlayListTitle)), Slogan(PlayListSlogan()) {
  ShowInFileManager = [](const QString& fullName) {
    // Opens the folder that holds the file, not the file itself: QFileInfo::absolutePath drops the
    // file name.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fullName).absolutePath()));
  };
  // Must come before SetInternalEvents, whose hooks dereference the action pointers found here.
  CreateActions();
  SetInternalEvents();
}

TListFichierMan::~TListFichierMan() = default;

// The QPointer member becomes null when the list is destroyed, which WithList relies on.
void TListFichierMan::SetFichierListBox(TAbstractFichierListBox* list) { list_ = list; }

void TListFichierMan::CreateActions() {
  // Actions are created in table order, which is also the order in which they load.
  for (const ActionRow& row : kActions) CreateRowAction(*this, row);
  saFileNames = Find<TWStringsAction>(*this, "saFileNames");
  baOpenlastFiles = Find<TBooleanAction>(*this, "baOpenlastFiles");
  waActiveFile = Find<TWidestringAction>(*this, "waActiveFile");
  saOpenFiles = Find<TWStringsAction>(*this, "saOpenFiles");
  waOpenFolder = Find<TWidestringAction>(*this, "waOpenFolder");
  waOpenPlayList = Find<TWidestringAction>(*this, "waOpenPlayList");
  naOpenPreferredFolder = Find<TNopeAction>(*this, "naOpenPreferredFolder");
  naOpenPreferredPlayList = Find<TNopeAction>(*this, "naOpenPreferredPlayList");
  naPasteFiles = Find<TNopeAction>(*this, "naPasteFiles");
  naOpenAll = Find<TNopeAction>(*this, "naOpenAll");
  naVider = Find<TNopeAction>(*this, "naVider");
  naClearSelected = Find<TNopeAction>(*this, "naClearSelected");
  naAbort = Find<TNopeAction>(*this, "naAbort");
  waSavePlayList = Find<TWidestringAction>(*this, "waSavePlayList");
  naSavePreferredPlayList = Find<TNopeAction>(*this, "naSavePreferredPlayList");
  naParentFolder = Find<TNopeAction>(*this, "naParentFolder");
  waPreferredFolderName = Find<TWidestringAction>(*this, "waPreferredFolderName");
  waPreferredPlayListName = Find<TWidestringAction>(*this, "waPreferredPlayListName");
}

void TListFichierMan::WithList(const std::function<void(TAbstractFichierListBox&)>& f) const {
  // Callers get no signal that nothing ran.
  if (list_) f(*list_);
}

void TListFichierMan::SetInternalEvents() {
  // The list of open files and the active file are read from the list when
  // the preferences are saved; with reopening off they are saved empty.
  saFileNames->InternalBeforeSave = [this](QStringList& names) {
    // Cleared first, so that with reopening off, or without a list, an empty list is saved rather
    // than the previous value.
    names.clear();
    if (baOpenlastFiles->Value()) WithList([&names](TAbstractFichierListBox& list) { names = list.FullNames(); });
    return true;
  };
  saFileNames->InternalApply = [this](const QStringList& names) {
    WithList([&names](TAbstractFichierListBox& list) { list.OpenFileNames(names); });
  };
  // With applyWhenLoad set, this runs when the preference is loaded. The table order ensures the
  // file names and active file are loaded by then.
  baOpenlastFiles->InternalApply = [this](const bool& reopen) {
    if (!reopen) {
      // What the preferences hold from now on; an active file kept by an
      // older run is not reopened either. Both defaults are empty.
      saFileNames->ResetValue();
      waActiveFile->ResetValue();
      return;
    }
    // The open files come first, so the active file is added after them.
    saFileNames->Apply();
    waActiveFile->Apply();
  };
  waActiveFile->InternalBeforeSave = [this](QString& name) {
    name.clear();
    WithList([this, &name](TAbstractFichierListBox& list) {
      const TSRFichier* active = list.ActiveRecord();
      // Kept only when reopening is on and the active record is also selected; otherwise an empty
      // name is saved.
      if (baOpenlastFiles->Value() && active && list.IsSelected(list.IndexOf(active))) name = active->FullName;
    });
    return true;
  };
  waActiveFile->InternalApply = [this](const QString& name) {
    // A name from an earlier run that no longer exists on disk is skipped silently.
    if (name.isEmpty() || !QFileInfo::exists(name)) return;
    WithList([&name](TAbstractFichierListBox& list) {
      TSRFichier* record = list.AddFileByName(name);
      // When the file cannot be added, the list is left as it was.
      if (!record) return;
      list.InsertRecord(record, false);
      list.SetSelected(0, false);
      // The record's index is looked up again after insertion, rather than assumed.
      list.SetActive(list.IndexOf(record));
    });
  };
  saOpenFiles->InternalApply = [this](const QStringList& names) {
    WithList([&names](TAbstractFichierListBox& list) { list.OpenFileNames(names); });
  };
  waOpenFolder->InternalApply = [this](const QString& folder) {
    WithList([&folder](TAbstractFichierListBox& list) { list.OpenFolder(folder); });
  };
  waOpenPlayList->InternalApply = [this](const QString& path) {
    WithList([&path](TAbstractFichierListBox& list) { list.OpenPlayList(path); });
  };
  // These commands take no value; each one forwards to the matching list method.
  naOpenPreferredFolder->InternalApply = [this] { WithList([](auto& list) { list.OpenPreferredFolder(); }); };
  naOpenPreferredPlayList->InternalApply = [this] { WithList([](auto& list) { list.OpenPreferredPlayList(); }); };
  naPasteFiles->InternalApply = [this] { WithList([](auto& list) { list.Paste(); }); };
  naOpenAll->InternalApply = [this] { WithList([](auto& list) { list.OpenAll(); }); };
  naVider->InternalApply = [this] { WithList([](auto& list) { list.Clear(); }); };
  naClearSelected->InternalApply = [this] { WithList([](auto& list) { list.RemoveSelected(); }); };
  naAbort->InternalApply = [this] { WithList([](auto& list) { list.AbortOpening(); }); };
  // Write errors reach the caller of the action.
  waSavePlayList->InternalApply = [this](const QString& path) {
    WithList([this, &path](TAbstractFichierListBox& list) { list.SaveListText(path, Titre, Slogan); });
  };
  naSavePreferredPlayList->InternalApply = [this] {
    WithList([this](TAbstractFichierListBox& list) {
      // With no preferred playlist name set, nothing is saved.
      if (!list.PreferredPlayList.isEmpty()) list.SaveListText(list.PreferredPlayList, Titre, Slogan);
    });
  };
  naParentFolder->InternalApply = [this] {
    WithList([this](TAbstractFichierListBox& list) {
      // Needs both an active record and a handler; the default handler opens the file's folder.
      if (list.ActiveRecord() && ShowInFileManager) ShowInFileManager(list.ActiveRecord()->FullName);
    });
  };
  waPreferredFolderName->InternalApply = [this](const QString& folder) {
    // Only stores the name on the list; nothing is opened until naOpenPreferredFolder runs.
    WithList([&folder](TAbstractFichierListBox& list) { list.PreferredFolder = folder; });
  };
  waPreferredPlayListName->InternalApply = [this](const QString& path) {
    // Only stores the path; naOpenPreferredPlayList and naSavePreferredPlayList use it later.
    WithList([&path](TAbstractFichierListBox& list) { list.PreferredPlayList = path; });
  };
}

}  // namespace tavrin
