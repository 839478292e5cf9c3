/*
 * Exercises the preferences front end, which chooses between a portable ini file beside the
 * program and a per-user store under a separate root. The fixture points both places at scratch
 * folders. Load picks the mode from what exists: the ini when present, else the program's user
 * key, else none. Callbacks let the program read values, save them, learn of mode switches and
 * receive errors. SaveOnClose asks a chooser only while no mode is set and returns whether the
 * close may go on, and SetMode moves the whole content into the other store and removes the old
 * one. A parameterised suite checks that lists, fonts and rectangles round-trip the same way in
 * both stores.
 */
#include "AppTestSupport.h"
#include "support/TestSupport.h"
#include "app/TBriskoPreferences.h"
#include "app/TIniPreferencesMan.h"
#include "app/TRegPreferencesMan.h"
#include "base/FormatSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tavrin {
namespace {

// A program in its own folder and a per-user root of its own.
class Preferences : public test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Pins the classic format settings so values written as text do not depend on the current
    // locale.
    SetCurrentFormatSettings(FormatSettings::Classic());
  }
  // The program path sits in a bin folder that the fixture does not create, and the per-user root
  // is a separate config folder.
  TBriskoPreferences::Locations Where() const { return {Path("bin/tavrin"), Path("config")}; }
  QString Ini() const { return Path("bin/Tavrin.ini"); }
  // Backslashes in the key path become nested folders under the user root, so this is where the
  // program's key lives on disk.
  QString UserKeyFolder() const { return Path("config/Brisko/Tavrin"); }
  void MakeUserKey(const QString& name, qint32 value) {
    // Writes through a separate user-store manager with read-only off, the way another instance
    // would, so the key is created if missing.
    TRegPreferencesMan(Path("config"), "Brisko\\Tavrin", false).WriteInteger(name, value);
  }
  void MakeIni(const QByteArray& content) {
    // The ini belongs in the program folder, which must exist before its bytes can be written.
    QDir().mkpath(Path("bin"));
    test::WriteBytes(Ini(), content);
  }
  // Chooses `mode` and remembers the caption it was asked with.
  TBriskoPreferences::ModeChooser Choose(std::optional<PrefsMode> mode) {
    // Each call records its caption, so a test can count how often the user was asked; returning
    // nullopt stands for a dismissed question.
    return [this, mode](const QString& caption) {
      captions.append(caption);
      return mode;
    };
  }
  QStringList captions;
};

// With neither an ini nor a user key, Load still fires OnLoadPrefs once and reads fall back to the
// given defaults, while writes and key opens fail because no store exists to hold them.
TEST_F(Preferences, AFirstRunHasNoModeAndGivesDefaults) {
  TBriskoPreferences prefs(Where());
  int loaded = 0;
  prefs.OnLoadPrefs = [&] { ++loaded; };
  prefs.Load();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(prefs.Mode(), PrefsMode::None);
  EXPECT_EQ(prefs.ReadInteger("Volume", 5000), 5000);
  EXPECT_EQ(prefs.ReadStrings("Selected", {"a"}), QStringList{"a"});
  EXPECT_FALSE(prefs.WriteInteger("Volume", 1));
  EXPECT_FALSE(prefs.OpenKey("x", true));
}

// A chooser that returns no mode makes SaveOnClose refuse the close and create neither store; the
// mode stays unset.
TEST_F(Preferences, ClosingWithoutAChoiceRefusesTheCloseAndSavesNothing) {
  TBriskoPreferences prefs(Where());
  prefs.Load();
  EXPECT_FALSE(prefs.SaveOnClose(Choose(std::nullopt)));
  EXPECT_EQ(captions, QStringList{"Saving the preferences of Tavrin"});
  EXPECT_FALSE(QFileInfo::exists(Ini()));
  EXPECT_FALSE(QFileInfo::exists(Path("config/Brisko")));
  // Asked again at the next close request.
  EXPECT_TRUE(prefs.SaveOnClose(Choose(PrefsMode::None)));
  // The second close asked again, and choosing None let it proceed without writing an ini.
  EXPECT_EQ(captions.size(), 2);
  EXPECT_FALSE(QFileInfo::exists(Ini()));
}

