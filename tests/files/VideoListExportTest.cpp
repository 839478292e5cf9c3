/*
 * Tests the video list's numbered columns, the text each column gives for a video record, and the
 * CSV export that writes them. It also tests the export driver that calls Start, one WriteVideo
 * per video, and Finish. Column keys map to numbers 1 to 17 and back, and an export mode keeps
 * only known keys in the given order. Real DV clips and hand-set records supply the values, and
 * one CSV file is read back through Python's csv module to check quoting against an independent
 * reader. Each fixture test fixes the classic format settings first, so dates, times and sizes
 * have a known form.
 */
#include "base/FormatSettings.h"
#include "files/AviFichier.h"
#include "files/CsvExportMode.h"
#include "files/VideoListColumns.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace tavrin {
namespace {

using namespace test;

// Column numbers start at 1, so the loop runs through kVideoListColumnCount inclusive.
QStringList AllKeys() {
  QStringList keys;
  for (int n = 1; n <= kVideoListColumnCount; ++n) keys += VideoListColumnKey(n);
  return keys;
}

// The rows of a CSV file as Python's csv module reads them.
std::vector<QStringList> ReadCsvWithPython(const QString& path) {
  // The script prints the parsed rows as one JSON array of string arrays; newline='' lets the
  // reader keep line breaks inside quoted cells.
  const ProcessResult r = RunProgram(
      "python3", {"-c",
                  "import csv, json, sys\n"
                  "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                  "    print(json.dumps(list(csv.reader(f))))\n",
                  path});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  std::vector<QStringList> rows;
  // If the program fails or prints no valid JSON, the array is empty and no rows come back, which
  // the caller's row-count check then catches.
  for (const QJsonValue& row : QJsonDocument::fromJson(r.out).array()) {
    QStringList cells;
    for (const QJsonValue& cell : row.toArray()) cells += cell.toString();
    rows.push_back(cells);
  }
  return rows;
}

class VideoListExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Expected strings below, such as 14/06/2025 and 5,000,000,000, assume these settings.
    SetCurrentFormatSettings(FormatSettings::Classic());
    ASSERT_TRUE(dir.isValid());
  }
  QString Path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
};

TEST_F(VideoListExport, ColumnsAreNumberedAndNamedByTheirKeys) {
  EXPECT_EQ(AllKeys(), QStringList({"ShortName", "FileName", "CreationDate", "ModifyDate", "FileSize", "CaptureDate",
                                    "CaptureTime", "Codec", "ImageFormat", "Duration", "Fps", "AudioFormat",
                                    "AudioBitRate", "TimeDifference", "HasScn", "HasSrt", "Timecode"}));
  EXPECT_EQ(VideoListColumnNumber("Timecode"), 17);
  EXPECT_EQ(VideoListColumnNumber("timecode"), std::nullopt);  // keys match exactly
  // Numbers outside 1 to 17 give an empty key.
  EXPECT_EQ(VideoListColumnKey(0), QString());
  EXPECT_EQ(VideoListColumnKey(18), QString());
  // The two default lists hold every key once.
  QStringList both = DefaultSelectedColumns() + DefaultAvailableColumns();
  both.sort();
  QStringList all = AllKeys();
  all.sort();
  EXPECT_EQ(both, all);
}

TEST_F(VideoListExport, SelectedKeysGiveColumnNumbersAndTheLastColumnLetter) {
  // "Bogus" is unknown and "fps" misses by case, so both are dropped while the remaining keys keep
  // their order.
  const TCSVExportMode mode(Path("x.csv"), {"Fps", "Bogus", "ShortName", "fps", "Timecode"});
  // Fps is 11, ShortName 1, Timecode 17.
  EXPECT_EQ(mode.Columns(), std::vector<int>({11, 1, 17}));
  EXPECT_EQ(mode.ColumnKeys(), QStringList({"Fps", "ShortName", "Timecode"}));
  EXPECT_EQ(mode.LastColumnLetter(), QChar(u'D'));  // B, C, D
  // The letter is A moved on by the number of kept columns: none gives A, three give D.
  EXPECT_EQ(TCSVExportMode(Path("x.csv"), {}).LastColumnLetter(), QChar(u'A'));
}

