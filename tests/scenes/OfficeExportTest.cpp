// The office exports laid out on the sheet model, the ODF package and text
// rules, and their failures. The documents themselves are read back by
// LibreOffice in OfficeDocumentsTest.
#include "OfficeTestSupport.h"
#include "SceneTestSupport.h"
#include "base/IoError.h"
#include "files/AviFichier.h"
#include "files/ExcelExportMode.h"
#include "office/OdfXml.h"
#include "office/OdsFile.h"
#include "office/OfficeConverter.h"
#include "scenes/OfficeSceneExport.h"
#include "scenes/SceneSheetExport.h"
#include "files/VideoListColumns.h"
#include "scenes/WriteScene.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace tavrin {
namespace {

using test::ReadBytes;

// Three scene rows with recognisable texts.
std::vector<QStringList> ThreeRows() {
  std::vector<QStringList> rows;
  // Row n starts at 0:00:0n:00 and has eight cells, one for each table column B to I.
  for (int n = 1; n <= 3; ++n)
    rows.push_back({QString::number(n), "0:00:0" + QString::number(n) + ":00", "end", "dur", " 12/08/2006 14:03:21",
                    "01.02.03.04", "Title " + QString::number(n), "Sub"});
  return rows;
}

// The text of a cell, or "(none)" for a cell never set.
QString TextAt(const Spreadsheet& sheet, int row, int column) {
  // Cells are keyed by zero-based (row, column); a missing key, not an empty text, marks an unset
  // cell.
  const auto it = sheet.Cells().find({row, column});
  return it == sheet.Cells().end() ? QStringLiteral("(none)") : it->second.Text;
}
// at() throws std::out_of_range on an unset cell, so this is used only where the layout is
// expected to set the cell.
CellFormat FormatAt(const Spreadsheet& sheet, int row, int column) { return sheet.Cells().at({row, column}).Format; }

// Page number and page count fields become <page> and <pages>, so a whole header or footer region
// compares as one string.
QString RegionText(const PageRegion& region) {
  QString text;
  for (const PageRun& run : region.Runs)
    text += run.What == PageRun::Kind::Text ? run.Text
            : run.What == PageRun::Kind::PageNumber ? QStringLiteral("<page>")
                                                    : QStringLiteral("<pages>");
  return text;
}

TEST(OdfText, SpacesTabsAndLineBreaksAreSpelledOutAndForbiddenCharactersDropped) {
  struct Case {
    const char* name;
    QString text;
    const char* xml;
  };
  // ODF readers fold white space, so only a single space between other characters stays literal. A
  // leading space becomes <text:s/>, and a run of three keeps one space and counts the other two.
  // Trailing spaces are all counted, and a space after a tab counts as leading. CRLF makes one
  // break, not two.
  const Case cases[] = {
      {"a single inner space is kept", "a b", "a b"},
      {"a leading space", " 12/08/2006", "<text:s/>12/08/2006"},
      {"inner runs keep one space", "a   b", "a <text:s text:c=\"2\"/>b"},
      {"trailing spaces", "a  ", "a<text:s text:c=\"2\"/>"},
      {"tab and spaces after it", "a\t b", "a<text:tab/><text:s/>b"},
      {"line breaks of every kind", "a\r\nb\nc\rd", "a<text:line-break/>b<text:line-break/>c<text:line-break/>d"},
      {"markup characters", "<&>\"", "&lt;&amp;&gt;&quot;"},
      {"controls and lone surrogates dropped", QString("a\x01" "b") + QChar(0xD800) + "c" + QChar(0xFFFF),
       "abc"},
      {"pairs kept", QString::fromUtf8("\xF0\x9F\x99\x82"), "\xF0\x9F\x99\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OdfXml xml;
    xml.Start("r");
    xml.Text(c.text);
    const QByteArray out = xml.Finish();
    // The text sits inside an element r; 3 skips the "<r>" tag, and the slice ends before the last
    // "</r>".
    const qsizetype start = out.indexOf("<r>") + 3;
    EXPECT_EQ(out.mid(start, out.lastIndexOf("</r>") - start), QByteArray(c.xml));
  }
}

TEST(OdfPackage, MimetypeComesFirstUncompressedAndTheManifestListsEveryPart) {
  QTemporaryDir dir;
  Spreadsheet sheet;
  sheet.Set(0, 0, "x", CellFormat());
  const QString path = dir.filePath("a.ods");
  WriteOds(sheet, path);
  // Readers find the type at a fixed offset: the name "mimetype" at 30 and
  // the type right after it, without an extra field.
  const QByteArray bytes = ReadBytes(path);
  // A zip local header is 30 bytes, so the entry name starts at 30 and its data at 38 only when
  // the extra field is empty; 46 is the length of the ODS type.
  EXPECT_EQ(bytes.mid(30, 8), "mimetype");
  EXPECT_EQ(bytes.mid(38, 46), kOdsMimeType);
  const std::vector<test::ZipEntry> entries = test::ZipEntries(path);
  // At least the mimetype, the manifest and the three parts checked below.
  ASSERT_GE(entries.size(), 5u);
  EXPECT_EQ(entries[0].name, "mimetype");
  EXPECT_TRUE(entries[0].stored);
  const QByteArray manifest = test::ZipRead(path, "META-INF/manifest.xml");
  for (const char* part : {"content.xml", "styles.xml", "meta.xml"}) {
    EXPECT_TRUE(manifest.contains(QByteArray("manifest:full-path=\"") + part + "\"")) << part;
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const test::ZipEntry& e) { return e.name == part; }));
  }
  EXPECT_TRUE(test::ZipRead(path, "meta.xml").contains("<meta:generator>Tavrin 8.3.7 en</meta:generator>"));
  // Temporary files are gone; the document has the user's usual permissions.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ods"});
  // The document must be readable by others under the usual permission mask, not kept to the
  // restrictive mode of a temporary file.
  EXPECT_TRUE(QFileInfo(path).permissions() & QFile::ReadOther);
}

