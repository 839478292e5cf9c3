/*
 * Tests a file list box that takes its records from a shared cache. Adding a path that is already
 * listed returns the same record, removed records stay in the cache, and a list reopened from a
 * saved text reuses the cached records. The active item and the selection follow records rather
 * than positions through every sort and insert. Every change of the active item is reported to
 * activeChanges, and every update reports the selected and total counts. ClipListTest builds
 * TaviFichier records from real clips. It checks datecode order under several collations, the
 * display settings reaching records already built, and the saved play list text.
 */
#include "files/FileListTestSupport.h"
#include "files/PlayListText.h"
#include "base/DateFormat.h"
#include "base/DateTime.h"
#include "base/FormatSettings.h"
#include "base/TextFile.h"
#include "files/AviFichier.h"
#include "files/FileInfoModel.h"
#include "support/TestSupport.h"

#include <QLocale>

namespace tavrin::test {
namespace {

TEST_F(FileListTest, TheSameFileTwiceIsOneItemWithOneRecord) {
  const QString path = MakeFile("a.avi");
  // For a path already listed, AddFileByName returns the listed record and adds no item.
  // InsertRecord with true returns the index and selects the item.
  TSRFichier* first = list.AddFileByName(path);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(list.AddFileByName(path), first);
  EXPECT_EQ(list.InsertRecord(first, true), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(list.IsSelected(0));
  // Through an open job as well: the cached record is listed, not rebuilt.
  list.OpenFileNames({path, path});
  list.WaitOpened();
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Record(0), first);
  EXPECT_EQ(cache.Count(), 1);
  // A name that does not exist is not listed.
  EXPECT_EQ(list.AddFileByName(Path("none.avi")), nullptr);
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(FileListTest, RemovingSelectedItemsActivatesTheItemBeforeThem) {
  struct Case {
    const char* name;
    std::vector<int> selected;
    QStringList left;
    const char* active;  // nullptr: no active item
  };
  const Case cases[] = {
      {"positions 2 and 3 of five", {2, 3}, {"a.avi", "b.avi", "e.avi"}, "b.avi"},
      {"from position 0", {0, 1}, {"c.avi", "d.avi", "e.avi"}, "c.avi"},
      {"nothing selected", {}, {"a.avi", "b.avi", "c.avi", "d.avi", "e.avi"}, "a.avi"},
      {"everything", {0, 1, 2, 3, 4}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.Clear();
    // The names go in out of order but are listed alphabetically, so index 4 is e.avi.
    for (const char* name : {"e.avi", "c.avi", "a.avi", "d.avi", "b.avi"}) list.AddFileByName(MakeFile(name));
    list.SetActive(4);
    list.SelectAll(false);
    // SelectAll(false) keeps the active item selected, as SelectionHintCountsAndTheActiveItem
    // shows, so e.avi is cleared by hand and only the case's indexes stay selected.
    list.SetSelected(4, false);
    for (int i : c.selected) list.SetSelected(i, true);
    activeChanges.clear();
    // Removing {2, 3} leaves b.avi, the item before them, active. Removing {0, 1} has no item
    // before, so c.avi, now at 0, becomes active. With nothing selected, a.avi becomes active.
    // With everything selected, no item is active.
    list.RemoveSelected();
    EXPECT_EQ(ItemTexts(), c.left);
    ASSERT_FALSE(activeChanges.empty());
    if (c.active) {
      ASSERT_NE(list.ActiveRecord(), nullptr);
      EXPECT_EQ(list.ActiveRecord()->Name, c.active);
      EXPECT_EQ(activeChanges.back(), list.ActiveRecord());
      // The newly active item is also the only selected one.
      EXPECT_EQ(SelectedIndexes(), std::vector<int>{list.ItemIndex()});
    } else {
      EXPECT_EQ(list.ActiveRecord(), nullptr);
      EXPECT_EQ(activeChanges, std::vector<TSRFichier*>{nullptr});
      EXPECT_EQ(list.ItemIndex(), -1);
    }
    // Removed records stay in the cache.
    EXPECT_EQ(cache.Count(), 5);
  }
}

TEST_F(FileListTest, SelectionHintCountsAndTheActiveItem) {
  list.Clear();
  EXPECT_EQ(list.Hint(), "No file selected among 0");
  for (const char* name : {"a.avi", "b.avi", "c.avi"}) list.AddFileByName(MakeFile(name));
  EXPECT_EQ(list.Hint(), "No file selected among 3");
  list.SelectAll(true);
  EXPECT_EQ(list.Hint(), "3 files selected among 3");
  EXPECT_EQ(counts.back(), std::make_pair(3, 3));
  list.SetActive(1);
  EXPECT_EQ(activeChanges.back(), list.Record(1));
  list.SelectAll(false);
  EXPECT_EQ(list.Hint(), "One file selected among 3");
  EXPECT_EQ(SelectedIndexes(), std::vector<int>{1});
  // The counts are reported after every update, changed or not.
  const size_t reports = counts.size();
  list.SelectAll(false);
  EXPECT_EQ(counts.size(), reports + 1);

  // Indexes outside 0..Count()-1 other than -1 leave the active item where it was.
  for (int bad : {-2, 3, 100}) {
    list.SetActive(bad);
    EXPECT_EQ(list.ItemIndex(), 1);
  }
  activeChanges.clear();
  // -1 clears the active item and reports nullptr once. A second -1 finds nothing to clear and
  // reports nothing.
  list.SetActive(-1);
  EXPECT_EQ(list.ActiveRecord(), nullptr);
  EXPECT_EQ(activeChanges, std::vector<TSRFichier*>{nullptr});
  list.SetActive(-1);  // no active record: nothing more is raised
  EXPECT_EQ(activeChanges.size(), 1u);
}

TEST_F(FileListTest, SortOrdersKeepTheSelectionAndTheActiveRecord) {
  // The sizes 300, 100 and 200 give a size order that differs from the name order.
  list.AddFileByName(MakeFile("a.mpg", 300));
  list.AddFileByName(MakeFile("B.avi", 100));
  list.AddFileByName(MakeFile("c.avi", 200));
  EXPECT_EQ(ItemTexts(), QStringList({"a.mpg", "B.avi", "c.avi"}));  // letter case does not count
  list.SetActive(0);   // a.mpg
  list.SetSelected(2, true);  // c.avi
  TSRFichier* a = list.Record(0);
  TSRFichier* c = list.Record(2);

  list.SetSortIndex(SortOrder::Size);
  EXPECT_EQ(ItemTexts(), QStringList({"B.avi", "c.avi", "a.mpg"}));
  EXPECT_EQ(list.ActiveRecord(), a);
  // SelectedRecords lists the active a.mpg along with c.avi, in the list's new order.
  EXPECT_EQ(list.SelectedRecords(), (std::vector<TSRFichier*>{c, a}));
  // Key(i) is the record's sort key for the current order, which keeps the list and the keys in
  // step.
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Key(i), list.Record(i)->GetSortKey(SortOrder::Size));

  list.SetSortIndex(SortOrder::Extension);
  // The two .avi files come before .mpg and keep their name order between them.
  EXPECT_EQ(ItemTexts(), QStringList({"B.avi", "c.avi", "a.mpg"}));
  list.SetSortIndex(SortOrder::Alpha);
  EXPECT_EQ(ItemTexts(), QStringList({"a.mpg", "B.avi", "c.avi"}));
  EXPECT_EQ(list.ActiveRecord(), a);
  EXPECT_EQ(list.Hint(), "2 files selected among 3");
}

TEST_F(FileListTest, InsertingKeepsTheItemIndexOnItsItem) {
  list.AddFileByName(MakeFile("b.avi"));
  list.AddFileByName(MakeFile("d.avi"));
  list.SetActive(1);  // d.avi
  TSRFichier* d = list.Record(1);
  list.AddFileByName(MakeFile("a.avi"));
  list.AddFileByName(MakeFile("e.avi"));
  list.AddFileByName(MakeFile("c.avi"));
  EXPECT_EQ(ItemTexts(), QStringList({"a.avi", "b.avi", "c.avi", "d.avi", "e.avi"}));
  // Each insert lands in its sorted place, and ItemIndex moves with d.avi from 1 to 3.
  EXPECT_EQ(list.Record(list.ItemIndex()), d);
  // A listed record inserted again keeps its place and its selection.
  EXPECT_EQ(list.InsertRecord(d, false), 3);
  EXPECT_TRUE(list.IsSelected(3));
  EXPECT_EQ(list.ItemIndex(), 3);
  EXPECT_EQ(list.Count(), 5);
}

TEST_F(FileListTest, NamesThatDifferOnlyInLetterCaseAreTwoItems) {
  list.AddFileByName(MakeFile("clip.avi"));
  list.AddFileByName(MakeFile("Clip.avi"));
  list.AddFileByName(MakeFile("CLIP.avi"));
  // Letter case makes three different full names, so each is its own item keyed by its own record.
  ASSERT_EQ(list.Count(), 3);
  QStringList names = list.FullNames();
  names.removeDuplicates();
  EXPECT_EQ(names.size(), 3);
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Key(i), list.Record(i)->GetSortKey(SortOrder::Alpha));
}

class ClipListTest : public FileListTest {
 protected:
  // The classic settings fix the datecode texts, and the cache builds TaviFichier records, which
  // read a clip's DV packs.
  void SetUp() override {
    FileListTest::SetUp();
    SetCurrentFormatSettings(FormatSettings::Classic());
    cache.SetRecordClass(MakeRecordClass<TaviFichier>());
  }
  // Copies of the shared clips; datecodes from tests/support/make_clips.sh.
  void AddClips(const QStringList& names) {
    for (const QString& name : names) ASSERT_NE(list.AddFileByName(CopyClip(name, dir.path())), nullptr);
  }
};

TEST_F(ClipListTest, DatecodeOrderPutsFilesWithoutDatecodeLast) {
  AddClips({"mjpeg.avi", "type2_pal.avi", "nodate_pal.avi", "type2_ntsc.avi"});
  // type2_ntsc is dated 1999 and type2_pal 2025; nodate_pal is DV with no datecode and mjpeg is
  // not DV.
  list.SetSortIndex(SortOrder::Datecode);
  // 1999, then 2025, then DV without datecode, then not DV.
  EXPECT_EQ(ItemTexts(), QStringList({"type2_ntsc.avi", "type2_pal.avi", "nodate_pal.avi", "mjpeg.avi"}));
}

// The classes of the datecode order (dated, DV without datecode, not DV,
// unreadable) keep their order whatever the locale's collation makes of
// the characters that tell them apart. Names run against that order.
TEST_F(ClipListTest, DatecodeOrderIsTheSameUnderEveryCollation) {
  // An unreadable file named "a_junk" would sort first by name but belongs last in datecode order.
  // The renamed copies likewise run in the opposite order to their classes.
  const QString unreadable = Path("a_junk.avi");
  WriteBytes(unreadable, QByteArray(5000, 'j'));
  const QStringList clips = {"type2_pal.avi", "type2_ntsc.avi", "nodate_pal.avi", "mjpeg.avi"};
  const QStringList expected = {"z_1999.avi", "y_2025.avi", "x_nodate.avi", "b_mjpeg.avi", "a_junk.avi"};
  const QStringList names = {"y_2025.avi", "z_1999.avi", "x_nodate.avi", "b_mjpeg.avi"};
  QStringList paths = {unreadable};
  for (int i = 0; i < clips.size(); ++i) {
    const QString copy = CopyClip(clips[i], dir.path());
    ASSERT_TRUE(QFile::rename(copy, Path(names[i])));
    paths += Path(names[i]);
  }
  // The default locale is saved here and restored after the loop, so later tests collate as
  // before.
  const QLocale saved;
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::French, QLocale::France),
                                QLocale(QLocale::English, QLocale::UnitedStates),
                                QLocale(QLocale::Icelandic, QLocale::Iceland), QLocale(QLocale::Danish, QLocale::Denmark),
                                QLocale(QLocale::Swedish, QLocale::Sweden)}) {
    SCOPED_TRACE(locale.name().toStdString());
    QLocale::setDefault(locale);
    TAbstractFichierListBox sorted(cache);  // collates as the default locale does when made
    sorted.SetSortIndex(SortOrder::Datecode);
    for (const QString& path : paths) ASSERT_NE(sorted.AddFileByName(path), nullptr);
    QStringList texts;
    for (int i = 0; i < sorted.Count(); ++i) texts += sorted.ItemText(i);
    EXPECT_EQ(texts.join(' ').toStdString(), expected.join(' ').toStdString());
    sorted.SetSortIndex(SortOrder::Alpha);
    sorted.SetSortIndex(SortOrder::Datecode);  // sorting again gives the same
    texts.clear();
    for (int i = 0; i < sorted.Count(); ++i) texts += sorted.ItemText(i);
    EXPECT_EQ(texts.join(' ').toStdString(), expected.join(' ').toStdString());
  }
  QLocale::setDefault(saved);
}

