/*
 * Checks the ini store, which keeps a preferences file as a list of lines: "[]" for the root
 * section, "[\Name]" for the sections below it, and name=value lines inside each. Keys are opened
 * relative to the current one and closed back to the root; reads return a value of their kind or
 * nothing. Stores built from a list of lines stay in memory; stores built from a path load the
 * file when constructed, write it on Flush, and report failures through TakeError. Texts that
 * would not read back the same are refused before any line changes.
 */
#include "AppTestSupport.h"
#include "support/TestSupport.h"
#include "app/TIniPreferencesMan.h"
#include "base/FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavrin {
namespace {

using test::AppTest;

// The root, then Fonts and Other, each section but the last closed by an empty line.
const QStringList kTwoSections = {"[]", "a=1", "", "[\\Fonts]", "Name=Arial", "", "[\\Other]", "x=1"};

TEST(IniStore, NewValuesGoAtTheEndOfTheirSectionBeforeTheNextSectionLine) {
  const struct {
    const char* name;
    const char* key;  // opened from the root; empty for the root itself
    const char* value;
    QStringList lines;
  } cases[] = {
      {"a section followed by another", "Fonts", "Size=9",
       {"[]", "a=1", "", "[\\Fonts]", "Name=Arial", "", "Size=9", "[\\Other]", "x=1"}},
      {"the root", "", "b=2", {"[]", "a=1", "", "b=2", "[\\Fonts]", "Name=Arial", "", "[\\Other]", "x=1"}},
      {"the last section", "other", "y=2",
       {"[]", "a=1", "", "[\\Fonts]", "Name=Arial", "", "[\\Other]", "x=1", "y=2"}},
      {"an existing name in another case", "FONTS", "NAME=Times",
       {"[]", "a=1", "", "[\\Fonts]", "NAME=Times", "", "[\\Other]", "x=1"}},
      {"a new section", "New", "z=3",
       {"[]", "a=1", "", "[\\Fonts]", "Name=Arial", "", "[\\Other]", "x=1", "", "[\\New]", "z=3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh store for each case, so every case starts from the same lines.
    TIniPreferencesMan store(kTwoSections);
    // An empty key writes into the root without opening anything.
    if (*c.key) {
      // True creates the section when it is missing: "New" gets an empty line and "[\New]"
      // appended at the end.
      ASSERT_TRUE(store.OpenKey(c.key, true));
    }
    const QString line = c.value;
    // Splits at the first "=": "Size=9" writes the name Size with the value 9.
    ASSERT_TRUE(store.WriteString(line.section('=', 0, 0), line.section('=', 1)));
    EXPECT_EQ(store.Lines(), c.lines);
  }
}

TEST(IniStore, ValuesReadAsTheirKindOrNotAtAll) {
  // Classic format settings make "2.5" readable as a number, while "2,5" is not.
  SetCurrentFormatSettings(FormatSettings::Classic());
  TIniPreferencesMan store(QStringList{"[]", "Bold=true", "Italic=True", "Size=abc", "Count=-12", "k=a=b",
                                       "Rate=2.5", "Bad=2,5", "no value line", "", "[\\Sub]", "x=1"});
  EXPECT_EQ(store.ReadBool("Bold"), std::nullopt);  // exactly "True" or "False"
  EXPECT_EQ(store.ReadBool("italic"), true);
  // A missing name gives no value; a present but unreadable one gives 0.
  EXPECT_EQ(store.ReadInteger("Size"), 0);  // present but unreadable
  EXPECT_EQ(store.ReadInteger("Count"), -12);
  // The value is everything after the first "=", and names match ignoring case.
  EXPECT_EQ(store.ReadString("K"), "a=b");
  EXPECT_EQ(store.ReadDouble("Rate"), 2.5);
  EXPECT_EQ(store.ReadDouble("Bad"), 0.0);
  EXPECT_EQ(store.ReadString("x"), std::nullopt);  // another section's
  EXPECT_EQ(store.ReadString("Missing"), std::nullopt);
  // Names keep the file's order and spelling; the line without "=" and the other section's values
  // are left out.
  EXPECT_EQ(store.ValueNames(), QStringList({"Bold", "Italic", "Size", "Count", "k", "Rate", "Bad"}));
  EXPECT_FALSE(store.OpenKey("Absent", false));
  ASSERT_TRUE(store.OpenKey("sub", false));
  EXPECT_EQ(store.ReadInteger("X"), 1);
  // Closing returns to the root, whose values read again.
  ASSERT_TRUE(store.CloseKey());
  EXPECT_EQ(store.ReadInteger("Count"), -12);
}

TEST(IniStore, SubkeysAreTheSectionsBelowTheCurrentKey) {
  TIniPreferencesMan store(QStringList{"[]", "", "[\\Fonts]", "", "[\\fonts\\Big]", "", "[\\Other]", "", "[\\]"});
  // From the root every section path is listed in full, nested ones included; "[]" and "[\]" are
  // not.
  EXPECT_EQ(store.KeyNames(), QStringList({"Fonts", "fonts\\Big", "Other"}));
  ASSERT_TRUE(store.OpenKey("Fonts", false));
  // Inside Fonts the nested section is named relative to it, and is found although its line spells
  // "fonts".
  EXPECT_EQ(store.KeyNames(), QStringList{"Big"});
}

TEST(IniStore, TextsThatWouldNotReadBackAreRefused) {
  TIniPreferencesMan store(QStringList{"[]"});
  // A name with "=", a value or name with a line break, or a key with a line break would not read
  // back as one line, so each write is refused and the lines stay as they were.
  EXPECT_FALSE(store.WriteString("a=b", "x"));
  EXPECT_FALSE(store.WriteString("a", "two\r\nlines"));
  EXPECT_FALSE(store.WriteString("a\n[x]", "y"));
  EXPECT_FALSE(store.OpenKey("a\nb", true));
  EXPECT_EQ(store.Lines(), QStringList{"[]"});
  // Deleting a value that is not there reports failure.
  EXPECT_FALSE(store.DeleteValue("a"));
}

class IniFile : public AppTest {};

TEST_F(IniFile, IsWrittenAsUtf16WithAByteOrderMarkAndCrLf) {
  const QString path = Path("Tavrin.ini");
  {
    TIniPreferencesMan store(path, false);
    ASSERT_TRUE(store.WriteString("ExeName", "/opt/tavrin/été"));
    // The store goes out of scope before the file is read, so what follows sees only what Flush
    // wrote.
    ASSERT_TRUE(store.Flush());
  }
  const QByteArray bytes = test::ReadBytes(path);
  // FF FE, then "[]" CR LF in UTF-16 LE: 5B 00 5D 00 0D 00 0A 00.
  ASSERT_GE(bytes.size(), 10);
  EXPECT_EQ(bytes.left(10), QByteArray("\xFF\xFE[\0]\0\r\0\n\0", 10));
  // The last line ends with CR LF as well.
  EXPECT_TRUE(bytes.endsWith(QByteArray("\r\0\n\0", 4)));
  // Nothing of the temporary file it was written under stays beside it.
  EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Tavrin.ini"});

  TIniPreferencesMan again(path, false);
  // The name is found ignoring case and keeps its written spelling "ExeName".
  EXPECT_EQ(again.ReadString("exename"), "/opt/tavrin/été");
  EXPECT_EQ(again.Lines(), QStringList({"[]", "ExeName=/opt/tavrin/été"}));
}

TEST_F(IniFile, AMissingFileStartsWithTheRootSectionAndFilesWithoutAMarkAreRead) {
  TIniPreferencesMan fresh(Path("none.ini"), false);
  EXPECT_EQ(fresh.Lines(), QStringList{"[]"});

  const QString utf8 = Path("utf8.ini");
  // A file without a mark that is valid UTF-8 reads as UTF-8: "é" is two bytes here.
  test::WriteBytes(utf8, "[]\nExeName=/m\xC3\xA9/t\n\n[\\Sub]\nx=1\n");
  TIniPreferencesMan fromUtf8(utf8, false);
  EXPECT_EQ(fromUtf8.ReadString("ExeName"), "/mé/t");

  const QString ansi = Path("ansi.ini");  // made on Windows: Windows-1252
  test::WriteBytes(ansi, "[]\r\nTitle=Vid\xE9o\r\n");
  TIniPreferencesMan fromAnsi(ansi, false);
  EXPECT_EQ(fromAnsi.ReadString("Title"), "Vidéo");

  // A file without a root section gets one at the end.
  const QString headless = Path("headless.ini");
  test::WriteBytes(headless, "[\\Sub]\r\nx=1\r\n");
  TIniPreferencesMan store(headless, false);
  // The root section is added after the file's lines, separated by an empty line.
  EXPECT_EQ(store.Lines(), QStringList({"[\\Sub]", "x=1", "", "[]"}));
}

TEST_F(IniFile, AFolderThatCannotBeWrittenIsReported) {
  test::WriteBytes(Path("file"), "not a folder");
  TIniPreferencesMan store(Path("file/Tavrin.ini"), false);
  // The write succeeds in memory; the failure comes only at Flush, since an ordinary file stands
  // where the folder should be.
  ASSERT_TRUE(store.WriteString("a", "1"));
  EXPECT_FALSE(store.Flush());
  // The error taken names the file's path.
  EXPECT_TRUE(store.TakeError().contains("file/Tavrin.ini"));
}

TEST_F(IniFile, AFileThatCannotBeReadIsNeverOverwritten) {
  const QString path = Path("Tavrin.ini");
  ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file should be
  TIniPreferencesMan store(path, false);
  // The failed read is reported at construction; later writes are refused, so Flush has nothing to
  // write, reports success and leaves the folder in place.
  EXPECT_FALSE(store.TakeError().isEmpty());
  EXPECT_FALSE(store.WriteString("a", "1"));
  EXPECT_TRUE(store.Flush());
  EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(IniFile, ReadOnlyStoresWriteNothing) {
  const QString path = Path("Tavrin.ini");
  test::WriteBytes(path, "[]\r\na=1\r\n");
  {
    TIniPreferencesMan store(path, true);
    EXPECT_EQ(store.ReadInteger("a"), 1);
    // A read-only store still reads, but refuses both writing a value and creating a key.
    EXPECT_FALSE(store.WriteInteger("a", 2));
    EXPECT_FALSE(store.OpenKey("New", true));
  }
  // The file keeps its exact bytes, CR LF included, after the store is gone.
  EXPECT_EQ(test::ReadBytes(path), "[]\r\na=1\r\n");
}

}  // namespace
}  // namespace tavrin