// The user key made after Load must still be removed when the ini is chosen, and OnChangeMode
// reports the new mode exactly once.
TEST_F(Preferences, ChoosingPortableWritesTheIniFileAndRemovesTheUserStore) {
  QDir().mkpath(Path("bin"));
  TBriskoPreferences prefs(Where());
  prefs.Load();
  ASSERT_EQ(prefs.Mode(), PrefsMode::None);
  MakeUserKey("Old", 1);  // made meanwhile by another instance
  QList<PrefsMode> changes;
  prefs.OnChangeMode = [&](PrefsMode m) { changes.append(m); };
  prefs.OnSavePrefs = [&] { prefs.WriteInteger("Volume", 7000); };
  EXPECT_TRUE(prefs.SaveOnClose(Choose(PrefsMode::Ini)));
  EXPECT_EQ(changes, QList<PrefsMode>{PrefsMode::Ini});
  EXPECT_FALSE(QFileInfo::exists(Path("config/Brisko")));  // with no other program's key left

  TIniPreferencesMan ini(Ini(), true);
  const QStringList& lines = ini.Lines();
  // The front end writes a root section header and three header entries itself, so the value from
  // OnSavePrefs comes fifth.
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], "[]");
  EXPECT_EQ(lines[1], "Version=Tavrin 8.3.7 en by  Brisko");
  // The timestamp varies, so only its shape is checked.
  EXPECT_TRUE(QRegularExpression(R"(^Last saving=\d{4}/\d\d/\d\d \d\d:\d\d:\d\d$)").match(lines[2]).hasMatch())
      << lines[2].toStdString();
  EXPECT_EQ(lines[3], "ExeName=" + Path("bin/tavrin"));
  EXPECT_EQ(lines[4], "Volume=7000");

  // The save happens once.
  EXPECT_TRUE(prefs.SaveOnClose(Choose(PrefsMode::Registry)));
  // The captions list still holds one entry, so the second chooser was never called.
  EXPECT_EQ(captions.size(), 1);
}

// With both stores present at load, the ini decides the mode and the program's own user key is
// deleted. PreviousProgramFolder is the folder part of the ini's ExeName, ending with its
// separator.
TEST_F(Preferences, TheIniFileWinsOverTheUserStoreAtLoad) {
  MakeUserKey("Volume", 1);
  // A sibling key under the same maker folder, so deleting the program's key must leave that
  // folder in place.
  TRegPreferencesMan(Path("config"), "Brisko\\Stillsnap", false).WriteString("exename", "/usr/bin/stillsnap");
  MakeIni("[]\r\nVolume=2\r\nExeName=/media/usb/old/tavrin\r\n");
  TBriskoPreferences prefs(Where());
  prefs.Load();
  EXPECT_EQ(prefs.Mode(), PrefsMode::Ini);
  EXPECT_EQ(prefs.ReadInteger("Volume", 0), 2);
  EXPECT_EQ(prefs.PreviousProgramFolder(), "/media/usb/old/");
  EXPECT_FALSE(QFileInfo::exists(UserKeyFolder()));
  // Another program's key keeps the maker's key.
  EXPECT_TRUE(TRegPreferencesMan::KeyExists(Path("config"), "Brisko\\Stillsnap"));
}

// A user-store save survives into a new instance, including a font written as a subkey folder and
// the ExeName header. SetMode to Ini then moves everything and removes the whole maker folder, and
// switching back deletes the ini.
TEST_F(Preferences, TheUserStoreSurvivesARestartAndGoesWholeAtASwitch) {
  {
    TBriskoPreferences prefs(Where());
    prefs.Load();
    prefs.OnSavePrefs = [&] {
      prefs.WriteInteger("Volume", 3000);
      prefs.WriteFont("IncrustFont", KtFont{.Name = "Arial", .Size = 16, .Color = 0xFFFFFF});
    };
    ASSERT_TRUE(prefs.SaveOnClose(Choose(PrefsMode::Registry)));
  }
  ASSERT_TRUE(QFileInfo(UserKeyFolder() + "/IncrustFont").isDir());
  {
    TBriskoPreferences prefs(Where());
    prefs.Load();
    EXPECT_EQ(prefs.Mode(), PrefsMode::Registry);
    EXPECT_EQ(prefs.ReadInteger("Volume", 0), 3000);
    EXPECT_EQ(prefs.ReadFont("IncrustFont", KtFont()).Name, "Arial");
    EXPECT_EQ(prefs.ReadString("ExeName", ""), Path("bin/tavrin"));
    // Switching to Ini writes into the program folder, which this fixture does not create.
    QDir().mkpath(Path("bin"));
    prefs.SetMode(PrefsMode::Ini);
  }
  EXPECT_FALSE(QFileInfo::exists(Path("config/Brisko")));
  EXPECT_TRUE(QFileInfo::exists(Ini()));
  // And back: the ini file goes.
  TBriskoPreferences prefs(Where());
  prefs.Load();
  prefs.SetMode(PrefsMode::Registry);
  EXPECT_FALSE(QFileInfo::exists(Ini()));
  EXPECT_TRUE(QFileInfo::exists(UserKeyFolder()));
}

// In read-only mode Load still reads the ini, which wins, but writes fail and SaveOnClose allows
// the close without asking. The user key and the ini bytes stay exactly as they were.
TEST_F(Preferences, AReadOnlyFrontEndReadsAndChangesNothing) {
  MakeUserKey("Volume", 1);
  MakeIni("[]\r\nVolume=2\r\n");
  TBriskoPreferences prefs(Where());
  prefs.SetReadOnly(true);
  prefs.Load();
  EXPECT_EQ(prefs.ReadInteger("Volume", 0), 2);
  EXPECT_FALSE(prefs.WriteInteger("Volume", 3));
  EXPECT_TRUE(prefs.SaveOnClose(Choose(PrefsMode::Registry)));
  EXPECT_TRUE(captions.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(UserKeyFolder()));
  EXPECT_EQ(test::ReadBytes(Ini()), "[]\r\nVolume=2\r\n");
}

