/*
 * Builds the main action list from a fixed ActionDefaults record and checks it against the table
 * returned by MainActionRows: one action per row in table order, unique script names, the five
 * shared switch words, shortcut texts, per-row fields, and defaults. It then drives the list
 * through preferences loading, value ranges, display-settings callbacks, the switch processor,
 * unmet-need reports and CommandSettingsOf. Every test starts from SetUp, which fills the defaults
 * before CreateMainActions runs, so tests can compare action values with those fields.
 */
#include "AppTestSupport.h"
#include "app/ActionTable.h"
#include "app/CommandSettingsOf.h"
#include "app/TBriskoPreferences.h"
#include "app/TCheckAction.h"
#include "app/TDoubleAction.h"
#include "app/TFontAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtActionList.h"
#include "app/TKtSwitch.h"
#include "app/TNopeAction.h"
#include "app/TRegPreferencesMan.h"
#include "app/TWStringsAction.h"
#include "app/TWidestringAction.h"
#include "base/FormatSettings.h"
#include "files/VideoListColumns.h"

#include <QDir>
#include <QMap>
#include <QStandardPaths>

namespace tavrin {
namespace {

class ActionTable : public test::AppTest {
 protected:
  // The folder, tool path, font and column fields are filled before CreateMainActions because the
  // actions read them then; DefaultsIncludeTheUsersFolders expects exactly these values back.
  void SetUp() override {
    AppTest::SetUp();
    defaults.documents = "/home/me/Documents/";
    defaults.videos = "/home/me/Videos/";
    defaults.stillsnap = "/opt/stillsnap/stillsnap";
    defaults.overlayFont = KtFont{.Name = "Arial", .Size = 16, .Color = 0xFFFFFF};
    defaults.availableColumns = {"Codec", "Fps"};
    defaults.selectedColumns = {"ShortName", "Duration"};
    CreateMainActions(list, defaults);
  }

  // Looks an action up by its internal id and casts it to the expected kind, so a missing id and
  // an action of another kind both give null. EXPECT_NE records the failure with the id but lets
  // the test go on.
  template <class A>
  A* Get(const char* id) {
    auto* a = dynamic_cast<A*>(list.FindById(id));
    EXPECT_NE(a, nullptr) << id;
    return a;
  }