// Values of real clips (tests/support/make_clips.sh gives their dates).
TEST_F(VideoListExport, ValuesOfDvClips) {
  const TaviFichier pal(ClipPath("type2_pal.avi"));
  const TaviFichier ntsc(ClipPath("type1_ntsc.avi"));
  const TaviFichier nodate(ClipPath("nodate_pal.avi"));
  const TaviFichier mjpeg(ClipPath("mjpeg.avi"));
  const FormatSettings s = FormatSettings::Classic();
  const auto value = [&s](const TaviFichier& v, const char* key) {
    // The optional number is dereferenced, so every key used here must be a real one.
    return VideoListColumnValue(*VideoListColumnNumber(key), v, s);
  };
  EXPECT_EQ(value(pal, "ShortName"), "type2_pal.avi");
  EXPECT_EQ(value(pal, "FileName"), ClipPath("type2_pal.avi"));
  EXPECT_EQ(value(pal, "CaptureDate"), "14/06/2025");
  EXPECT_EQ(value(pal, "CaptureTime"), "10:20:30");
  EXPECT_EQ(value(pal, "Codec"), "dvsd (type 2)");
  EXPECT_EQ(value(pal, "ImageFormat"), "720 x 576 (Pal 4x3)");
  EXPECT_EQ(value(pal, "Fps"), "25");
  EXPECT_EQ(value(pal, "AudioFormat"), "48000Hz 16 bits  stereo");
  EXPECT_EQ(value(pal, "Timecode"), "01.02.03.04");
  EXPECT_EQ(value(pal, "TimeDifference"), "");
  EXPECT_EQ(value(pal, "HasScn"), "");
  EXPECT_EQ(value(ntsc, "CaptureDate"), "31/12/1999");
  EXPECT_EQ(value(ntsc, "CaptureTime"), "23:59:50");
  EXPECT_TRUE(value(ntsc, "Codec").endsWith(" (type 1)")) << value(ntsc, "Codec").toStdString();
  EXPECT_EQ(value(ntsc, "Fps"), "29.97002997003");  // 30000/1001 to 15 digits
  // No datecode: " - " in both date columns.
  EXPECT_EQ(value(nodate, "CaptureDate"), " - ");
  EXPECT_EQ(value(nodate, "CaptureTime"), " - ");
  EXPECT_EQ(value(mjpeg, "CaptureDate"), " - ");
  EXPECT_FALSE(value(mjpeg, "Codec").contains("type"));
  // File size and times as the directory entry gives them.
  const QFileInfo entry(ClipPath("type2_pal.avi"));
  // The size is printed with comma thousands separators; without them it equals the byte count of
  // the entry.
  EXPECT_EQ(value(pal, "FileSize").remove(u','), QString::number(entry.size()));
  EXPECT_EQ(value(pal, "ModifyDate"), entry.lastModified().toString("dd/MM/yyyy HH:mm:ss"));
}

