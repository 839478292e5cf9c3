/*
 * Tests how a chosen export path is settled before anything is written. A free name is kept
 * without a question. On an existing file, Yes moves it to the trash, No picks a numbered name,
 * and Cancel or a missing callback gives up; a folder of that name is never replaced. The fixture
 * points HOME and XDG_DATA_HOME into one temporary folder, so the home trash is "data/Trash" next
 * to "out". Asked stands in for the question and records every call. The file also checks proposed
 * names, accepted extensions, the folder taken from a chosen file, and the status texts around a
 * list export.
 */
#include "base/FormatSettings.h"
#include "files/AviFichier.h"
#include "files/CsvExportMode.h"
#include "files/ExportTarget.h"
#include "files/VideoListColumns.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

// Lets gtest print QString values as quoted text in failure messages instead of as raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tavrin {
namespace {

using namespace test;

// A temporary folder that is also the home and the data folder, so that the
// trash is on the same file system as the files the tests replace.
class ExportTargetTest : public ::testing::Test {
 protected:
  // The old values are saved before they are overwritten, so TearDown can put the environment back
  // even when a test fails part way through.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // qgetenv gives a null QByteArray for a variable that is not set, and TearDown relies on that
    // to tell "unset" apart from "set to empty".
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) saved.emplace_back(name, qgetenv(name));
    qputenv("HOME", dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", Path("data").toUtf8());
    QDir().mkpath(Path("out"));
  }
  // A null saved value means the variable did not exist before the test, so it is removed rather
  // than left set to an empty string.
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value);
    }
  }
  QString Path(const QString& name) const { return dir.filePath(name); }

  // A question that records what it was asked and gives one answer.
  struct Asked {
    ReplaceAnswer answer;
    std::vector<std::pair<QString, QString>> questions;
    // The lambda captures this, so the Asked must outlive the callback it hands out. Each call
    // appends the question text and the path it was asked about, then gives the same answer.
    ReplaceQuestion Callback() {
      return [this](const QString& question, const QString& path) {
        questions.emplace_back(question, path);
        return answer;
      };
    }
  };

  // Removed when the fixture is destroyed, which happens after TearDown has restored HOME and
  // XDG_DATA_HOME.
  QTemporaryDir dir;
  std::vector<std::pair<const char*, QByteArray>> saved;
};

// A fixed day keeps the names independent of the clock. The folder is joined with exactly one
// separator whether or not it ends in a slash, as the two path cases show.
TEST_F(ExportTargetTest, ProposedNamesCarryTodayAndTheirFolder) {
  const QDate day(2026, 3, 7);
  EXPECT_EQ(ProposedExportName(ListExportKind::Csv, day), "CSV-Export from Tavrin 2026-03-07.csv");
  EXPECT_EQ(ProposedExportName(ListExportKind::Spreadsheet, day), "Excel Export from Tavrin 2026-03-07.xls");
  EXPECT_EQ(ProposedExportPath(ListExportKind::Csv, day, "/home/u/Documents/"),
            "/home/u/Documents/CSV-Export from Tavrin 2026-03-07.csv");
  EXPECT_EQ(ProposedExportPath(ListExportKind::Spreadsheet, QDate(1999, 12, 31), "/data/sheets"),
            "/data/sheets/Excel Export from Tavrin 1999-12-31.xls");
}

