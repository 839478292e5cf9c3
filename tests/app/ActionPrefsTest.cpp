/*
 * Tests how a TKtActionList holding one action of each kind loads from and saves to
 * TBriskoPreferences. The fixture builds the list with defaults and captions, marks every action
 * to apply when loaded, and records the apply hooks that run in applied, so the tests can check
 * their order. The tests cover an empty store, which gives defaults after the default hooks; a
 * save followed by a reload; and a load in which one action throws while the others still load.
 */
#include "AppTestSupport.h"
#include "app/TBooleanAction.h"
#include "app/TBriskoPreferences.h"
#include "app/TCheckAction.h"
#include "app/TDoubleAction.h"
#include "app/TFontAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtActionList.h"
#include "app/TNopeAction.h"
#include "app/TRectAction.h"
#include "app/TWStringsAction.h"
#include "app/TWidestringAction.h"
#include "base/FormatSettings.h"

#include <QDir>

#include <stdexcept>

namespace tavrin {
namespace {

// A list with one action of each kind, loaded from and saved to settings.
class ActionPrefs : public test::AppTest {
 protected:
  // The format settings are fixed before any action is made or any value saved or read.
  void SetUp() override {
    AppTest::SetUp();
    SetCurrentFormatSettings(FormatSettings::Classic());
    // Where places the program under bin, so that folder must exist before preferences are loaded
    // or saved.
    QDir().mkpath(Path("bin"));
    view = Add<TIntegerAction>("Vue");
    view->SetDefaultValue(0);
    windowSize = Add<TIntegerAction>("WindowSize");
    windowSize->SetDefaultValue(1);
    mirror = Add<TCheckAction>("mirror");
    mirror->SetDefaultValue(true);
    mirror->SetTrueCaption("Put the List at Right");
    mirror->SetFalseCaption("Put the List at left");
    shift = Add<TDoubleAction>("DecalageDisplay");
    folder = Add<TWidestringAction>("DossierSave");
    folder->SetDefaultValue("/home/me/Documents");
    keepOpen = Add<TBooleanAction>("KeepOpen");
    columns = Add<TWStringsAction>("Selected");
    columns->SetDefaultValue({"Name", "Size"});
    font = Add<TFontAction>("IncrustFont");
    font->SetDefaultValue(KtFont{.Name = "Arial", .Size = 16, .Color = 0xFFFFFF});
    bounds = Add<TRectAction>("FormSave");
    quit = Add<TNopeAction>("Quit");
    // Every action applies on load, so the apply hooks below run during LoadAllFromPrefs.
    for (TKtAction* a : list.Actions()) a->SetApplyWhenLoad(true);
    view->OnAfterApply = [this](const qint32& v) { applied.append("Vue=" + QString::number(v)); };
    windowSize->OnAfterApply = [this](const qint32& v) { applied.append("WindowSize=" + QString::number(v)); };
    mirror->OnAfterTrueApply = [this] { applied.append("mirror"); };
    quit->OnAfterApply = [this] { applied.append("Quit"); };
  }

  // Creates the action in the list and gives it the same name as its script name.
  template <class A>
  A* Add(const QString& scriptName) {
    A* a = list.Create<A>(scriptName);
    a->SetScriptName(scriptName);
    return a;
  }

  // The program's path under bin and a config folder, both inside the test's directory.
  TBriskoPreferences::Locations Where() const { return {Path("bin/tavrin"), Path("config")}; }