TEST(SceneSheets, CalcLayout) {
  const Spreadsheet sheet = CalcSceneSheet("/v/My Clip.avi", ThreeRows());
  // The sheet is named after the file's base name, while the header shows the whole path in lower
  // case.
  EXPECT_EQ(sheet.SheetName, "My Clip");
  EXPECT_TRUE(sheet.Page.Landscape);
  EXPECT_EQ(RegionText(sheet.Page.Header[1]), "/v/my clip.avi");
  EXPECT_TRUE(sheet.Page.Header[1].Bold);
  EXPECT_EQ(sheet.Page.Header[1].Colour, QColor(0, 0, 255));
  EXPECT_TRUE(RegionText(sheet.Page.Footer[0]).startsWith("List of scenes of the file  /v/My Clip.avi\nRealized with "
                                                            "Tavrin 8.3.7 en by Brisko on "));
  EXPECT_TRUE(RegionText(sheet.Page.Footer[0]).endsWith("\nVisit my web site \"https://tavrin.org\""));
  EXPECT_TRUE(sheet.Page.Footer[0].Italic);
  EXPECT_EQ(sheet.Page.Footer[0].FontSize, 8);
  EXPECT_EQ(RegionText(sheet.Page.Footer[2]), "\t\tPage <page> on <pages>");

  // Row 7 (index 6), columns B to I.
  const char* headers[] = {"Number", "Start", "End", "Duration", "Datecode", "Timecode", "Title", "Subtitle"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(TextAt(sheet, 6, 1 + i), headers[i]);
  EXPECT_EQ(TextAt(sheet, 6, 0), "(none)");
  EXPECT_EQ(TextAt(sheet, 6, 9), "(none)");
  const CellFormat header = FormatAt(sheet, 6, 3);
  EXPECT_EQ(header.FontSize, 12);
  EXPECT_TRUE(header.Bold);
  EXPECT_EQ(header.Colour, QColor(0, 0, 255));
  EXPECT_EQ(header.Background, QColor(250, 250, 128));
  EXPECT_TRUE(header.BorderTop && header.BorderBottom && header.BorderLeft && header.BorderRight);

  // Scenes in rows 8 to 10; the second (row 9) is shaded.
  EXPECT_EQ(TextAt(sheet, 7, 1), "1");
  EXPECT_EQ(TextAt(sheet, 8, 7), "Title 2");
  EXPECT_EQ(TextAt(sheet, 9, 5), " 12/08/2006 14:03:21");
  // Scene rows alternate: the second is shaded, and the first and third have no background.
  EXPECT_FALSE(FormatAt(sheet, 7, 4).Background.isValid());
  EXPECT_EQ(FormatAt(sheet, 8, 4).Background, QColor(230, 230, 230));
  EXPECT_FALSE(FormatAt(sheet, 9, 4).Background.isValid());
  // Only the last scene row closes the table with a bottom border, while every scene cell has side
  // lines.
  EXPECT_FALSE(FormatAt(sheet, 8, 4).BorderBottom);
  EXPECT_TRUE(FormatAt(sheet, 9, 4).BorderBottom);
  EXPECT_TRUE(FormatAt(sheet, 8, 4).BorderLeft && FormatAt(sheet, 8, 4).BorderRight);

  // Notes in B2:B4 that do not print; the URL field in B3.
  EXPECT_EQ(TextAt(sheet, 1, 1), "NB:The header and footer of the page contain the name of the file.");
  EXPECT_EQ(TextAt(sheet, 2, 1), "Visit Brisko's website");
  EXPECT_EQ(sheet.Cells().at({2, 1}).Link, "https://tavrin.org");
  EXPECT_EQ(TextAt(sheet, 3, 1), "(this text will be hidden when printed.)");
  // The three notes are hidden when printed; the table is not.
  for (int row = 1; row <= 3; ++row) EXPECT_TRUE(FormatAt(sheet, row, 1).HiddenInPrint);
  EXPECT_FALSE(FormatAt(sheet, 7, 1).HiddenInPrint);

  // Optimal widths over the table only: the long note overflows instead of
  // widening column B, and the datecode column is wider than the number's.
  ASSERT_EQ(sheet.ColumnWidths().size(), 8u);
  EXPECT_LT(sheet.ColumnWidths().at(1), 100);
  EXPECT_GT(sheet.ColumnWidths().at(5), sheet.ColumnWidths().at(1));
}

TEST(SceneSheets, ExcelLayout) {
  // Same rows as in the Calc layout, but with other header wording, a header that is not bold,
  // darker shading and the file path repeated in A4.
  const Spreadsheet sheet = ExcelSceneSheet("/v/My Clip.avi", ThreeRows());
  EXPECT_EQ(RegionText(sheet.Page.Header[1]), "/v/my clip.avi");
  EXPECT_EQ(RegionText(sheet.Page.Footer[0]),
            "List of scenes of the video file:\n/v/my clip.avi\nexported by Tavrin version 8.3.7 en");
  EXPECT_EQ(RegionText(sheet.Page.Footer[2]), "Page <page> on <pages>");
  EXPECT_EQ(TextAt(sheet, 3, 0), "/v/my clip.avi");  // A4
  EXPECT_TRUE(FormatAt(sheet, 3, 0).Bold);
  EXPECT_EQ(TextAt(sheet, 6, 7), "Caption");
  EXPECT_EQ(TextAt(sheet, 6, 8), "SubTitle");
  EXPECT_FALSE(FormatAt(sheet, 6, 1).Bold);
  EXPECT_EQ(FormatAt(sheet, 8, 2).Background, QColor(208, 208, 208));
  // Three scenes: the time of the export in A12, the web line in A13.
  EXPECT_TRUE(TextAt(sheet, 11, 0).startsWith("Terminated at ")) << TextAt(sheet, 11, 0).toStdString();
  EXPECT_EQ(TextAt(sheet, 12, 0), "Visit my web site \"https://tavrin.org\"");
  // Lines around the table only; the caption column wraps in the scene rows.
  EXPECT_TRUE(FormatAt(sheet, 8, 1).BorderLeft);
  EXPECT_FALSE(FormatAt(sheet, 8, 1).BorderRight);
  EXPECT_FALSE(FormatAt(sheet, 8, 2).BorderLeft);
  EXPECT_TRUE(FormatAt(sheet, 8, 8).BorderRight && FormatAt(sheet, 8, 8).Wrap);
  EXPECT_FALSE(FormatAt(sheet, 6, 8).Wrap);
  EXPECT_TRUE(FormatAt(sheet, 9, 5).BorderBottom);
}

TEST(SceneSheets, NoScenesLeaveTheHeaderRowAlone) {
  // With no scene rows the table ends at the header, which takes the bottom line. The export time
  // moves up to A9, after one blank row.
  const Spreadsheet sheet = ExcelSceneSheet("/v/a.avi", {});
  EXPECT_EQ(TextAt(sheet, 6, 1), "Number");
  EXPECT_EQ(TextAt(sheet, 7, 1), "(none)");
  EXPECT_TRUE(TextAt(sheet, 8, 0).startsWith("Terminated at "));
  EXPECT_TRUE(FormatAt(sheet, 6, 4).BorderBottom);
}

TEST(SceneSheets, SheetNamesTheOfficeProgramsAccept) {
  // Each of []:*?/\' becomes '_', an empty name becomes Sheet1, and longer names are cut to 31
  // characters.
  EXPECT_EQ(SafeSheetName("clip"), "clip");
  EXPECT_EQ(SafeSheetName("a[1]:b*?/c\\'"), "a_1__b___c__");
  EXPECT_EQ(SafeSheetName(""), "Sheet1");
  EXPECT_EQ(SafeSheetName(QString(40, u'x')).size(), 31);
}

// PATH without LibreOffice for the length of a test.
class WithoutConverter {
 public:
  // PATH points at an empty temporary directory, so no converter can be found. The destructor puts
  // the old value back even when an assertion ends the test early.
  WithoutConverter() : old_(qgetenv("PATH")) { qputenv("PATH", dir_.path().toLocal8Bit()); }
  ~WithoutConverter() { qputenv("PATH", old_); }

 private:
  QTemporaryDir dir_;
  QByteArray old_;
};

TEST(OfficeExports, WithoutTheConverterTheMicrosoftFormatsFailBeforeWritingAnything) {
  QTemporaryDir dir;
  const WithoutConverter noOffice;
  ASSERT_FALSE(OfficeConverterAvailable());
  // These two kinds need the converter, so the writer is refused at creation with
  // OfficeUnavailable.
  EXPECT_THROW(MakeOfficeSceneWriter(SceneOfficeKind::Excel, "/v/a.avi", dir.filePath("a.xls")), OfficeUnavailable);
  EXPECT_THROW(MakeOfficeSceneWriter(SceneOfficeKind::Word, "/v/a.avi", dir.filePath("a.doc")), OfficeUnavailable);

  TExcelExportMode excel(dir.filePath("list.xls"), DefaultSelectedColumns());
  const std::vector<const TaviFichier*> none;
  // Even an empty list fails for .xls, with the message the user sees. The folder stays empty: no
  // partial or temporary file is left.
  EXPECT_FALSE(RunExport(excel, none));
  EXPECT_EQ(excel.ErrorText(), "Cannot activate Excel on this system.\r\nThe command will abort.");
  EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

  // The ODF formats need no converter.
  TExcelExportMode ods(dir.filePath("list.ods"), DefaultSelectedColumns());
  // The ODF formats are written directly, so the same export succeeds without the converter.
  EXPECT_TRUE(RunExport(ods, none)) << ods.ErrorText().toStdString();
  EXPECT_TRUE(QFile::exists(dir.filePath("list.ods")));
}

class FailingExports : public testing::Test {
 protected:
  void SetUp() override {
    // SetUp writes the scenes to a scene file next to the video; the listing in the last test
    // shows it as clip.scn.
    video_ = dir_.filePath("clip.avi");
    TwriteScene writer(video_);
    // An ASSERT inside SetUp stops the test before its body runs.
    for (const SceneItem& item : test::MakeScenes({{0, 100, "A"}, {100, 200, "B"}, {200, 300, "C"}}, context_))
      ASSERT_TRUE(writer.AddScene(*item.Scene));
  }

  QTemporaryDir dir_;
  QString video_;
  SceneContext context_ = test::PalContext();
  test::TableFrames frames_{2000, {}};
};

TEST_F(FailingExports, AFolderThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
  for (SceneOfficeKind kind : {SceneOfficeKind::Calc, SceneOfficeKind::Writer}) {
    // The folder "missing" is never created, so opening the destination fails.
    const QString destination = dir_.filePath("missing/out" + SceneOfficeSuffix(kind));
    EXPECT_THROW(ExportScenesOffice(kind, video_, destination, context_, &frames_), IoError);
    // Each kind throws IoError and leaves no file at the destination.
    EXPECT_FALSE(QFile::exists(destination));
  }
  TExcelExportMode xlsx(dir_.filePath("missing/list.xlsx"), DefaultSelectedColumns());
  EXPECT_FALSE(RunExport(xlsx, std::vector<const TaviFichier*>{}));
  // The list export reports the failure instead of throwing, and its error text names the path it
  // could not write.
  EXPECT_TRUE(xlsx.ErrorText().contains("missing/list.xlsx")) << xlsx.ErrorText().toStdString();
  // Not even the folder is created.
  EXPECT_FALSE(QFile::exists(dir_.filePath("missing")));
}

TEST_F(FailingExports, AWriteThatFailsHalfWayKeepsTheDocumentThatWasThere) {
  const QString destination = dir_.filePath("clip.odt");
  test::WriteBytes(destination, "the previous export");
  // A file size limit makes the package's writes fail (EFBIG) as a full disk
  // would: the pictures do not fit under it.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // With SIGXFSZ ignored, going over RLIMIT_FSIZE makes writes fail with EFBIG instead of killing
  // the process. The 1500 bytes are below what the pictures need.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered, so setrlimit needs no privilege and the old limit can be
  // restored afterwards.
  small.rlim_cur = 1500;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool threw = false;
  try {
    ExportScenesOffice(SceneOfficeKind::Writer, video_, destination, context_, &frames_);
  } catch (const IoError&) {
    threw = true;
  }
  // Limit and signal are restored before any check, so a failing expectation does not leave the
  // rest of the run under the limit.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_TRUE(threw);
  // The old document is untouched and nothing else is left behind: only it and the scene file from
  // SetUp remain.
  EXPECT_EQ(ReadBytes(destination), "the previous export");
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"clip.odt", "clip.scn"}));
}

