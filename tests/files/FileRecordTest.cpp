/*
 * Checks how a file record splits a path into name, extension, folder and base name and builds its
 * lowered sort keys. It also checks how sort-order keywords map to orders and what a record reads
 * from a real directory entry, including a sparse file above 4 GiB and a missing file.
 */
#include "files/SRFichier.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

TEST(FileRecord, PathPartsAndKeys) {
  struct Case {
    const char* full;
    const char* name;
    const char* ext;
    const char* folder;
    const char* base;
  };
  // The extension keeps its dot and is lowered while Name keeps its case; a path with no dot gives
  // an empty extension and a base name equal to the name.
  const Case cases[] = {
      {"/Videos/Tape 1.AVI", "Tape 1.AVI", ".avi", "/Videos/", "Tape 1"},
      {"/Videos/noext", "noext", "", "/Videos/", "noext"},
      {"/Vid.eos/a.b.avi", "a.b.avi", ".avi", "/Vid.eos/", "a.b"},
      {"/12:30/x.avi", "x.avi", ".avi", "/12:30/", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full);
    const TAbstractListFichier r(c.full);
    EXPECT_EQ(r.Name, c.name);
    EXPECT_EQ(r.Ext, c.ext);
    EXPECT_EQ(r.Folder, c.folder);
    EXPECT_EQ(r.BaseName, c.base);
    // Each key ends with the lowered full path, so two records with equal names still get distinct
    // keys.
    EXPECT_EQ(r.AlphaKey, (QString(c.name) + c.full).toLower());
    EXPECT_EQ(r.GetSortKey(SortOrder::Extension), (QString(c.ext) + c.full).toLower());
    EXPECT_EQ(r.GetSortKey(SortOrder::Path), QString(c.full).toLower());
    EXPECT_EQ(r.GetSortKey(SortOrder::Datecode), "");  // not known at this level
  }
}

TEST(FileRecord, SortOrderKeyWords) {
  EXPECT_EQ(SortOrderFromKeyWord("datecode"), SortOrder::Datecode);
  EXPECT_EQ(SortOrderFromKeyWord("modify"), SortOrder::Modify);
  EXPECT_EQ(SortOrderFromKeyWord("duration"), SortOrder::Duration);
  EXPECT_EQ(SortOrderFromKeyWord("foo"), SortOrder::Alpha);
  EXPECT_EQ(SortOrderFromKeyWord("path"), SortOrder::Alpha);  // only by its own action
  EXPECT_STREQ(SortOrderFacts(SortOrder::Timecode).menuCaption, "Sort by timecode");
}

TEST(FileRecord, DirectoryEntryFacts) {
  QTemporaryDir dir;
  const QString path = dir.filePath("big.avi");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(5LL * 1024 * 1024 * 1024));  // sparse: 5 GiB cost no disk
  }
  ASSERT_TRUE(SetFileReadOnly(path, true));
  const TSRFichier r(path);
  EXPECT_TRUE(r.Found);
  // 5 GiB is 5368709120 bytes: the high word counts units of 4294967296 (one here) and the low
  // word holds the remaining 1073741824.
  EXPECT_EQ(r.SizeHigh, 1u);
  EXPECT_EQ(r.SizeLow, 1073741824u);
  EXPECT_EQ(r.Size(), 5368709120LL);
  EXPECT_TRUE(r.ReadOnly);
  EXPECT_TRUE(r.Attributes & kAttrArchive);
  // The size key is both words as 16 hex digits each, 1 then 40000000, followed by the lowered
  // path, so fixed-width text order follows size order.
  EXPECT_EQ(r.SizeKey, "00000000000000010000000040000000" + path.toLower());
  // The modify key is a fixed 14-character prefix followed by the path.
  EXPECT_EQ(r.ModifyKey.size(), 14 + path.size());
  EXPECT_GT(r.Modified, 40000);  // some day after 2009
  EXPECT_GT(r.Created, 40000);
  ASSERT_TRUE(SetFileReadOnly(path, false));
  EXPECT_FALSE(TSRFichier(path).ReadOnly);

  // A missing file still splits its path but reports no size.
  const TSRFichier missing(dir.filePath("missing.avi"));
  EXPECT_FALSE(missing.Found);
  EXPECT_EQ(missing.Size(), 0);
  EXPECT_EQ(missing.Name, "missing.avi");
}

}  // namespace
}  // namespace tavrin