TEST_F(Preferences, AProgramFolderThatCannotBeWrittenIsReported) {
  // A plain file where the program folder should be makes the ini impossible to write; the close
  // is still allowed, and OnError gets one message naming the ini.
  test::WriteBytes(Path("bin"), "a file, not a folder");
  TBriskoPreferences prefs(Where());
  QStringList errors;
  prefs.OnError = [&](const QString& text) { errors.append(text); };
  prefs.Load();
  EXPECT_TRUE(prefs.SaveOnClose(Choose(PrefsMode::Ini)));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains("Tavrin.ini")) << errors[0].toStdString();
}

// A lower-case 'true' is not taken as a boolean, so the caller's default comes back, while 'True'
// reads as true. Inside the font's section, a Size that is present but unreadable gives 0 rather
// than the default.
TEST_F(Preferences, ALowerCaseTrueIsNoBoolean) {
  // The backslash-prefixed section holds the subkey that ReadFont reads for the font.
  MakeIni("[]\r\nBold=true\r\nItalic=True\r\n\r\n[\\IncrustFont]\r\nBold=true\r\nItalic=True\r\nSize=abc\r\n");
  TBriskoPreferences prefs(Where());
  prefs.Load();
  EXPECT_FALSE(prefs.ReadBool("Bold", false));
  EXPECT_TRUE(prefs.ReadBool("Bold", true));
  EXPECT_TRUE(prefs.ReadBool("Italic", false));
  KtFont def;
  def.Bold = true;
  def.Size = 11;
  const KtFont font = prefs.ReadFont("IncrustFont", def);
  EXPECT_TRUE(font.Bold);  // the default's
  EXPECT_TRUE(font.Italic);
  EXPECT_EQ(font.Size, 0);  // present: an unreadable integer is 0
}

// Compound values behave the same in both stores.
class CompoundValues : public Preferences, public ::testing::WithParamInterface<PrefsMode> {};

// Rewriting a five-item list with three leaves only String0 to String2 in its subkey. An empty
// list is stored as a present key, so it reads back empty instead of as the default.
TEST_P(CompoundValues, ListsFontsAndRectanglesRoundTrip) {
  QDir().mkpath(Path("bin"));
  TBriskoPreferences prefs(Where());
  prefs.Load();
  prefs.SetMode(GetParam());
  ASSERT_TRUE(prefs.WriteStrings("Selected", {"1", "2", "3", "4", "5"}));
  ASSERT_TRUE(prefs.WriteStrings("Selected", {"Name", "", "Size"}));
  ASSERT_TRUE(prefs.OpenKey("Selected", false));
  EXPECT_EQ(prefs.ValueNames(), QStringList({"String0", "String1", "String2"}));
  ASSERT_TRUE(prefs.CloseKey());
  EXPECT_EQ(prefs.ReadStrings("Selected", {}), QStringList({"Name", "", "Size"}));
  ASSERT_TRUE(prefs.WriteStrings("Empty", {}));
  EXPECT_EQ(prefs.ReadStrings("Empty", {"default"}), QStringList{});
  EXPECT_EQ(prefs.ReadStrings("Missing", {"default"}), QStringList{"default"});

  // Every field is set away from its default, so any field that fails to round-trip breaks the
  // equality.
  const KtFont font{.Name = "Liberation Sans", .Size = 16, .Color = 0xFFFFFF, .Bold = true, .StrikeOut = true,
                    .Charset = 0, .Pitch = 2, .PixelsPerInch = 120};
  ASSERT_TRUE(prefs.WriteFont("IncrustFont", font));
  EXPECT_EQ(prefs.ReadFont("IncrustFont", KtFont()), font);
  const KtRect rect{.Left = -10, .Top = 20, .Right = 1930, .Bottom = 1090};
  ASSERT_TRUE(prefs.WriteRect("FormSave", rect));
  EXPECT_EQ(prefs.ReadRect("FormSave", KtRect()), rect);
  EXPECT_EQ(prefs.ReadRect("Missing", rect), rect);
  // Sorted before comparing, so the check does not depend on the order each store lists its keys.
  QStringList keys = prefs.KeyNames().value_or(QStringList());
  keys.sort();
  EXPECT_EQ(keys, QStringList({"Empty", "FormSave", "IncrustFont", "Selected"}));
}

// The name generator gives each instance a readable suffix instead of its index.
INSTANTIATE_TEST_SUITE_P(Stores, CompoundValues, ::testing::Values(PrefsMode::Registry, PrefsMode::Ini),
                         [](const auto& info) { return info.param == PrefsMode::Ini ? "Ini" : "UserStore"; });

}  // namespace
}  // namespace tavrin