TEST_F(ExportTargetTest, OutputNamesAreKnownByTheirExtensionInAnyCase) {
  struct Case {
    ListExportKind kind;
    const char* argument;
    bool accepted;
  };
  // Only the extension of the last path part counts, in any letter case. "dir.csv/clip.avi" is
  // refused because ".csv" belongs to a folder. Spreadsheets accept xls, xlsx and ods.
  const Case cases[] = {
      {ListExportKind::Csv, "list.csv", true},
      {ListExportKind::Csv, "/a/b/LIST.CSV", true},
      {ListExportKind::Csv, "list.xls", false},
      {ListExportKind::Csv, "videos", false},
      {ListExportKind::Csv, "dir.csv/clip.avi", false},
      {ListExportKind::Spreadsheet, "list.xls", true},
      {ListExportKind::Spreadsheet, "list.Xlsx", true},
      {ListExportKind::Spreadsheet, "list.ODS", true},
      {ListExportKind::Spreadsheet, "list.csv", false},
      {ListExportKind::Spreadsheet, "clip.avi", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(IsExportFileName(c.kind, QString::fromLatin1(c.argument)), c.accepted);
  }
}

TEST_F(ExportTargetTest, AFreeNameIsKeptWithoutAQuestion) {
  // The answer is Cancel, so the question would have turned the outcome into Cancelled; Write
  // shows it was never asked.
  Asked asked{ReplaceAnswer::Cancel};
  const ExportTarget target = SettleExportTarget(Path("out/list.csv"), asked.Callback());
  EXPECT_EQ(target.outcome, ExportTarget::Outcome::Write);
  EXPECT_EQ(target.path, Path("out/list.csv"));
  EXPECT_TRUE(asked.questions.empty());
}

TEST_F(ExportTargetTest, YesMovesTheExistingFileToTheTrash) {
  const QString chosen = Path("out/list.csv");
  WriteBytes(chosen, "the old table\r\n");
  Asked asked{ReplaceAnswer::Yes};
  const ExportTarget target = SettleExportTarget(chosen, asked.Callback());

  // The error text is streamed out so that a failed trash step explains itself.
  ASSERT_EQ(target.outcome, ExportTarget::Outcome::Write) << target.error.toStdString();
  EXPECT_EQ(target.path, chosen);
  ASSERT_EQ(asked.questions.size(), 1u);
  EXPECT_EQ(asked.questions[0].first,
            "A file with the same name already exists. Do you want to replace it ?\r\n"
            "If not, a number will be added to the name of the new file");
  EXPECT_EQ(asked.questions[0].second, chosen);

  // The old file leaves its place and arrives under data/Trash/files with its own name. A
  // .trashinfo entry in the freedesktop trash layout records where it came from.
  EXPECT_FALSE(QFileInfo::exists(chosen));
  const QString trashed = Path("data/Trash/files/list.csv");
  EXPECT_EQ(QFileInfo(target.trashed).absoluteFilePath(), trashed);
  EXPECT_EQ(ReadBytes(trashed), "the old table\r\n");
  const QByteArray info = ReadBytes(Path("data/Trash/info/list.csv.trashinfo"));
  EXPECT_TRUE(info.startsWith("[Trash Info]\n")) << info.toStdString();
  EXPECT_TRUE(info.contains("Path=")) << info.toStdString();
  EXPECT_TRUE(info.contains("list.csv")) << info.toStdString();
}

// When the trash cannot take the file (its folder cannot be made), the file
// stays as it was and nothing is to be written over it.
TEST_F(ExportTargetTest, AFileTheTrashRefusesIsNeverOverwritten) {
  // A plain file named "data" stops the trash folder from being made. The outcome is Failed with
  // no path, and the error names both the file and the trash.
  WriteBytes(Path("data"), "a file where the data folder should be");
  const QString chosen = Path("out/list.csv");
  WriteBytes(chosen, "keep me");
  Asked asked{ReplaceAnswer::Yes};
  const ExportTarget target = SettleExportTarget(chosen, asked.Callback());
  EXPECT_EQ(target.outcome, ExportTarget::Outcome::Failed);
  EXPECT_TRUE(target.path.isEmpty());
  EXPECT_TRUE(target.error.contains(chosen)) << target.error.toStdString();
  EXPECT_TRUE(target.error.contains("trash")) << target.error.toStdString();
  EXPECT_EQ(ReadBytes(chosen), "keep me");
}

// A home trash whose "files" is not a folder: the file stays where it was,
// nothing is written over it, and nothing lands in "files" of the current
// folder (where Qt puts a file when it has no trash to put it in).
TEST_F(ExportTargetTest, ATrashThatCannotTakeTheFileLeavesItInPlace) {
  // "files" inside the trash is a plain file, so moving into it must fail.
  QDir().mkpath(Path("data/Trash"));
  WriteBytes(Path("data/Trash/files"), "not a folder");
  QDir().mkpath(Path("work"));
  const QString previous = QDir::currentPath();
  // The current folder is moved to "work" so that a fallback into a relative "files" folder would
  // show up there. It is set back right after the call, before any assertion can end the test.
  ASSERT_TRUE(QDir::setCurrent(Path("work")));
  const QString chosen = Path("out/list.csv");
  WriteBytes(chosen, "keep me");
  Asked asked{ReplaceAnswer::Yes};
  const ExportTarget target = SettleExportTarget(chosen, asked.Callback());
  QDir::setCurrent(previous);
  EXPECT_EQ(target.outcome, ExportTarget::Outcome::Failed);
  EXPECT_TRUE(target.trashed.isEmpty());
  EXPECT_TRUE(target.error.contains(chosen)) << target.error.toStdString();
  EXPECT_EQ(ReadBytes(chosen), "keep me");
  EXPECT_FALSE(QFileInfo::exists(Path("work/files/list.csv")));
  EXPECT_FALSE(QFileInfo::exists(Path("work/info/list.csv.trashinfo")));
}

TEST_F(ExportTargetTest, NoTakesTheFirstFreeNumberedName) {
  const QString chosen = Path("out/list.csv");
  WriteBytes(chosen, "old");
  Asked asked{ReplaceAnswer::No};
  // No gives the name plus "_" and a three-digit number before the extension, counting from 001.
  // Each call checks again, so once _001 is written the next answer is _002, and the original file
  // is never touched.
  const ExportTarget first = SettleExportTarget(chosen, asked.Callback());
  ASSERT_EQ(first.outcome, ExportTarget::Outcome::Write);
  EXPECT_EQ(first.path, Path("out/list_001.csv"));
  WriteBytes(first.path, "first");
  EXPECT_EQ(SettleExportTarget(chosen, asked.Callback()).path, Path("out/list_002.csv"));
  EXPECT_EQ(ReadBytes(chosen), "old");

  // A gap is filled; a link that points nowhere takes its name too.
  WriteBytes(Path("out/list_003.csv"), "third");
  // After this, 001 and 003 are files and 002 is a link to nothing, so the first free number is
  // 004.
  ASSERT_TRUE(QFile::link(Path("out/nowhere"), Path("out/list_002.csv")));
  EXPECT_EQ(SettleExportTarget(chosen, asked.Callback()).path, Path("out/list_004.csv"));
  // Without an extension the number ends the name.
  WriteBytes(Path("out/table"), "x");
  EXPECT_EQ(SettleExportTarget(Path("out/table"), asked.Callback()).path, Path("out/table_001"));
}

TEST_F(ExportTargetTest, CancelOrNoAnswerWritesNothing) {
  const QString chosen = Path("out/list.csv");
  WriteBytes(chosen, "old");
  Asked asked{ReplaceAnswer::Cancel};
  const ExportTarget cancelled = SettleExportTarget(chosen, asked.Callback());
  EXPECT_EQ(cancelled.outcome, ExportTarget::Outcome::Cancelled);
  EXPECT_TRUE(cancelled.path.isEmpty());
  EXPECT_EQ(asked.questions.size(), 1u);
  // A default-constructed ReplaceQuestion holds no callable; it is treated as Cancel instead of
  // being called.
  const ExportTarget unasked = SettleExportTarget(chosen, ReplaceQuestion());
  EXPECT_EQ(unasked.outcome, ExportTarget::Outcome::Cancelled);
  EXPECT_EQ(ReadBytes(chosen), "old");
  // Neither call wrote or trashed anything: "out" still holds only the original file, and no trash
  // folder was made.
  EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files), QStringList{"list.csv"});
  EXPECT_FALSE(QFileInfo::exists(Path("data/Trash")));
}