  TKtActionList list;
  TIntegerAction* view = nullptr;
  TIntegerAction* windowSize = nullptr;
  TCheckAction* mirror = nullptr;
  TDoubleAction* shift = nullptr;
  TWidestringAction* folder = nullptr;
  TBooleanAction* keepOpen = nullptr;
  TWStringsAction* columns = nullptr;
  TFontAction* font = nullptr;
  TRectAction* bounds = nullptr;
  TNopeAction* quit = nullptr;
  QStringList applied;
};

TEST_F(ActionPrefs, AnEmptyStoreGivesEveryActionItsDefaultAfterTheDefaultHooks) {
  // The window's rectangle: the published hook runs first, then the one of
  // the component that owns the action.
  bounds->OnDefault = [](KtRect& r) {
    // The published hook runs first and sets the width; 800 is then seen by the internal hook.
    r.Right = 800;
    return true;
  };
  bounds->InternalDefault = [](KtRect& r) {
    // With Right at 800 from the first hook, Left becomes (1920 - 800) / 2 = 560, the value
    // checked below.
    r.Left = (1920 - r.Right) / 2;
    return true;
  };
  // Values are moved away from their defaults so the load must put them back.
  view->SetValue(3);
  mirror->SetCheckedUnrecorded(false);
  applied.clear();

  TBriskoPreferences prefs(Where());
  prefs.Load();
  // An empty store has no mode yet.
  ASSERT_EQ(prefs.Mode(), PrefsMode::None);
  EXPECT_TRUE(list.LoadAllFromPrefs(prefs));
  EXPECT_EQ(bounds->Value(), (KtRect{.Left = 560, .Right = 800}));
  EXPECT_EQ(bounds->DefaultValue(), bounds->Value());  // what the hooks did to the default stays
  EXPECT_EQ(view->Value(), 0);
  EXPECT_TRUE(mirror->Checked());
  EXPECT_EQ(mirror->text(), "Put the List at Right");
  EXPECT_EQ(folder->Value(), "/home/me/Documents");
  EXPECT_EQ(columns->Value(), QStringList({"Name", "Size"}));
  EXPECT_EQ(font->Value().Name, "Arial");
  // Applied in list order: the view before the window size.
  EXPECT_EQ(applied, QStringList({"Vue=0", "WindowSize=1", "mirror", "Quit"}));
}

// Saves changed values through an INI store, then resets some in memory and reloads to prove they
// come from the file.
TEST_F(ActionPrefs, SavedValuesComeBackAtTheNextStart) {
  {
    TBriskoPreferences prefs(Where());
    prefs.Load();
    view->SetValue(2);
    mirror->SetCheckedUnrecorded(false);
    shift->SetValue(-0.5);
    folder->SetValue("/media/vidéo");
    keepOpen->SetValue(true);
    columns->SetValue({"Duration"});
    font->SetValue(KtFont{.Name = "DejaVu Sans", .Size = 20, .Color = 0x00FF00, .Italic = true});
    bounds->SetValue(KtRect{.Left = 1, .Top = 2, .Right = 3, .Bottom = 4});
    // Excluded from the settings, so after the reload it keeps the 0 set before loading.
    windowSize->SetIncludePrefs(false);
    windowSize->SetValue(2);
    // Before saving, the window puts its current bounds into the action.
    bounds->InternalBeforeSave = [](KtRect& r) {
      // This hook changes the action's own value, which is why Right reads 300 right after saving.
      r.Right = 300;
      return true;
    };
    // A check action's hook gets a copy: the state stays, the copy is saved.
    mirror->BeforeSave = [](bool& v) {
      // The copy saved is true while the action stays unchecked; after the reload the action is
      // checked.
      v = true;
      return true;
    };
    // The list is saved from inside SaveOnClose, whose callback picks the INI mode.
    prefs.OnSavePrefs = [&] { EXPECT_TRUE(list.SaveAllToPrefs(prefs)); };
    ASSERT_TRUE(prefs.SaveOnClose([](const QString&) { return PrefsMode::Ini; }));
    EXPECT_FALSE(mirror->Checked());
    EXPECT_EQ(bounds->Value().Right, 300);
  }
  // Cleared in memory so the values seen after loading can only come from the saved file.
  view->SetValue(0);
  windowSize->SetValue(0);
  folder->SetValue("");
  TBriskoPreferences prefs(Where());
  prefs.Load();
  ASSERT_EQ(prefs.Mode(), PrefsMode::Ini);
  EXPECT_TRUE(list.LoadAllFromPrefs(prefs));
  EXPECT_EQ(view->Value(), 2);
  EXPECT_EQ(windowSize->Value(), 0);  // not kept in the settings
  EXPECT_TRUE(mirror->Checked());
  EXPECT_EQ(shift->Value(), -0.5);
  EXPECT_EQ(folder->Value(), "/media/vidéo");
  EXPECT_TRUE(keepOpen->Value());
  EXPECT_EQ(columns->Value(), QStringList{"Duration"});
  EXPECT_EQ(font->Value().Name, "DejaVu Sans");
  EXPECT_TRUE(font->Value().Italic);
  EXPECT_EQ(bounds->Value(), (KtRect{.Left = 1, .Top = 2, .Right = 300, .Bottom = 4}));
}

TEST_F(ActionPrefs, AFailingActionFailsThePassWhichGoesOn) {
  TBriskoPreferences prefs(Where());
  prefs.Load();
  // Throwing from the default hook makes this action fail; the pass returns false but still loads
  // the later actions and runs the list's own handler.
  view->OnDefault = [](qint32&) -> bool { throw std::runtime_error("no screen"); };
  windowSize->SetDefaultValue(2);
  bool listEventRan = false;
  list.OnLoadFromPrefs = [&](TBriskoPreferences&) { return listEventRan = true; };
  EXPECT_FALSE(list.LoadAllFromPrefs(prefs));
  EXPECT_EQ(windowSize->Value(), 2);  // later actions still loaded
  EXPECT_TRUE(listEventRan);
  // In mode None every write fails.
  EXPECT_FALSE(list.SaveAllToPrefs(prefs));
  // With every action left out, the list's own save handler failing still makes the pass fail.
  list.OnSaveToPrefs = [](TBriskoPreferences&) { return false; };
  for (TKtAction* a : list.Actions()) a->SetIncludePrefs(false);
  EXPECT_FALSE(list.SaveAllToPrefs(prefs));
}

}  // namespace
}  // namespace tavrin
