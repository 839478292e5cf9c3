/*
 * Checks the file-list manager, which binds a file list box to actions for opening, removing,
 * emptying and saving files and for reopening the last run's files. The fixture from FileListTest
 * supplies the list, the files made by MakeFile and the item texts; SetUp connects the manager to
 * that list before a test uses any action. FileNames and ActiveFile carry the open files and the
 * active one from one run to the next, and OpenlastFiles decides whether they are saved and
 * reopened. Setting a value-holding action performs its work, such as opening or saving.
 */
#include "files/FileListTestSupport.h"
#include "app/TBooleanAction.h"
#include "app/TBriskoPreferences.h"
#include "app/TListFichierMan.h"
#include "app/TNopeAction.h"
#include "app/TWStringsAction.h"
#include "app/TWidestringAction.h"
#include "base/IoError.h"
#include "base/TextFile.h"
#include "support/TestSupport.h"

namespace tavrin::test {
namespace {

class ListFichierManTest : public FileListTest {
 protected:
  void SetUp() override {
    // The base set-up comes first so the list and the folder exist before the manager is bound to
    // them.
    FileListTest::SetUp();
    man.SetFichierListBox(&list);
  }
  TListFichierMan man;
};

TEST_F(ListFichierManTest, ActionsAsTheMenusAndScriptsKnowThem) {
  struct Row {
    const char* scriptName;
    ActionKind kind;
    const char* caption;
    const char* shortcut;
    bool applyWhenLoad;
  };
  // Each row is looked up by script name, so their order is free; the count check catches any
  // action not listed.
  const Row rows[] = {
      {"FileNames", ActionKind::WStrings, "FileNames", "", false},
      {"ActiveFile", ActionKind::Widestring, "Active File", "", false},  // reopened by OpenlastFiles
      {"OpenlastFiles", ActionKind::Boolean, "ReOpen", "", true},
      {"OpenFiles", ActionKind::WStrings, "Open...", "Ctrl+O", false},
      {"OpenFolder", ActionKind::Widestring, "Folder", "Ctrl+F", false},
      {"OpenPlayList", ActionKind::Widestring, "Playlist", "Ctrl+U", false},
      {"OpenPreferredFolder", ActionKind::Nope, "Preferred Folder", "F7", false},
      {"OpenPreferredPlayList", ActionKind::Nope, "Preferred playlist", "F8", false},
      {"PasteFiles", ActionKind::Nope, "Paste", "Ctrl+V", false},
      {"OpenAll", ActionKind::Nope, "All", "Shift+Ctrl+F7", false},
      {"Vider", ActionKind::Nope, "Empty", "Shift+Ctrl+X", false},
      {"ClearSelected", ActionKind::Nope, "Remove", "Ctrl+X", false},
      {"Abort", ActionKind::Nope, "Abort", "Esc", false},
      {"SavePlayList", ActionKind::Widestring, "Save as...", "Shift+Ctrl+S", false},
      {"SavePreferredPlayList", ActionKind::Nope, "Save", "Ctrl+S", false},
      {"ParentFolder", ActionKind::Nope, "Parent folder", "F9", false},
      {"PreferredFolderName", ActionKind::Widestring, "Preferred Folder", "Shift+Ctrl+F", false},
      {"PreferredPlayListName", ActionKind::Widestring, "Preferred playlist", "Shift+Ctrl+L", false},
  };
  ASSERT_EQ(man.Actions().size(), std::size(rows));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scriptName);
    const TKtAction* action = man.FindByScriptName(row.scriptName);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Kind(), row.kind);
    EXPECT_EQ(action->text(), row.caption);
    EXPECT_EQ(action->ShortCut(), QKeySequence::fromString(row.shortcut, QKeySequence::PortableText));
    EXPECT_EQ(action->ApplyWhenLoad(), row.applyWhenLoad);
    EXPECT_EQ(action->Category(), "internal");
    EXPECT_TRUE(action->IncludePrefs());
  }
  EXPECT_EQ(man.naClearSelected->Hint(), "Remove the selected files without destroying them");
  // Reopening is on by default.
  EXPECT_TRUE(man.baOpenlastFiles->Value());
}

TEST_F(ListFichierManTest, TheOpenFilesAndTheActiveFileAreSavedForTheNextRun) {
  const QString a = MakeFile("a.avi"), b = MakeFile("b.avi"), c = MakeFile("c.avi");
  // Setting OpenFiles opens the names, and the list sorts them: c, a, b becomes a, b, c once
  // WaitOpened returns.
  man.saOpenFiles->SetValue({c, a, b});
  list.WaitOpened();
  ASSERT_EQ(list.FullNames(), QStringList({a, b, c}));
  // Index 1 is b in the sorted list.
  list.SetActive(1);

  TBriskoPreferences prefs({Path("bin/tavrin"), Path("config")});
  prefs.Load();
  // Saving copies the open names and the active file's name into FileNames and ActiveFile.
  man.SaveAllToPrefs(prefs);
  EXPECT_EQ(man.saFileNames->Value(), QStringList({a, b, c}));
  EXPECT_EQ(man.waActiveFile->Value(), b);

  // The next run: the names are opened again and b becomes active.
  TFichierList nextCache;
  TAbstractFichierListBox next(nextCache);
  TListFichierMan nextMan;
  nextMan.SetFichierListBox(&next);
  // Setting FileNames on the new manager opens those files.
  nextMan.saFileNames->SetValue(man.saFileNames->Value());
  next.WaitOpened();
  // The active file is set after WaitOpened, so b is already in the list when it is looked for.
  nextMan.waActiveFile->SetValue(b);
  ASSERT_NE(next.ActiveRecord(), nullptr);
  EXPECT_EQ(next.ActiveRecord()->FullName, b);
  EXPECT_EQ(next.FullNames(), QStringList({a, b, c}));

  // With reopening off, both are saved empty.
  man.baOpenlastFiles->SetValue(false);
  // With OpenlastFiles off, saving writes both values empty, whatever is open.
  man.SaveAllToPrefs(prefs);
  EXPECT_EQ(man.saFileNames->Value(), QStringList());
  EXPECT_EQ(man.waActiveFile->Value(), QString());
}