TEST(VideoListSheet, HeaderFromColumnBDataFromRowNineEveryOtherRowShaded) {
  const TaviFichier first(test::ClipPath("type2_pal.avi"));
  const TaviFichier second(test::ClipPath("type1_pal.avi"));
  QTemporaryDir dir;
  // "Nonsense" is not a known column and is dropped, which leaves three columns, B to D.
  TExcelExportMode mode(dir.filePath("list.ods"), {"ShortName", "FileSize", "Nonsense", "Duration"});
  const std::vector<const TaviFichier*> videos{&first, &second};
  ASSERT_TRUE(RunExport(mode, videos)) << mode.ErrorText().toStdString();
  // The sheet model built by the run is read back instead of the written file.
  const Spreadsheet& sheet = *mode.Sheet();
  EXPECT_EQ(RegionText(sheet.Page.Header[1]), "List of videos loaded in Tavrin");
  EXPECT_EQ(RegionText(sheet.Page.Footer[0]), "Page <page> on <pages>");
  // The right-hand footer holds the time of the export, so only its shape is checked.
  EXPECT_TRUE(RegionText(sheet.Page.Footer[2]).contains(QRegularExpression("^Made on .+ at \\d\\d:\\d\\d:\\d\\d$")))
      << RegionText(sheet.Page.Footer[2]).toStdString();

  // Three known columns: the header is B7:D7.
  EXPECT_EQ(TextAt(sheet, 6, 1), "ShortName");
  EXPECT_EQ(TextAt(sheet, 6, 2), "FileSize");
  EXPECT_EQ(TextAt(sheet, 6, 3), "Duration");
  EXPECT_EQ(TextAt(sheet, 6, 4), "(none)");
  EXPECT_TRUE(FormatAt(sheet, 6, 1).Bold);
  EXPECT_EQ(FormatAt(sheet, 6, 1).Background, QColor(255, 255, 204));
  // Row 8 stays empty; the first video is in row 9, shaded; the second is not.
  EXPECT_EQ(TextAt(sheet, 7, 1), "(none)");
  EXPECT_EQ(TextAt(sheet, 8, 1), "type2_pal.avi");
  EXPECT_EQ(TextAt(sheet, 9, 1), "type1_pal.avi");
  EXPECT_EQ(FormatAt(sheet, 8, 2).Background, QColor(208, 208, 208));
  EXPECT_FALSE(FormatAt(sheet, 9, 2).Background.isValid());
  // Sizes and durations on the right, the rest on the left and indented.
  EXPECT_EQ(FormatAt(sheet, 9, 2).Alignment, CellFormat::Align::Right);
  EXPECT_EQ(FormatAt(sheet, 6, 3).Alignment, CellFormat::Align::Right);
  EXPECT_EQ(FormatAt(sheet, 9, 1).Alignment, CellFormat::Align::Left);
  EXPECT_EQ(FormatAt(sheet, 9, 1).Indent, 1);
  // One width per known column.
  EXPECT_EQ(sheet.ColumnWidths().size(), 3u);
}

}  // namespace
}  // namespace tavrin
