#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tavrin {
namespace {

using namespace test;

// Runs with a home of their own (documents folder, settings, trash) inside
// the test's folder.
class ListExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(Path("home/Documents"));
    QDir().mkpath(Path("videos"));
    QDir().mkpath(Path("out"));
    pal = CopyClip("type2_pal.avi", Path("videos"));
    nodate = CopyClip("nodate_pal.avi", Path("videos"));
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  ProcessResult Run(const QStringList& args) const {
    return RunProgram(CliPath(), args,
                      {"HOME=" + Path("home"), "XDG_CONFIG_HOME=" + Path("home/.config"),
                       "XDG_DATA_HOME=" + Path("home/.local/share")});
  }
  // The proposed name of a run that began on `before`: the date of either
  // end of the run, should it cross midnight.
  static QString Proposed(const QString& folder, const char* prefix, const char* ext, QDate before) {
    const QDate after = QDate::currentDate();
    const auto name = [&](QDate d) {
      return folder + "/" + prefix + d.toString("yyyy-MM-dd") + ext;
    };
    return QFileInfo::exists(name(before)) ? name(before) : name(after);
  }
  // A run at a terminal (util-linux "script" gives it one) that types
  // `answer` and Enter.
  ProcessResult RunAtTerminal(const QStringList& args, const QString& answer) const {
    QString command = "'" + CliPath() + "'";
    for (const QString& a : args) command += " '" + a + "'";
    return RunProgram("sh", {"-c", "printf '%s\\n' \"$1\" | script -qec \"$2\" /dev/null", "sh", answer, command},
                      {"HOME=" + Path("home"), "XDG_CONFIG_HOME=" + Path("home/.config"),
                       "XDG_DATA_HOME=" + Path("home/.local/share")});
  }
  static QStringList Lines(const QByteArray& out) { return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts); }

  QTemporaryDir dir;
  QString pal, nodate;
};

TEST_F(ListExportCommand, CsvWithoutANameGoesToTheProposedNameInTheDocumentsFolder) {
  const QDate today = QDate::currentDate();
  const ProcessResult r = Run({"--export-csv", Path("videos")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString written = Proposed(Path("home/Documents"), "CSV-Export from Tavrin ", ".csv", today);
  EXPECT_EQ(Lines(r.out), QStringList{written});
  const QString err = QString::fromUtf8(r.err);
  const qsizetype working = err.indexOf("While exporting the list of videos\n");
  EXPECT_GE(working, 0) << r.err.toStdString();
  EXPECT_GT(err.indexOf("Ready\n"), working) << r.err.toStdString();

  const QStringList rows = QString::fromUtf8(ReadBytes(written)).split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], "ShortName,CaptureDate,CaptureTime,Duration,Timecode");
  EXPECT_TRUE(rows[1].startsWith("nodate_pal.avi, - , - ,")) << rows[1].toStdString();
  EXPECT_TRUE(rows[2].startsWith("type2_pal.avi,")) << rows[2].toStdString();
}

// The argument after the option is its file only with the right extension,
// in any case; anything else is a file or folder to list.
TEST_F(ListExportCommand, TheFileNameIsTakenOnlyByItsExtension) {
  const ProcessResult upper = Run({"--export-csv", Path("out/LIST.CSV"), pal});
  ASSERT_EQ(upper.exitCode, 0) << upper.err.toStdString();
  EXPECT_EQ(Lines(upper.out), QStringList{Path("out/LIST.CSV")});
  EXPECT_EQ(ReadBytes(Path("out/LIST.CSV")).count("\r\n"), 2);

  // A spreadsheet name is no CSV name: it is listed (and fails as no video),
  // and the CSV goes to the proposed name.
  const QDate today = QDate::currentDate();
  const ProcessResult other = Run({"--export-csv", Path("out/list.ods"), pal});
  EXPECT_EQ(other.exitCode, 1);
  EXPECT_TRUE(other.err.contains("list.ods")) << other.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("out/list.ods")));
  EXPECT_EQ(Lines(other.out), QStringList{Proposed(Path("home/Documents"), "CSV-Export from Tavrin ", ".csv", today)});

  const ProcessResult sheet = Run({"--columns", "ShortName,FileSize", "--export-xls", Path("out/list.ODS"), pal});
  ASSERT_EQ(sheet.exitCode, 0) << sheet.err.toStdString();
  EXPECT_EQ(Lines(sheet.out), QStringList{Path("out/list.ODS")});
  EXPECT_TRUE(ReadBytes(Path("out/list.ODS")).startsWith("PK"));
}

// Without a name the spreadsheet goes where DossierExcel says; .xls needs
// LibreOffice, and without it nothing is written.
TEST_F(ListExportCommand, SpreadsheetWithoutANameGoesToDossierExcel) {
  const QDate today = QDate::currentDate();
  const ProcessResult r = Run({"--set", "DossierExcel=" + Path("out") + "/", "--export-xls", pal, nodate});
  if (QStandardPaths::findExecutable("soffice").isEmpty()) {
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Cannot activate Excel on this system.\nThe command will abort.")) << r.err.toStdString();
    EXPECT_TRUE(QDir(Path("out")).isEmpty());
    return;
  }
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString written = Proposed(Path("out"), "Excel Export from Tavrin ", ".xls", today);
  EXPECT_EQ(Lines(r.out), QStringList{written});
  EXPECT_TRUE(ReadBytes(written).startsWith("\xD0\xCF\x11\xE0"));  // a compound (BIFF) document
  EXPECT_TRUE(QDir(Path("home/Documents")).isEmpty());
}

