/*
 * Tests the CLI's list commands (--list, --info, --export-csv and --save-list) by running the
 * built program on a fixture folder of copied clips and reading back its output and files. Each
 * test gets a fresh temporary folder from SetUp, so files written by one test never reach another.
 * Exit code 2 marks a bad option value and 1 a file that could not be listed or written.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print QString values in failure messages as quoted text; gtest finds PrintTo by
// argument-dependent lookup, so it sits outside the tavrin namespaces.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tavrin {
namespace {

using namespace test;

// A folder of clips: two in it, one in a subfolder, and files that are not
// listed (another extension, a text file).
class ListCommands : public ::testing::Test {
 protected:
  // Clips end up as videos/type2_pal.avi, videos/nodate_pal.avi and videos/sub/type1_ntsc.avi;
  // pal, nodate and ntsc keep those copied paths, which the tests compare against the printed
  // lines.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(Path("videos/sub"));
    pal = CopyClip("type2_pal.avi", Path("videos"));
    nodate = CopyClip("nodate_pal.avi", Path("videos"));
    ntsc = CopyClip("type1_ntsc.avi", Path("videos/sub"));
    // DV frames under an extension the lists do not take.
    QFile::copy(ClipPath("raw_pal.dv"), Path("videos/raw_pal.mpg"));
    WriteBytes(Path("videos/readme.md"), "not a video");
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  // SkipEmptyParts drops the empty piece after the final newline, so three printed paths give
  // three entries.
  static QStringList Lines(const QByteArray& out) {
    return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir dir;
  QString pal, nodate, ntsc;
};

TEST_F(ListCommands, ListsAFolderInTheOrderAsked) {
  const ProcessResult alpha = RunProgram(CliPath(), {"--list", Path("videos")});
  EXPECT_EQ(alpha.exitCode, 0) << alpha.err.toStdString();
  EXPECT_EQ(Lines(alpha.out), QStringList({nodate, ntsc, pal}));  // by name, whatever the folder

  // The trailing slash must not change which files are found.
  const ProcessResult dated = RunProgram(CliPath(), {"--list", "--sort", "datecode", Path("videos/") });
  EXPECT_EQ(dated.exitCode, 0) << dated.err.toStdString();
  EXPECT_EQ(Lines(dated.out), QStringList({ntsc, pal, nodate}));  // 1999, 2025, none

  // An unknown sort key is a usage error, exit 2, unlike a bad file, which gives 1.
  const ProcessResult bad = RunProgram(CliPath(), {"--list", "--sort", "colour", Path("videos")});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(bad.err.contains("colour"));
}

TEST_F(ListCommands, MissingOrUnlistableArgumentsFailButTheOthersAreListed) {
  // The missing file and the DV under .mpg are each reported by name, yet pal is still listed; one
  // failure makes the exit code 1.
  const ProcessResult r = RunProgram(CliPath(), {"--list", Path("nothing.avi"), pal, Path("videos/raw_pal.mpg")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Lines(r.out), QStringList{pal});
  EXPECT_TRUE(r.err.contains("nothing.avi"));
  EXPECT_TRUE(r.err.contains("raw_pal.mpg"));
}

TEST_F(ListCommands, InfoPrintsThePanelOfEveryFile) {
  const ProcessResult r = RunProgram(CliPath(), {"--info", pal, nodate});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString out = QString::fromUtf8(r.out);
  EXPECT_TRUE(out.contains("Name       : type2_pal.avi\n"));
  EXPECT_TRUE(out.contains("Timecode   : 01.02.03.04\n"));
  EXPECT_TRUE(out.contains("Codec      : dvsd (type 2)\n"));
  EXPECT_TRUE(out.contains("Image      : 720 x 576 (Pal 4x3)\n"));
  EXPECT_TRUE(out.contains("Name       : nodate_pal.avi\n"));
  EXPECT_TRUE(out.contains("Datecode   : N/A\n"));
  EXPECT_TRUE(out.contains("File     : " + pal + "\n"));
  // The panel uses plain newlines, while the CSV and saved-list files below use CRLF.
  EXPECT_FALSE(out.contains(u'\r'));
}

TEST_F(ListCommands, ExportsCsvWithTheChosenColumns) {
  const ProcessResult r = RunProgram(CliPath(), {Path("videos"), "--export-csv", Path("list.csv")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QByteArray csv = ReadBytes(Path("list.csv"));
  EXPECT_TRUE(csv.startsWith("ShortName,CaptureDate,CaptureTime,Duration,Timecode\r\nnodate_pal.avi, - , - ,"));
  // One header row plus the three clips, each ended by CRLF.
  EXPECT_EQ(csv.count("\r\n"), 4);

  const ProcessResult chosen = RunProgram(CliPath(), {"--export-csv", Path("chosen.csv"), "--columns",
                                                      "FileName,Timecode,HasScn", "--sort", "datecode", Path("videos")});
  EXPECT_EQ(chosen.exitCode, 0) << chosen.err.toStdString();
  // Python's csv module reads the file as a standard reader would, so quoting and CRLF endings are
  // checked by code outside this program.
  const ProcessResult rows = RunProgram(
      "python3", {"-c", "import csv, json, sys; print(json.dumps(list(csv.reader(open(sys.argv[1], newline='')))))",
                  Path("chosen.csv")});
  const QJsonArray table = QJsonDocument::fromJson(rows.out).array();
  ASSERT_EQ(table.size(), 4);
  EXPECT_EQ(table[0].toArray().toVariantList(), QVariantList({"FileName", "Timecode", "HasScn"}));
  // Sorted by datecode, the 1999 NTSC clip comes first and the undated clip last at row 3.
  EXPECT_EQ(table[1].toArray().toVariantList(), QVariantList({ntsc, "00.10.20.05", ""}));
  EXPECT_EQ(table[3].toArray().toVariantList(), QVariantList({nodate, "N/A", ""}));

  // An unknown column is refused before any file is created; a missing output folder is a write
  // failure instead, exit 1.
  const ProcessResult unknown = RunProgram(CliPath(), {"--export-csv", Path("x.csv"), "--columns", "Bogus", pal});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_FALSE(QFile::exists(Path("x.csv")));
  const ProcessResult unwritable = RunProgram(CliPath(), {"--export-csv", Path("no/folder/x.csv"), pal});
  EXPECT_EQ(unwritable.exitCode, 1);
}

TEST_F(ListCommands, SavedListOpensTheSameFilesAgain) {
  const ProcessResult saved = RunProgram(CliPath(), {"--save-list", Path("list.m3u"), "--sort", "datecode", Path("videos")});
  EXPECT_EQ(saved.exitCode, 0) << saved.err.toStdString();
  // The list asked for as .m3u is read back as list.txt.
  const QByteArray bytes = ReadBytes(Path("list.txt"));
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  // Skips the two-byte FF FE mark and reads the rest as little-endian UTF-16, one code unit per
  // two bytes.
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  EXPECT_TRUE(text.contains("\r\n# 3 files sorted by datecode\r\nDone on ")) << text.toStdString();
  EXPECT_TRUE(text.contains("     " + ntsc + "\r\n     " + pal + "\r\n     " + nodate + "\r\n"));

  const ProcessResult reopened = RunProgram(CliPath(), {"--list", Path("list.txt")});
  EXPECT_EQ(reopened.exitCode, 0) << reopened.err.toStdString();
  // Opening the saved list lists its three files in name order again, not in the datecode order
  // they were saved in.
  EXPECT_EQ(Lines(reopened.out), QStringList({nodate, ntsc, pal}));
}

}  // namespace
}  // namespace tavrin