// Fields set by hand on the record of a file that is not there.
TEST_F(VideoListExport, CodecShiftAndFlagRules) {
  struct Case {
    const char* name;
    const char* codec;
    bool isDv;
    int dvType;
    bool iavs;
    const char* expected;
  };
  // A three-letter codec or one holding a control character is emptied; a DV record gets a type
  // suffix, "atypical" for type 0, even when its codec is empty.
  const Case cases[] = {
      {"plain", "MJPG", false, 0, false, "MJPG"},
      {"short codec emptied", "dvs", false, 0, false, ""},
      {"control character emptied", "dv\x01s", false, 0, false, ""},
      {"type 1", "dvsd", true, 1, false, "dvsd (type 1)"},
      {"type 2 iavs", "dvsd", true, 2, true, "dvsd (type 2 iavs)"},
      {"type 2", "dvsd", true, 2, false, "dvsd (type 2)"},
      {"atypical", "dvsd", true, 0, false, "dvsd (atypical)"},
      {"empty codec of a DV file keeps its type", "", true, 1, false, " (type 1)"},
  };
  const FormatSettings s = FormatSettings::Classic();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The path does not exist, so each field checked comes only from what the test sets.
    TaviFichier v(Path("absent.avi"));
    v.Codec = QString::fromLatin1(c.codec);
    v.IsDv = c.isDv;
    v.DvType = c.dvType;
    v.IavsType2 = c.iavs;
    // Column 8 is Codec.
    EXPECT_EQ(VideoListColumnValue(8, v, s), QString::fromLatin1(c.expected));
  }

  TaviFichier v(Path("absent.avi"));
  v.DisplayShiftText = "1h 00mn";
  v.DisplayShift = 1.0 / 24;
  // Column 14 is TimeDifference: a positive shift gets a plus sign before its text, while a
  // negative text already carries its minus and is left as is.
  EXPECT_EQ(VideoListColumnValue(14, v, s), "+1h 00mn");
  v.DisplayShiftText = "-1h 00mn";
  v.DisplayShift = -1.0 / 24;
  EXPECT_EQ(VideoListColumnValue(14, v, s), "-1h 00mn");
  // Column 11 is Fps.
  EXPECT_EQ(VideoListColumnValue(11, v, s), "");  // no frame rate
  v.HasScn = v.HasSrt = true;
  // Columns 15 and 16 show the sidecar extension when its flag is set.
  EXPECT_EQ(VideoListColumnValue(15, v, s), "scn");
  EXPECT_EQ(VideoListColumnValue(16, v, s), "srt");
  EXPECT_EQ(VideoListColumnValue(0, v, s), "");
}

TEST_F(VideoListExport, DefaultCsvHeaderAndCrLfLines) {
  const TaviFichier pal(ClipPath("type2_pal.avi"));
  const TaviFichier* videos[] = {&pal};
  TCSVExportMode csv(Path("list.csv"), DefaultSelectedColumns());
  ASSERT_TRUE(RunExport(csv, videos)) << csv.ErrorText().toStdString();
  const QByteArray bytes = ReadBytes(Path("list.csv"));
  // The header is the default selected keys in order, and each line, the last one too, ends with
  // CR LF.
  EXPECT_TRUE(bytes.startsWith("ShortName,CaptureDate,CaptureTime,Duration,Timecode\r\n"));
  // No cell here holds a comma, quote or line break, so nothing is quoted.
  EXPECT_EQ(bytes, "ShortName,CaptureDate,CaptureTime,Duration,Timecode\r\ntype2_pal.avi,14/06/2025,10:20:30," +
                       pal.DurationText.toUtf8() + ",01.02.03.04\r\n");
}