// Without --columns the run's Selected setting chooses the columns.
TEST_F(ListExportCommand, ColumnsFollowTheSelectedSetting) {
  const ProcessResult r = Run({"--set", "Selected=Timecode,Bogus,ShortName", "--export-csv", Path("out/t.csv"), pal});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(ReadBytes(Path("out/t.csv")), "Timecode,ShortName\r\n01.02.03.04,type2_pal.avi\r\n");
}

// Nobody to answer (no terminal): the question is answered Cancel.
TEST_F(ListExportCommand, AnExistingFileIsLeftAloneUnasked) {
  const QString existing = Path("out/list.csv");
  WriteBytes(existing, "old table");
  const ProcessResult r = Run({"--export-csv", existing, pal});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_TRUE(r.err.contains(existing.toUtf8())) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("--yes")) << r.err.toStdString();  // how it could have been answered
  EXPECT_EQ(ReadBytes(existing), "old table");
  EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files), QStringList{"list.csv"});
  EXPECT_FALSE(QFileInfo::exists(Path("home/.local/share/Trash/files/list.csv")));
}

// The answer options answer it too; --quiet keeps the status texts back.
TEST_F(ListExportCommand, TheReplaceQuestionAnsweredByOptions) {
  const QString existing = Path("out/list.csv");
  WriteBytes(existing, "old table");
  const ProcessResult no = Run({"--no", "--quiet", "--export-csv", existing, pal});
  ASSERT_EQ(no.exitCode, 0) << no.err.toStdString();
  EXPECT_EQ(Lines(no.out), QStringList{Path("out/list_001.csv")});
  EXPECT_FALSE(no.err.contains("While exporting")) << no.err.toStdString();
  const ProcessResult noToAll = Run({"--no-to-all", "--export-csv", existing, pal});
  ASSERT_EQ(noToAll.exitCode, 0) << noToAll.err.toStdString();
  EXPECT_EQ(Lines(noToAll.out), QStringList{Path("out/list_002.csv")});
  EXPECT_EQ(ReadBytes(existing), "old table");

  const ProcessResult yes = Run({"--yes", "--export-csv", existing, pal});
  ASSERT_EQ(yes.exitCode, 0) << yes.err.toStdString();
  EXPECT_EQ(Lines(yes.out), QStringList{existing});
  EXPECT_TRUE(ReadBytes(existing).startsWith("ShortName,"));
  EXPECT_EQ(ReadBytes(Path("home/.local/share/Trash/files/list.csv")), "old table");

  EXPECT_EQ(Run({"--yes", "--no", "--export-csv", existing, pal}).exitCode, 2);
}

// The question at a terminal: No writes beside the file, Yes sends it to the
// trash and takes its name, Cancel writes nothing.
TEST_F(ListExportCommand, TheReplaceQuestionAtATerminal) {
  if (QStandardPaths::findExecutable("script").isEmpty()) GTEST_SKIP() << "util-linux script is not installed";
  const QString existing = Path("out/list.csv");
  WriteBytes(existing, "old table");
  const QByteArray header = "ShortName,CaptureDate,CaptureTime,Duration,Timecode\r\n";

  const ProcessResult no = RunAtTerminal({"--export-csv", existing, pal}, "n");
  ASSERT_EQ(no.exitCode, 0) << no.out.toStdString();
  EXPECT_TRUE(no.out.contains("A file with the same name already exists. Do you want to replace it ?"))
      << no.out.toStdString();
  EXPECT_TRUE(no.out.contains(Path("out/list_001.csv").toUtf8() + "\r\n")) << no.out.toStdString();
  EXPECT_TRUE(ReadBytes(Path("out/list_001.csv")).startsWith(header));
  EXPECT_EQ(ReadBytes(existing), "old table");

  const ProcessResult cancel = RunAtTerminal({"--export-csv", existing, pal}, "c");
  EXPECT_EQ(cancel.exitCode, 1) << cancel.out.toStdString();
  EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files), QStringList({"list.csv", "list_001.csv"}));
  EXPECT_EQ(ReadBytes(existing), "old table");

  const ProcessResult yes = RunAtTerminal({"--export-csv", existing, pal}, "y");
  ASSERT_EQ(yes.exitCode, 0) << yes.out.toStdString();
  EXPECT_TRUE(ReadBytes(existing).startsWith(header));
  EXPECT_EQ(ReadBytes(Path("home/.local/share/Trash/files/list.csv")), "old table");
  EXPECT_TRUE(QFileInfo::exists(Path("home/.local/share/Trash/info/list.csv.trashinfo")));
  EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files), QStringList({"list.csv", "list_001.csv"}));
}

}  // namespace
}  // namespace tavrin
