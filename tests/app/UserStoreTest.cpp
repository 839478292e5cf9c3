/*
 * Exercises the user store, which imitates a registry under a root folder. Each key is a folder,
 * backslashes in a key path become nested folders, and a key's values sit in a JSON file with a
 * name, a type and data for each. Key and value names match without regard to case, and a value
 * reads only as the kind it was written as. Tests cover persistence across instances, rewriting,
 * unusual key names, recursive key deletion, read-only use, damaged value files and a root that
 * cannot be created.
 */
#include "AppTestSupport.h"
#include "support/TestSupport.h"
#include "app/TRegPreferencesMan.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace tavrin {
namespace {

class UserStore : public test::AppTest {
 protected:
  QString Root() const { return Path("config"); }
};

TEST_F(UserStore, ValuesSurviveARestartWithTheirKinds) {
  {
    // A missing key is created on demand, with its folders, by the first write.
    TRegPreferencesMan store(Root(), "Brisko\\Tavrin", false);
    EXPECT_TRUE(store.WriteString("DossierSave", "/home/me/Vidéos"));
    EXPECT_TRUE(store.WriteInteger("Volume", -5000));
    EXPECT_TRUE(store.WriteBool("KeepOpen", true));
    EXPECT_TRUE(store.WriteDouble("Decalage", -1.0 / 3));
    // NaN never compares equal, so it is later checked with isnan.
    EXPECT_TRUE(store.WriteDouble("Nan", std::nan("")));
    ASSERT_TRUE(store.OpenKey("IncrustFont", true));
    EXPECT_TRUE(store.WriteString("Name", "Arial"));
    EXPECT_TRUE(store.TakeError().isEmpty());
  }
  EXPECT_TRUE(QFileInfo(Root() + "/Brisko/Tavrin/IncrustFont").isDir());

  // Reopened with the key path and value names spelled in other cases, to show that lookups ignore
  // case.
  TRegPreferencesMan store(Root(), "brisko\\TAVRIN", false);
  EXPECT_EQ(store.ReadString("dossiersave"), "/home/me/Vidéos");
  EXPECT_EQ(store.ReadInteger("Volume"), -5000);
  EXPECT_EQ(store.ReadBool("KeepOpen"), true);
  EXPECT_EQ(store.ReadDouble("Decalage"), -1.0 / 3);  // all 8 bytes kept
  EXPECT_TRUE(std::isnan(store.ReadDouble("Nan").value_or(0)));
  // Value names keep their writing order and original spelling; the subkey is listed only among
  // KeyNames.
  EXPECT_EQ(store.ValueNames(), QStringList({"DossierSave", "Volume", "KeepOpen", "Decalage", "Nan"}));
  EXPECT_EQ(store.KeyNames(), QStringList{"IncrustFont"});
  // A value reads only as its own kind, as registry values do.
  EXPECT_EQ(store.ReadInteger("DossierSave"), std::nullopt);
  EXPECT_EQ(store.ReadString("Volume"), std::nullopt);
  EXPECT_EQ(store.ReadDouble("Volume"), std::nullopt);
  EXPECT_EQ(store.ReadBool("Volume"), true);  // a non-zero number
  ASSERT_TRUE(store.OpenKey("incrustfont", false));
  EXPECT_EQ(store.ReadString("name"), "Arial");
  ASSERT_TRUE(store.CloseKey());
  EXPECT_TRUE(store.CloseKey());  // never above the store's root
  // After the extra CloseKey the store is still at its root, where Volume lives.
  EXPECT_EQ(store.ReadInteger("Volume"), -5000);
}

// Writing 'A' after 'a' replaces the value in place and keeps the first spelling. Deleting also
// ignores case, so the second delete finds nothing and fails.
TEST_F(UserStore, RewritingANameKeepsItsPlaceAndItsFirstSpelling) {
  TRegPreferencesMan store(Root(), "Brisko\\Tavrin", false);
  store.WriteInteger("a", 1);
  store.WriteInteger("b", 2);
  store.WriteString("A", "x");
  EXPECT_EQ(store.ValueNames(), QStringList({"a", "b"}));
  EXPECT_EQ(store.ReadString("a"), "x");
  EXPECT_TRUE(store.DeleteValue("B"));
  EXPECT_FALSE(store.DeleteValue("b"));
  EXPECT_EQ(store.ValueNames(), QStringList{"a"});
}

TEST_F(UserStore, AnyKeyNameMakesAFolder) {
  TRegPreferencesMan store(Root(), "Brisko\\Tavrin", false);
  // The names include a leading dot, a slash, a percent sign and a tab, and each must still open
  // and read back as written.
  const QStringList names = {".hidden", "a/b", "100%", "tab\there", "Zeta", "alpha"};
  for (const QString& name : names) {
    ASSERT_TRUE(store.OpenKey(name, true)) << name.toStdString();
    EXPECT_TRUE(store.WriteString("v", name));
    store.CloseKey();
  }
  // Keys are listed in order without regard to case, which is why 'Zeta' comes after 'tab\there'.
  EXPECT_EQ(store.KeyNames(), QStringList({".hidden", "100%", "a/b", "alpha", "tab\there", "Zeta"}));
  for (const QString& name : names) {
    ASSERT_TRUE(store.OpenKey(name, false)) << name.toStdString();
    EXPECT_EQ(store.ReadString("v"), name);
    store.CloseKey();
  }
  EXPECT_EQ(store.ValueNames(), QStringList{});  // the values file is no value and no key
}

// The static helpers take the root plus a key path, and KeyExists ignores case as well. DeleteKey
// removes a key folder together with its subkeys, but leaves a sibling key and their shared
// parent.
TEST_F(UserStore, KeysExistAndGoWithAllTheirSubkeys) {
  EXPECT_FALSE(TRegPreferencesMan::KeyExists(Root(), "Brisko\\Tavrin"));
  {
    TRegPreferencesMan store(Root(), "Brisko\\Tavrin", false);
    // Creating opens both levels of the backslash path at once.
    store.OpenKey("Fonts\\Big", true);
    store.WriteInteger("Size", 20);
  }
  TRegPreferencesMan(Root(), "Brisko\\Stillsnap", false).WriteString("exename", "/usr/bin/stillsnap");
  EXPECT_TRUE(TRegPreferencesMan::KeyExists(Root(), "BRISKO\\tavrin\\fonts"));
  EXPECT_TRUE(TRegPreferencesMan::HasSubkeys(Root(), "Brisko"));
  EXPECT_TRUE(TRegPreferencesMan::DeleteKey(Root(), "Brisko\\Tavrin"));
  EXPECT_FALSE(TRegPreferencesMan::KeyExists(Root(), "Brisko\\Tavrin"));
  EXPECT_FALSE(QFileInfo::exists(Root() + "/Brisko/Tavrin"));
  EXPECT_TRUE(TRegPreferencesMan::KeyExists(Root(), "Brisko\\Stillsnap"));
  // Deleting a key that is already gone returns false.
  EXPECT_FALSE(TRegPreferencesMan::DeleteKey(Root(), "Brisko\\Tavrin"));
}

// A read-only store on a missing key writes nothing, and ValueNames gives nullopt rather than an
// empty list.
TEST_F(UserStore, ReadOnlyStoresCreateNothing) {
  TRegPreferencesMan store(Root(), "Brisko\\Tavrin", true);
  EXPECT_FALSE(store.WriteString("a", "b"));
  EXPECT_EQ(store.ReadString("a"), std::nullopt);
  EXPECT_EQ(store.ValueNames(), std::nullopt);
  // Not even the root folder appears.
  EXPECT_FALSE(QFileInfo::exists(Root()));
}

// Entries with data unfit for their type, with no name, or with an unknown type are dropped while
// the rest load. A file that is not JSON at all reads as an empty key that can still be written.
TEST_F(UserStore, ADamagedValuesFileLosesOnlyWhatCannotBeRead) {
  ASSERT_TRUE(QDir().mkpath(Root() + "/Brisko/Tavrin"));
  const QString values = Root() + "/Brisko/Tavrin/.values.json";
  test::WriteBytes(values,
                   R"({"values":[{"name":"a","type":"dword","data":7},{"name":"b","type":"dword","data":"x"},)"
                   R"({"type":"sz","data":"no name"},{"name":"c","type":"binary","data":"0011"},)"
                   R"({"name":"d","type":"what","data":1}]})");
  TRegPreferencesMan store(Root(), "Brisko\\Tavrin", false);
  EXPECT_EQ(store.ValueNames(), QStringList({"a", "c"}));
  EXPECT_EQ(store.ReadInteger("a"), 7);
  EXPECT_EQ(store.ReadDouble("c"), std::nullopt);  // not 8 bytes

  test::WriteBytes(values, "\xFF\xFE garbage");
  TRegPreferencesMan again(Root(), "Brisko\\Tavrin", false);
  EXPECT_EQ(again.ValueNames(), QStringList{});
  EXPECT_TRUE(again.WriteInteger("a", 1));
}

TEST_F(UserStore, AFolderThatCannotBeWrittenIsReported) {
  test::WriteBytes(Path("file"), "not a folder");
  // The root lies beneath a plain file, so no folder can be made there; the constructor records an
  // error for TakeError, and later reads and writes fail.
  TRegPreferencesMan store(Path("file/config"), "Brisko\\Tavrin", false);
  EXPECT_FALSE(store.TakeError().isEmpty());
  EXPECT_FALSE(store.WriteString("a", "b"));
  EXPECT_EQ(store.ReadString("a"), std::nullopt);
}

}  // namespace
}  // namespace tavrin