TEST_F(VideoListExport, QuotesOnlyWhatWouldLeaveItsColumn) {
  // A field is wrapped in quotes only for a comma, a quote or a line break; inner quotes are
  // doubled, and an empty field stays empty rather than becoming a pair of quotes.
  EXPECT_EQ(CsvField("plain value"), "plain value");
  EXPECT_EQ(CsvField(" - "), " - ");
  EXPECT_EQ(CsvField("5,000,000,000"), "\"5,000,000,000\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
  EXPECT_EQ(CsvField(""), "");
}

// A 5 GB file (sparse, the clip's header and frames at its start) with a
// comma in its name: Python's csv module finds every value in its column.
TEST_F(VideoListExport, BigFileAndCommaNameReadBackByPython) {
  const QString big = Path("Holiday, part 1.avi");
  ASSERT_TRUE(QFile::copy(ClipPath("type2_pal.avi"), big));
  // Resizing past the copied clip keeps its header and frames at the start, so the record still
  // reads datecode and timecode while the size exceeds 32 bits.
  ASSERT_TRUE(QFile(big).resize(5000000000LL));
  const QString quote = Path("say \"cheese\".avi");
  ASSERT_TRUE(QFile::copy(ClipPath("nodate_pal.avi"), quote));
  const TaviFichier first(big);
  const TaviFichier second(quote);
  const TaviFichier* videos[] = {&first, &second};
  // FileSize and FileName sit between other columns, so a comma inside a cell that escaped quoting
  // would push the later values out of place.
  const QStringList keys = {"ShortName", "FileSize", "CaptureDate", "Codec", "FileName", "Timecode"};
  TCSVExportMode csv(Path("out.csv"), keys);
  ASSERT_TRUE(RunExport(csv, videos));

  const std::vector<QStringList> rows = ReadCsvWithPython(Path("out.csv"));
  // One header row plus one row per video.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], keys);
  EXPECT_EQ(rows[1], QStringList({"Holiday, part 1.avi", "5,000,000,000", "14/06/2025", "dvsd (type 2)", big,
                                  "01.02.03.04"}));
  EXPECT_EQ(rows[2][0], "say \"cheese\".avi");
  EXPECT_EQ(rows[2][2], " - ");
  // The name with quotes must not split its row into extra cells.
  EXPECT_EQ(rows[2].size(), keys.size());
}

// Records every call; fails the write of one video.
class ScriptedExport : public TExportMode {
 public:
  // The base mode gets a dummy path and one key, since this class writes nothing.
  ScriptedExport(bool startOk, int failAt) : TExportMode("unused", {"ShortName"}), startOk_(startOk), failAt_(failAt) {}
  bool Start() override {
    calls += "start";
    if (!startOk_) SetError("no start");
    return startOk_;
  }
  bool WriteVideo(const TaviFichier& video) override {
    calls += video.Name;
    // The call list already holds "start", so the first video is index 1; failAt 2 fails the
    // second video, and -1 never fails.
    if (int(calls.size()) - 1 != failAt_) return true;
    SetError("write failed");
    return false;
  }
  bool Finish() override {
    calls += "finish";
    // Sets an error yet reports success, so the tests can check that a reason set earlier survives
    // it.
    SetError("finish must not hide the first reason");
    return true;
  }
  QStringList calls;

 private:
  bool startOk_;
  int failAt_;
};

TEST_F(VideoListExport, RunStopsAtTheFirstFailureAndAlwaysFinishes) {
  const TaviFichier a(Path("a.avi")), b(Path("b.avi")), c(Path("c.avi"));
  const TaviFichier* videos[] = {&a, &b, &c};
  ScriptedExport all(true, -1);
  EXPECT_TRUE(RunExport(all, videos));
  EXPECT_EQ(all.calls, QStringList({"start", "a.avi", "b.avi", "c.avi", "finish"}));

  ScriptedExport second(true, 2);
  EXPECT_FALSE(RunExport(second, videos));
  // The write of b.avi fails, c.avi is never written, and Finish still runs.
  EXPECT_EQ(second.calls, QStringList({"start", "a.avi", "b.avi", "finish"}));
  EXPECT_EQ(second.ErrorText(), "write failed");

  ScriptedExport noStart(false, -1);
  EXPECT_FALSE(RunExport(noStart, videos));
  // A failed Start skips every write but still reaches Finish.
  EXPECT_EQ(noStart.calls, QStringList({"start", "finish"}));
  EXPECT_EQ(noStart.ErrorText(), "no start");
}

TEST_F(VideoListExport, AFileThatCannotBeWrittenFailsWithItsReason) {
  const TaviFichier pal(ClipPath("type2_pal.avi"));
  const TaviFichier* videos[] = {&pal};
  // The folder does not exist, so opening the output fails.
  TCSVExportMode csv(Path("no/such/folder/list.csv"), DefaultSelectedColumns());
  EXPECT_FALSE(RunExport(csv, videos));
  EXPECT_TRUE(csv.ErrorText().contains("list.csv")) << csv.ErrorText().toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("no/such/folder/list.csv")));
}

}  // namespace
}  // namespace tavrin