// The next run as the ini file leaves it: with reopening on, the files and
// the active one come back; with it off nothing does, also when an older
// run left an active file behind, and both values are empty as the
// preferences will then hold them.
TEST_F(ListFichierManTest, ReopeningFollowsTheStoredSwitch) {
  const QString a = MakeFile("a.avi"), b = MakeFile("b.avi");
  ASSERT_TRUE(QDir().mkpath(Path("bin")));  // the ini file lies beside the program
  for (const bool reopen : {true, false}) {
    SCOPED_TRACE(reopen);
    {
      TBriskoPreferences prefs({Path("bin/tavrin"), Path("config")});
      // The title is set before the mode, key and values, as the preferences are built here.
      prefs.SetTitre("Tavrin");
      prefs.SetMode(PrefsMode::Ini);
      ASSERT_TRUE(prefs.OpenKey("UIForm", true));
      ASSERT_TRUE(prefs.WriteStrings("FileNames", {a, b}));
      ASSERT_TRUE(prefs.WriteString("ActiveFile", b));
      ASSERT_TRUE(prefs.WriteBool("OpenlastFiles", reopen));
      ASSERT_TRUE(prefs.CloseKey());
      // The callback chooses the ini mode, so closing writes the ini file that the next block
      // loads.
      ASSERT_TRUE(prefs.SaveOnClose([](const QString&) { return std::optional(PrefsMode::Ini); }));
    }
    TBriskoPreferences prefs({Path("bin/tavrin"), Path("config")});
    prefs.SetTitre("Tavrin");
    prefs.Load();
    // Loading finds that ini file beside the program and takes its mode.
    ASSERT_EQ(prefs.Mode(), PrefsMode::Ini);
    ASSERT_TRUE(prefs.OpenKey("UIForm", false));
    TFichierList nextCache;
    TAbstractFichierListBox next(nextCache);
    TListFichierMan nextMan;
    nextMan.SetFichierListBox(&next);
    // OpenlastFiles is applied at load and decides whether FileNames and ActiveFile reopen
    // anything.
    EXPECT_TRUE(nextMan.LoadAllFromPrefs(prefs));
    next.WaitOpened();
    if (reopen) {
      EXPECT_EQ(next.FullNames(), QStringList({a, b}));
      ASSERT_NE(next.ActiveRecord(), nullptr);
      EXPECT_EQ(next.ActiveRecord()->FullName, b);
    } else {
      EXPECT_EQ(next.FullNames(), QStringList());
      EXPECT_EQ(next.ActiveRecord(), nullptr);
      EXPECT_EQ(nextMan.saFileNames->Value(), QStringList());
      EXPECT_EQ(nextMan.waActiveFile->Value(), QString());
    }
  }

  // Switched off during a run: both values are emptied at once.
  man.saOpenFiles->SetValue({a});
  list.WaitOpened();
  man.saFileNames->SetValue({a});
  man.waActiveFile->SetValue(a);
  // Turning OpenlastFiles off clears both saved values immediately, not only when saving.
  man.baOpenlastFiles->SetValue(false);
  EXPECT_EQ(man.saFileNames->Value(), QStringList());
  EXPECT_EQ(man.waActiveFile->Value(), QString());
  EXPECT_EQ(list.FullNames(), QStringList({a}));  // what is open stays open
}

TEST_F(ListFichierManTest, RemovingEmptyingAndSavingThePlayList) {
  for (const char* name : {"a.avi", "b.avi", "c.avi"}) list.AddFileByName(MakeFile(name));
  // The active file is c, at index 2.
  list.SetActive(2);
  // Removing takes away the active c; b at index 1 becomes active.
  man.naClearSelected->Apply();
  EXPECT_EQ(ItemTexts(), QStringList({"a.avi", "b.avi"}));
  EXPECT_EQ(list.ActiveRecord(), list.Record(1));

  // Asked for "saved.lst", the list is written to "saved.txt".
  man.waSavePlayList->SetValue(Path("saved.lst"));
  const QStringList lines = SplitLines(DecodeText(ReadBytes(Path("saved.txt"))));
  // The written list has a header, each file indented five spaces, and a closing line that counts
  // the files.
  EXPECT_EQ(lines[2], "#   A program by Brisko");
  EXPECT_EQ(lines[10], "     " + Path("a.avi"));
  EXPECT_EQ(lines[lines.size() - 2], "# 2 files sorted in alphabetical order");

  // A folder that cannot be written: the error reaches the caller.
  EXPECT_THROW(man.waSavePlayList->SetValue(Path("no/folder/x.txt")), IoError);

  QString shown;
  man.ShowInFileManager = [&shown](const QString& name) { shown = name; };
  // ParentFolder passes the active file's full name, b, to ShowInFileManager.
  man.naParentFolder->Apply();
  EXPECT_EQ(shown, Path("b.avi"));

  man.naVider->Apply();
  EXPECT_EQ(list.Count(), 0);
  // The preferred playlist is the file saved above, so opening it brings back its two files.
  man.waPreferredPlayListName->SetValue(Path("saved.txt"));
  man.naOpenPreferredPlayList->Apply();
  list.WaitOpened();
  EXPECT_EQ(ItemTexts(), QStringList({"a.avi", "b.avi"}));
}

}  // namespace
}  // namespace tavrin::test