  // Kept as a member so tests can compare an action's value with the record it was built from, as
  // the font check does.
  ActionDefaults defaults;
  TKtActionList list;
};

// The table and the list must line up index by index. The row found for an action must be the
// table entry at that same index, not merely an equal row.
TEST_F(ActionTable, EveryRowIsOneActionInListOrder) {
  const auto rows = MainActionRows();
  // Actions() gives a Qt size type, so the table size is converted before comparing.
  ASSERT_EQ(list.Actions().size(), qsizetype(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(list.Actions()[i]->objectName(), rows[i].name);
    EXPECT_EQ(MainActionRow(*list.Actions()[i]), &rows[i]);
  }
  QMap<QString, int> perCategory;
  // Counts the rows in each category. The fourteen expected counts below add up to 126, the total
  // checked at the end.
  for (const ActionRow& row : rows) ++perCategory[row.category];
  const QMap<QString, int> expected{{"DV", 5},       {"Dossiers", 8}, {"Export", 8},   {"Formats", 6},
                                    {"Naviguer", 10}, {"Renommer", 5}, {"Scenes", 5},   {"Tri", 7},
                                    {"incrust", 13},  {"interface", 6}, {"liste", 3},   {"mono", 12},
                                    {"multi", 33},    {"permanent", 5}};
  EXPECT_EQ(perCategory, expected);
  EXPECT_EQ(rows.size(), 126u);  // with the WebVTT command
}

// Scripts ignore case, and a script name is a procedure of every script:
// no two actions share one. Switch words are shared by five pairs, the first
// of each pair answering.
TEST_F(ActionTable, ScriptNamesAreUniqueAndSwitchWordsButFive) {
  // Keys are lower-cased because scripts ignore case. Each value collects every object name that
  // uses that key, so a clash shows up as a list longer than one.
  QMap<QString, QStringList> names;
  QMap<QString, QStringList> words;
  for (TKtAction* a : list.Actions()) {
    // Every action needs a script name, since each one becomes a procedure.
    EXPECT_FALSE(a->ScriptName().isEmpty()) << a->objectName().toStdString();
    names[a->ScriptName().toLower()].append(a->objectName());
    // Actions without a switch word are left out, so only real words can be shared.
    if (!a->Switch().isEmpty()) words[a->Switch().toLower()].append(a->objectName());
  }
  // Each lower-cased script name must belong to exactly one action.
  for (auto it = names.begin(); it != names.end(); ++it) EXPECT_EQ(it.value().size(), 1) << it.key().toStdString();
  // The video-list export keeps the key its value was always stored under.
  EXPECT_EQ(Get<TWidestringAction>("waExportExcel")->PrefsKey(), "ExportExcel");
  // A preferences key and a script name are separate. The list export is stored under
  // "ExportExcel", while "exportexcel" is the script name of the scene export, and the uniqueness
  // check above still passes.
  EXPECT_EQ(Get<TNopeAction>("ccExporterScenesExcel")->ScriptName(), "exportexcel");
  QMap<QString, QStringList> shared;
  // Keeps only the words used by more than one action.
  for (auto it = words.begin(); it != words.end(); ++it)
    if (it.value().size() > 1) shared.insert(it.key(), it.value());
  // Within each pair the order is list order, because words were appended while walking Actions().
  // The first name is the action expected to answer.
  const QMap<QString, QStringList> expected{
      {"di", {"caDeinterlace", "caAfficherIncrustation"}}, {"del", {"ccSupprimerFichier", "naOterSelection"}},
      {"sf", {"naTrierModify", "caSameFolder"}},            {"dt", {"ccSupprimerSrt", "naDureeTotale"}},
      {"ci", {"ccCreerScnByIntervalle", "naCopierImageDansPP"}}};
  EXPECT_EQ(shared, expected);

  // Bound to the switch processor, a shared word reaches the first one.
  TKtSwitch processor;
  // SetSwitch binds every action of the list that has a switch word to this processor.
  list.SetSwitch(&processor);
  for (auto it = expected.begin(); it != expected.end(); ++it)
    EXPECT_EQ(processor.Find(it.key().toUpper())->objectName(), it.value().first());
}

TEST_F(ActionTable, ShortcutsReadAsTheirKeys) {
  for (const ActionRow& row : MainActionRows()) {
    // Rows with an internal id are found by it, others by their name. For example, the row found
    // as waIncrustPerso2 has the object name "waperso2".
    const TKtAction* a = list.FindById(row.internalId ? row.internalId : row.name);
    ASSERT_NE(a, nullptr) << row.name;
    QStringList texts;
    // PortableText gives key names that do not depend on the locale, so the comparison with the
    // table text is stable.
    if (!a->ShortCut().isEmpty()) texts.append(a->ShortCut().toString(QKeySequence::PortableText));
    for (const QKeySequence& k : a->SecondaryShortcuts()) texts.append(k.toString(QKeySequence::PortableText));
    // The primary key comes first, then each secondary key, joined with ", ". A key name the
    // parser could not read would drop out and change this string.
    EXPECT_EQ(texts.join(", "), row.shortcuts) << row.name;  // nothing lost to a misspelt key name
  }
  const auto key = [&](const char* id) { return list.FindById(id)->ShortCut(); };
  // Spot checks against Qt key codes, so a table text and a parser that agree on a wrong key would
  // still be caught.
  EXPECT_EQ(key("ccCreerScnByContenu"), QKeySequence(Qt::CTRL | Qt::Key_Semicolon));
  EXPECT_EQ(key("caFullscreen"), QKeySequence(Qt::ALT | Qt::Key_Return));
  EXPECT_EQ(list.FindById("caFullscreen")->SecondaryShortcuts(), QList{QKeySequence(Qt::CTRL | Qt::Key_F11)});
  EXPECT_EQ(key("naInterrompre"), QKeySequence(Qt::SHIFT | Qt::Key_Escape));
  EXPECT_EQ(key("naOterSelection"), QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(key("naAvanceMinute"), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
}

TEST_F(ActionTable, EntriesCarryTheirFields) {
  auto* fullscreen = Get<TCheckAction>("caFullscreen");
  // The action starts unchecked, so its visible text is the false caption.
  EXPECT_EQ(fullscreen->Category(), "mono");
  EXPECT_EQ(fullscreen->TrueCaption(), "Quit the fullscreen");
  EXPECT_EQ(fullscreen->FalseCaption(), "Fullscreen");
  EXPECT_EQ(fullscreen->text(), "Fullscreen");
  EXPECT_EQ(fullscreen->ScriptName(), "fullscreen");
  EXPECT_EQ(fullscreen->Switch(), "fs");
  EXPECT_FALSE(fullscreen->Checked());
  EXPECT_FALSE(fullscreen->ApplyWhenLoad());
  EXPECT_TRUE(fullscreen->IncludePrefs());
  EXPECT_EQ(MainActionRow(*fullscreen)->need, ActionNeed::Window);

  auto* perso2 = Get<TWidestringAction>("waIncrustPerso2");
  // The object name differs from the internal id used to look the action up.
  EXPECT_EQ(perso2->objectName(), "waperso2");
  EXPECT_EQ(perso2->Category(), "incrust");
  EXPECT_EQ(perso2->text(), "IncrustPerso2");
  // This script name keeps its capitals. Only the uniqueness check lower-cases names.
  EXPECT_EQ(perso2->ScriptName(), "IncrustPerso2");
  EXPECT_TRUE(perso2->Switch().isEmpty());
  EXPECT_EQ(perso2->Value(), "with datecode=%D, timecode=%T, etc...");
  // Applied at load and saved with the preferences.
  EXPECT_TRUE(perso2->ApplyWhenLoad() && perso2->IncludePrefs());

  auto* interval = Get<TIntegerAction>("ccCreerScnByIntervalle");
  EXPECT_EQ(interval->text(), "Create a scn file with fixed durations");
  EXPECT_EQ(interval->ShortCut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Semicolon));
  EXPECT_EQ(interval->ScriptName(), "createscnbyinterval");
  EXPECT_EQ(interval->Switch(), "ci");
  // Creating a scene file needs a command, so the row's need is Command rather than Window.
  EXPECT_EQ(MainActionRow(*interval)->need, ActionNeed::Command);

  auto* mirror = Get<TCheckAction>("caListeGauche");
  // Starts checked, so its text is the true caption that names the opposite layout.
  EXPECT_TRUE(mirror->Checked());
  EXPECT_EQ(mirror->text(), "Put the List at Right");
  EXPECT_EQ(mirror->Category(), "interface");
  EXPECT_TRUE(mirror->ApplyWhenLoad());

  auto* dv1 = Get<TNopeAction>("ccConvertirDV1");
  EXPECT_EQ(dv1->ShortCut(), QKeySequence(Qt::CTRL | Qt::Key_1));
  EXPECT_EQ(dv1->SecondaryShortcuts(), QList{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_1)});
  // A command without a value declares a procedure with no parameters, and its switch syntax is
  // "/" followed by its word "1".
  EXPECT_EQ(dv1->ScriptDeclaration(), "procedure converttype1;");
  EXPECT_EQ(dv1->SwitchSyntax(), "/1");

  auto* shown = Get<TCheckAction>("caEditerScenes");
  // This check action is not saved with the preferences.
  EXPECT_FALSE(shown->IncludePrefs());
  EXPECT_EQ(Get<TNopeAction>("naRiffHeader")->Switch(), "");
  EXPECT_EQ(Get<TDoubleAction>("ccDecalerHoraire")->Category(), "multi");
}

TEST_F(ActionTable, DefaultsIncludeTheUsersFolders) {
  // The save, playlist and spreadsheet folders take the documents folder; the open and favourite
  // folders take the videos folder.
  EXPECT_EQ(Get<TWidestringAction>("waDossierSave")->Value(), "/home/me/Documents/");
  EXPECT_EQ(Get<TWidestringAction>("waDossierPlayList")->Value(), "/home/me/Documents/");
  EXPECT_EQ(Get<TWidestringAction>("waDossierExcel")->Value(), "/home/me/Documents/");
  EXPECT_EQ(Get<TWidestringAction>("waDossierOuvrir")->Value(), "/home/me/Videos/");
  EXPECT_EQ(Get<TWidestringAction>("waDossierFavori")->Value(), "/home/me/Videos/");
  EXPECT_EQ(Get<TWidestringAction>("waFichierStillsnap")->Value(), "/opt/stillsnap/stillsnap");
  EXPECT_EQ(Get<TFontAction>("faIncrustFont")->Value(), defaults.overlayFont);
  EXPECT_EQ(Get<TWStringsAction>("saAvailable")->Value(), QStringList({"Codec", "Fps"}));
  EXPECT_EQ(Get<TWStringsAction>("saSelected")->Value(), QStringList({"ShortName", "Duration"}));
  // These values are not in ActionDefaults; they come from the table itself.
  EXPECT_EQ(Get<TIntegerAction>("iaVolume")->Value(), 5000);
  EXPECT_EQ(Get<TIntegerAction>("iaWindowSize")->Value(), 1);
  EXPECT_EQ(Get<TIntegerAction>("iaExcelFormat")->Value(), 43);
  EXPECT_EQ(Get<TIntegerAction>("iaIncrustX")->Value(), 920);
  EXPECT_TRUE(Get<TCheckAction>("caSameFolder")->Checked());
  // The two datecode patterns differ by their leading space and the trailing " tt".
  EXPECT_EQ(Get<TWidestringAction>("waFormatAfficherDatecode")->Value(), " ddddd tt");
  EXPECT_EQ(Get<TWidestringAction>("waFormatDatecode1")->Value(), "ddddd");
}

TEST_F(ActionTable, TheUsersDefaultsComeFromTheDesktopFoldersAndTheStillsnapKey) {
  // Path gives a directory under the fixture's scratch area, empty at this point, so nothing
  // stored can override the desktop folders.
  const QString root = Path("config");
  ActionDefaults none = ActionDefaults::ForUser(root);
  // ForUser appends "/" to the desktop folder so that its value ends with a separator, like the
  // fixture's folders.
  EXPECT_EQ(none.documents, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/");
  EXPECT_EQ(none.videos, QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + "/");
  // Without the stored key, the tool path stays empty.
  EXPECT_TRUE(none.stillsnap.isEmpty());
  EXPECT_EQ(none.selectedColumns, DefaultSelectedColumns());
  EXPECT_EQ(none.availableColumns, DefaultAvailableColumns());
  EXPECT_EQ(none.overlayFont.Name, "Arial");
  EXPECT_EQ(none.overlayFont.Size, 16);
  EXPECT_EQ(none.overlayFont.Color, 0xFFFFFF);
  {
    // The store is closed at the end of this block, before ForUser reads the same root.
    TRegPreferencesMan store(root, "Brisko\\Stillsnap", false);
    ASSERT_TRUE(store.WriteString("ExeName", "/opt/stillsnap/run"));
  }
  // Once the key is written, ForUser takes the path from it.
  EXPECT_EQ(ActionDefaults::ForUser(root).stillsnap, "/opt/stillsnap/run");
}

TEST_F(ActionTable, AnEmptyStoreLoadsTheDefaultsAndAppliesInListOrder) {
  QStringList applied;
  // Hooks only the integer actions. Each apply appends its script name, so the list below shows
  // which integers applied and in what order.
  for (TKtAction* a : list.Actions())
    if (auto* i = dynamic_cast<TIntegerAction*>(a))
      i->OnAfterApply = [&applied, i](const qint32&) { applied.append(i->ScriptName()); };
  // Moves the volume off its default so that the load must bring 5000 back.
  Get<TIntegerAction>("iaVolume")->SetValue(7);
  QDir().mkpath(Path("bin"));
  TBriskoPreferences prefs({Path("bin/tavrin"), Path("config")});
  // Both directories are new, so the store holds nothing.
  prefs.Load();
  // Drops the "Volume" entry added by SetValue(7) above, leaving only what the load applies.
  applied.clear();
  // Loading from an empty store still succeeds and gives every action its default.
  EXPECT_TRUE(list.LoadAllFromPrefs(prefs));
  EXPECT_EQ(Get<TIntegerAction>("iaVolume")->Value(), 5000);
  EXPECT_EQ(Get<TWidestringAction>("waDossierOuvrir")->Value(), "/home/me/Videos/");
  EXPECT_TRUE(Get<TCheckAction>("caListeGauche")->Checked());
  // Only the settings applied at load, the view before the window size.
  EXPECT_EQ(applied, QStringList({"Vue", "WindowSize", "Volume", "WhatIncrust", "WhenIncrust", "DureeIncrustation",
                                  "BorderSize", "IncrustY", "IncrustX", "FrequenceDV", "RatioDV", "Intervalle", "StandardDV",
                                  "FormatDuree", "ExcelFormat", "NumberDigits"}));
}

TEST_F(ActionTable, VolumeAndOverlayPositionKeepToTheirRanges) {
  auto* volume = Get<TIntegerAction>("iaVolume");
  // 20000 is above the top of the volume range and is cut to 10000.
  volume->SetValue(20000);
  EXPECT_EQ(volume->Value(), 10000);
  // The text path is clamped as well: "-5" becomes 0.
  volume->ApplyText("-5");
  EXPECT_EQ(volume->Value(), 0);
  volume->SetValue(9500);
  // Stepping up from 9500 stops at 10000 rather than going past it.
  Get<TNopeAction>("naIncVolume")->trigger();
  EXPECT_EQ(volume->Value(), 10000);
  volume->SetValue(500);
  // Stepping down from 500 stops at 0.
  Get<TNopeAction>("naDecVolume")->trigger();
  EXPECT_EQ(volume->Value(), 0);
  // The horizontal overlay position has 1000 as its top and the vertical one 0 as its bottom.
  Get<TIntegerAction>("iaIncrustX")->SetValue(1001);
  EXPECT_EQ(Get<TIntegerAction>("iaIncrustX")->Value(), 1000);
  Get<TIntegerAction>("iaIncrustY")->SetValue(-1);
  EXPECT_EQ(Get<TIntegerAction>("iaIncrustY")->Value(), 0);

  // A stored value out of range is brought into it at load.
  QDir().mkpath(Path("bin"));
  TBriskoPreferences prefs({Path("bin/tavrin"), Path("config")});
  prefs.Load();
  prefs.SetMode(PrefsMode::Ini);
  // Writing to the store bypasses SetValue's clamp, so only the load can bring the 20000 back into
  // range.
  ASSERT_TRUE(prefs.WriteInteger("Volume", 20000));
  EXPECT_TRUE(volume->LoadFromPrefs(prefs));
  EXPECT_EQ(volume->Value(), 10000);
}

// Whoever shows datecodes gets the pattern each time it is applied: the
// stored one at load, then each one set.
TEST_F(ActionTable, DisplaySettingsReachTheirUsersWhenApplied) {
  QStringList seen;
  // The callback receives the whole display-settings record each time it is applied; only its
  // datecode pattern is kept.
  OnDisplaySettingsApplied(list, [&](const TDisplaySettings& d) { seen.append(d.DatecodeFormat); });
  // Before any load the list's display settings equal a default-built record, so the table's "
  // ddddd tt" matches that record's default.
  EXPECT_EQ(DisplaySettingsOf(list), TDisplaySettings());
  EXPECT_EQ(DisplaySettingsOf(list).DatecodeFormat, " ddddd tt");

  QDir().mkpath(Path("bin"));
  TBriskoPreferences prefs({Path("bin/tavrin"), Path("config")});
  prefs.Load();
  prefs.SetMode(PrefsMode::Ini);
  ASSERT_TRUE(prefs.WriteString("FormatAfficherDatecode", "yyyy"));
  EXPECT_TRUE(list.LoadAllFromPrefs(prefs));
  // One entry only: the load applied the stored pattern once, and the other loaded settings did
  // not call back.
  EXPECT_EQ(seen, QStringList{"yyyy"});
  // Setting by text applies the value and calls back again.
  Get<TWidestringAction>("waFormatAfficherDatecode")->ApplyText("dd/mm/yyyy");
  EXPECT_EQ(seen, QStringList({"yyyy", "dd/mm/yyyy"}));
  // DisplaySettingsOf reads the current value from the list, not a copy made at load.
  EXPECT_EQ(DisplaySettingsOf(list).DatecodeFormat, "dd/mm/yyyy");
}

TEST_F(ActionTable, SortActionsAndSwitchWordsSetTheirSettings) {
  auto* sortIndex = Get<TWidestringAction>("waSortIndexId");
  const std::pair<const char*, const char*> sorts[] = {{"naOrdreAlpha", "alpha"},   {"naTriTaille", "size"},
                                                       {"naTrierModify", "modify"}, {"naTriDatecode", "datecode"},
                                                       {"naTriTimecode", "timecode"}, {"naTriDuree", "duration"}};
  // Each sort command writes its key into waSortIndexId. The loop also shows the key is
  // overwritten each time, ending at "duration".
  for (const auto& [id, key] : sorts) {
    Get<TNopeAction>(id)->trigger();
    EXPECT_EQ(sortIndex->Value(), key) << id;
  }
  {
    // One step of the user, one line: the key it sets is not recorded.
    test::RecordedLines rec;
    Get<TNopeAction>("naTriTaille")->trigger();
    // Only the command's own line is recorded. The key it writes into waSortIndexId adds none.
    EXPECT_EQ(rec.lines, QStringList{"    sortbysize;"});
  }

  SetCurrentFormatSettings(FormatSettings::Classic());  // "1.5" reads with a decimal point
  TKtSwitch processor;
  list.SetSwitch(&processor);
  // "+so" checks caSelectionnerOuverts, "/sa" sorts alphabetically, "/vu=2" sets Vue, and "/DI" in
  // capitals reaches caDeinterlace, the first of its pair, leaving caAfficherIncrustation
  // unchecked. "/td=1.5" sets ccDecalageHoraire, which is not ccDecalerHoraire.
  processor.ProcessCommandLine({"+so", "/sa", "/vu=2", "/DI", "/td=1.5"});
  EXPECT_TRUE(Get<TCheckAction>("caSelectionnerOuverts")->Checked());
  EXPECT_EQ(sortIndex->Value(), "alpha");
  EXPECT_EQ(Get<TIntegerAction>("iaVue")->Value(), 2);
  EXPECT_TRUE(Get<TCheckAction>("caDeinterlace")->Checked());
  EXPECT_FALSE(Get<TCheckAction>("caAfficherIncrustation")->Checked());
  EXPECT_EQ(Get<TDoubleAction>("ccDecalageHoraire")->Value(), 1.5);
}

TEST_F(ActionTable, ActionsThatNeedTheWindowOrACommandSaySoWhenApplied) {
  QStringList told;
  // The callback receives each applied action whose table row asks for the window or a command.
  // Here it tags each one with its need.
  ReportUnmetNeeds(list, [&](TKtAction& a, ActionNeed need) {
    told.append(a.ScriptName() + (need == ActionNeed::Window ? ":window" : ":command"));
  });
  list.FindById("caFullscreen")->trigger();
  list.FindById("ccConvertirDV1")->trigger();
  Get<TDoubleAction>("ccDecalerHoraire")->SetValue(2);
  Get<TIntegerAction>("iaVolume")->SetValue(10);
  list.FindById("naOrdreAlpha")->trigger();
  Get<TCheckAction>("caSameFolder")->SetChecked(false);
  // The volume, the sort and caSameFolder have no need and add nothing. The three reports come in
  // the order the actions were applied, including one from SetValue on a double.
  EXPECT_EQ(told, QStringList({"fullscreen:window", "converttype1:command", "settimedifference:command"}));
}

// What the commands and the preview take of the inlay: every setting the
// user holds, the subtitles' when and how long included; values outside a
// setting's range keep the default.
TEST_F(ActionTable, TheInlaySettingsCarryWhatTheUserChose) {
  // Each value differs from the table default, so a setting that was not passed on would show.
  Get<TIntegerAction>("iaWhenIncrust")->SetValue(2);
  Get<TIntegerAction>("iaDureeIncrustation")->SetValue(9);
  Get<TIntegerAction>("iaBorderSize")->SetValue(4);
  Get<TIntegerAction>("iaIncrustX")->SetValue(300);
  // CommandSettingsOf builds the record from the list's current values.
  const filters::TInlaySettings s = CommandSettingsOf(list).Inlay;
  EXPECT_EQ(s.WhenIncrust, 2);
  EXPECT_EQ(s.DureeIncrustation, 9);
  EXPECT_EQ(s.BorderSize, 4);
  EXPECT_EQ(s.IncrustX, 300);
  // The alignment is not an action, so it keeps the record's default.
  EXPECT_EQ(s.Alignment, filters::TInlaySettings{}.Alignment) << "the running program's, not a setting";
}

}  // namespace
}  // namespace tavrin