// The records the list shows take the datecode pattern when it is handed
// to the cache: those built already and those built later. The sort keys
// do not depend on it.
TEST_F(ClipListTest, TheDatecodePatternReachesTheRecordsOfTheCache) {
  AddClips({"type2_pal.avi", "nodate_pal.avi"});
  list.SetSortIndex(SortOrder::Datecode);
  // Names count only for the first item; the cast is valid because the cache builds TaviFichier
  // records.
  const auto record = [&](int i) { return static_cast<const TaviFichier*>(list.Record(i)); };
  ASSERT_EQ(record(0)->Name, "type2_pal.avi");
  EXPECT_EQ(record(0)->DatecodeText, " 14/06/2025 10:20:30");
  const QStringList keys = {list.Key(0), list.Key(1)};

  // A new datecode pattern re-renders records that are already built. A record with no datecode
  // still shows "N/A".
  cache.SetDisplaySettings({.DatecodeFormat = "yyyy-mm-dd hh:nn:ss"});
  EXPECT_EQ(record(0)->DatecodeText, "2025-06-14 10:20:30");
  EXPECT_EQ(record(1)->DatecodeText, "N/A");
  EXPECT_EQ(ShowFileInfo(record(0), cache.DisplaySettings()).Datecode, "2025-06-14 10:20:30");
  // The 1999 clip sorts first, so the two earlier records move to positions 1 and 2 with their
  // keys unchanged.
  AddClips({"type1_ntsc.avi"});
  ASSERT_EQ(record(0)->Name, "type1_ntsc.avi");
  EXPECT_EQ(record(0)->DatecodeText, "1999-12-31 23:59:50");
  EXPECT_EQ(QStringList({list.Key(1), list.Key(2)}), keys);
}

