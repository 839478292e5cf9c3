#include "app/TListFichierMan.h"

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

constexpr const char* kCategory = "internal";

struct ActionRow {
  const char* id;
  ActionKind kind;
  const char* caption;
  const char* shortcut;
  const char* hint;
  const char* scriptName;
  bool applyWhenLoad;
};

// In this order: the list of open files and the active file are loaded
// before the switch that reopens both (or forgets them).
const ActionRow kActions[] = {
    {"saFileNames", ActionKind::WStrings, "FileNames", "", "", "FileNames", false},
    {"waActiveFile", ActionKind::Widestring, "Active File", "", "Change the active file", "ActiveFile", false},
    {"baOpenlastFiles", ActionKind::Boolean, "ReOpen", "", "ReOpen the files", "OpenlastFiles", true},
    {"saOpenFiles", ActionKind::WStrings, "Open...", "Ctrl+O", "Open files", "OpenFiles", false},
    {"waOpenFolder", ActionKind::Widestring, "Folder", "Ctrl+F", "Open a folder", "OpenFolder", false},
    {"waOpenPlayList", ActionKind::Widestring, "Playlist", "Ctrl+U", "Open a playlist", "OpenPlayList", false},
    {"naOpenPreferredFolder", ActionKind::Nope, "Preferred Folder", "F7", "Open the preferred folder",
     "OpenPreferredFolder", false},
    {"naOpenPreferredPlayList", ActionKind::Nope, "Preferred playlist", "F8", "Open the preferred playlist",
     "OpenPreferredPlayList", false},
    {"naPasteFiles", ActionKind::Nope, "Paste", "Ctrl+V", "Paste files", "PasteFiles", false},
    {"naOpenAll", ActionKind::Nope, "All", "Shift+Ctrl+F7", "Open all files", "OpenAll", false},
    {"naVider", ActionKind::Nope, "Empty", "Shift+Ctrl+X", "Empty the list", "Vider", false},
    {"naClearSelected", ActionKind::Nope, "Remove", "Ctrl+X", "Remove the selected files without destroying them",
     "ClearSelected", false},
    {"naAbort", ActionKind::Nope, "Abort", "Esc", "Abort the current operations", "Abort", false},
    {"waSavePlayList", ActionKind::Widestring, "Save as...", "Shift+Ctrl+S", "Save the list of files in a text file",
     "SavePlayList", false},
    {"naSavePreferredPlayList", ActionKind::Nope, "Save", "Ctrl+S", "Save the playlist", "SavePreferredPlayList",
     false},
    {"naParentFolder", ActionKind::Nope, "Parent folder", "F9", "Open the parent folder of the selected file",
     "ParentFolder", false},
    {"waPreferredFolderName", ActionKind::Widestring, "Preferred Folder", "Shift+Ctrl+F",
     "Change the name of the preferred folder", "PreferredFolderName", false},
    {"waPreferredPlayListName", ActionKind::Widestring, "Preferred playlist", "Shift+Ctrl+L",
     "Change the name of the preferred Playlist", "PreferredPlayListName", false},
};

template <class A>
A* Find(const TKtActionList& list, const char* id) {
  return static_cast<A*>(list.FindById(QString::fromLatin1(id)));
}

}  // namespace

TListFichierMan::TListFichierMan(QObject* parent)
    : TKtActionList(parent), Titre(QString::fromLatin1(kPlayListTitle)), Slogan(PlayListSlogan()) {
  ShowInFileManager = [](const QString& fullName) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fullName).absolutePath()));
  };
  CreateActions();
  SetInternalEvents();
}

TListFichierMan::~TListFichierMan() = default;

void TListFichierMan::SetFichierListBox(TAbstractFichierListBox* list) { list_ = list; }

void TListFichierMan::CreateActions() {
  for (const ActionRow& row : kActions) {
    TKtAction* action = Create(row.kind, QString::fromLatin1(row.id));
    action->SetInternalId(QString::fromLatin1(row.id));
    action->SetCategory(QString::fromLatin1(kCategory));
    action->setText(QString::fromLatin1(row.caption));
    action->SetShortCut(QKeySequence::fromString(QString::fromLatin1(row.shortcut), QKeySequence::PortableText));
    action->SetHint(QString::fromLatin1(row.hint));
    action->SetScriptName(QString::fromLatin1(row.scriptName));
    action->SetApplyWhenLoad(row.applyWhenLoad);
    action->SetIncludePrefs(true);
  }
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
  baOpenlastFiles->SetDefaultValue(true);
  baOpenlastFiles->ResetValue();
}

void TListFichierMan::WithList(const std::function<void(TAbstractFichierListBox&)>& f) const {
  if (list_) f(*list_);
}

void TListFichierMan::SetInternalEvents() {
  // The list of open files and the active file are read from the list when
  // the preferences are saved; with reopening off they are saved empty.
  saFileNames->InternalBeforeSave = [this](QStringList& names) {
    names.clear();
    if (baOpenlastFiles->Value()) WithList([&names](TAbstractFichierListBox& list) { names = list.FullNames(); });
    return true;
  };
  saFileNames->InternalApply = [this](const QStringList& names) {
    WithList([&names](TAbstractFichierListBox& list) { list.OpenFileNames(names); });
  };
  baOpenlastFiles->InternalApply = [this](const bool& reopen) {
    if (!reopen) {
      // What the preferences hold from now on; an active file kept by an
      // older run is not reopened either. Both defaults are empty.
      saFileNames->ResetValue();
      waActiveFile->ResetValue();
      return;
    }
    saFileNames->Apply();
    waActiveFile->Apply();
  };
  waActiveFile->InternalBeforeSave = [this](QString& name) {
    name.clear();
    WithList([this, &name](TAbstractFichierListBox& list) {
      const TSRFichier* active = list.ActiveRecord();
      if (baOpenlastFiles->Value() && active && list.IsSelected(list.IndexOf(active))) name = active->FullName;
    });
    return true;
  };
  waActiveFile->InternalApply = [this](const QString& name) {
    if (name.isEmpty() || !QFileInfo::exists(name)) return;
    WithList([&name](TAbstractFichierListBox& list) {
      TSRFichier* record = list.AddFileByName(name);
      if (!record) return;
      list.InsertRecord(record, false);
      list.SetSelected(0, false);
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
      if (!list.PreferredPlayList.isEmpty()) list.SaveListText(list.PreferredPlayList, Titre, Slogan);
    });
  };
  naParentFolder->InternalApply = [this] {
    WithList([this](TAbstractFichierListBox& list) {
      if (list.ActiveRecord() && ShowInFileManager) ShowInFileManager(list.ActiveRecord()->FullName);
    });
  };
  waPreferredFolderName->InternalApply = [this](const QString& folder) {
    WithList([&folder](TAbstractFichierListBox& list) { list.PreferredFolder = folder; });
  };
  waPreferredPlayListName->InternalApply = [this](const QString& path) {
    WithList([&path](TAbstractFichierListBox& list) { list.PreferredPlayList = path; });
  };
}

}  // namespace tavrin