TEST_F(ExportTargetTest, AFolderOfThatNameIsNeverReplaced) {
  QDir().mkpath(Path("out/list.csv/inside"));
  Asked asked{ReplaceAnswer::Yes};
  // A folder is refused before any question is asked, even with Yes ready, and its contents stay
  // in place.
  const ExportTarget target = SettleExportTarget(Path("out/list.csv"), asked.Callback());
  EXPECT_EQ(target.outcome, ExportTarget::Outcome::Failed);
  EXPECT_TRUE(QFileInfo(Path("out/list.csv/inside")).isDir());
  EXPECT_TRUE(asked.questions.empty());
}

TEST_F(ExportTargetTest, TheSpreadsheetFolderFollowsTheChosenFile) {
  // The folder of the chosen file always ends in "/". A bare name resolves against the current
  // folder, and a file at the root gives "/".
  EXPECT_EQ(ExportFolderOf(Path("out/list.xls")), Path("out") + "/");
  EXPECT_EQ(ExportFolderOf("/srv/sheets/Excel Export.xls"), "/srv/sheets/");
  EXPECT_EQ(ExportFolderOf("/list.ods"), "/");
  EXPECT_EQ(ExportFolderOf("list.xls"), QDir::currentPath() + "/");
}

// The status texts frame the export whether it succeeds or not; the header
// line is the default columns'.
TEST_F(ExportTargetTest, ExportRunsBetweenItsStatusTexts) {
  SetCurrentFormatSettings(FormatSettings::Classic());
  const TaviFichier pal(ClipPath("type2_pal.avi"));
  const TaviFichier* videos[] = {&pal};
  QStringList statuses;
  const auto status = [&statuses](const QString& text) { statuses += text; };

  // A CSV export with the default columns writes their header line first, with CRLF line ends.
  TCSVExportMode csv(Path("out/list.csv"), DefaultSelectedColumns());
  ASSERT_TRUE(RunListExport(csv, videos, status)) << csv.ErrorText().toStdString();
  EXPECT_EQ(statuses, QStringList({"While exporting the list of videos", "Ready"}));
  EXPECT_TRUE(ReadBytes(Path("out/list.csv")).startsWith("ShortName,CaptureDate,CaptureTime,Duration,Timecode\r\n"));

  statuses.clear();
  // The folder "missing" does not exist, so the write fails. Both status texts are still reported,
  // and ErrorText says why.
  TCSVExportMode unwritable(Path("missing/list.csv"), DefaultSelectedColumns());
  EXPECT_FALSE(RunListExport(unwritable, videos, status));
  EXPECT_EQ(statuses, QStringList({"While exporting the list of videos", "Ready"}));
  EXPECT_FALSE(unwritable.ErrorText().isEmpty());
}

}  // namespace
}  // namespace tavrin