TEST_F(ClipListTest, SavedListTextAndReopeningIt) {
  AddClips({"type2_pal.avi", "type1_ntsc.avi", "nodate_pal.avi"});
  list.SetSortIndex(SortOrder::Datecode);
  // Taken before saving, so the long date on the last line matches unless the day changes during
  // the save.
  const TDateTime before = Now();
  // Given a ".m3u" name, the text is written under the same name with ".txt".
  list.SaveListText(Path("my list.m3u"), "A program by Brisko", "Second line");
  const QByteArray bytes = ReadBytes(Path("my list.txt"));
  // The bytes FF FE open UTF-16 little-endian text, and each line ends in CR LF as 16-bit units.
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  EXPECT_TRUE(bytes.endsWith(QByteArray("\r\0\n\0", 4)));
  const QStringList lines = SplitLines(DecodeText(bytes));
  const QString dashes = "#-------------------------------------------------------------";
  // Each text sits in its own framed block, the paths follow in datecode order indented by five
  // spaces, and the closing line gives the count and the order.
  const QStringList expected = {dashes, "#", "#   A program by Brisko", "#", dashes, "#", "#   Second line", "#", dashes,
                                "", "     " + Path("type1_ntsc.avi"), "     " + Path("type2_pal.avi"),
                                "     " + Path("nodate_pal.avi"), "", dashes, "# 3 files sorted by datecode"};
  // One line more than expected: the last line records when the list was done.
  ASSERT_EQ(lines.size(), expected.size() + 1);
  EXPECT_EQ(lines.mid(0, expected.size()), expected);
  // "dddddd tt" in the classic settings: long date, then the long time.
  const QString done = lines.last();
  EXPECT_TRUE(done.startsWith("Done on " + FormatDateTime("dddddd", before).value())) << done.toStdString();

  // Read back, only the names count; the records are those of the cache.
  TAbstractFichierListBox reopened(cache);
  // Only the names are read back; the records come from the cache, so its count stays at 3. The
  // reopened list may be ordered differently, which is why both name lists are sorted before they
  // are compared.
  reopened.OpenPlayList(Path("my list.txt"));
  reopened.WaitOpened();
  QStringList names = reopened.FullNames();
  QStringList saved = list.FullNames();
  names.sort();
  saved.sort();
  EXPECT_EQ(names, saved);
  EXPECT_EQ(cache.Count(), 3);
}

TEST(PlayListText, CountTextsForOneAndNoFile) {
  // The count line is always second to last, just before the line that records when the list was
  // done.
  const QStringList one = PlayListLines({"/v/a.avi"}, SortOrder::Alpha, "T", "S", 45000);
  EXPECT_EQ(one[one.size() - 2], "# One file - sorted in alphabetical order");
  const QStringList none = PlayListLines({}, SortOrder::Size, "T", "S", 45000);
  EXPECT_EQ(none[none.size() - 2], "# No file - sorted by size of file");
  // With no file the text is 14 lines: the nine framed header lines, two blank lines around the
  // empty list, the dashes, the count line and the done line.
  EXPECT_EQ(none.size(), 14);
}

}  // namespace
}  // namespace tavrin::test
