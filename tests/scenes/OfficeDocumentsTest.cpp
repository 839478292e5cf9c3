// The office documents read back by tools we did not write: LibreOffice
// turns the spreadsheets into CSV and the text documents into plain text
// (the ".xls" and ".doc" made by the converter go through it a second
// time), and Python's zipfile opens the packages and the ".xlsx".
//
// Every converter run costs seconds, so the documents are made and read
// back once, in one test, with independent runs side by side; each part of
// the check is a function of its own.
#include "OfficeTestSupport.h"
#include "SceneTestSupport.h"
#include "base/Paths.h"
#include "files/AviFichier.h"
#include "files/ExcelExportMode.h"
#include "office/OdfXml.h"
#include "scenes/OfficeSceneExport.h"
#include "scenes/ReadScnFile.h"
#include "scenes/SceneDetails.h"
#include "scenes/SceneSheetExport.h"
#include "scenes/WriteScene.h"

#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <future>
#include <memory>

namespace tavrin {
namespace {

using test::ParseCsv;
using test::ReadBytes;

// Captions that a careless writer would turn into formulas, markup, folded
// spaces or an unreadable file.
const QString kTrickyTitle = QStringLiteral("  =1+1  <&> \"q\"");
const QString kTrickySubTitle = QString::fromUtf8("tab\there\x01 \xF0\x9F\x99\x82");
const QString kTrickySubTitleShown = QString::fromUtf8("tab here \xF0\x9F\x99\x82");

// Frames whose datecode and timecode change at scene 2, and whose pictures
// are grey at the level of their frame number.
test::TableFrames Frames() {
  return test::TableFrames(2000, {{0, {test::Date(2006, 8, 12, 14, 3, 21), TTimecodeFields{1, 2, 3, 4}}},
                                  {100, {test::Date(2006, 8, 12, 15, 0, 0), TTimecodeFields{2, 0, 0, 0}}},
                                  {300, {std::nullopt, std::nullopt}}});
}

struct Documents {
  QTemporaryDir dir;
  QString video = dir.filePath("clip.avi");
  SceneList expected;  // the scenes with the texts the documents must show

  QString Path(const char* name) const { return dir.filePath(name); }
  QString Out(const char* name) const { return dir.filePath(QStringLiteral("out/") + name); }
  std::vector<QStringList> Csv(const char* name) const { return ParseCsv(ReadBytes(Out(name))); }
  QStringList SceneRow(int i) const { return SceneRowTexts(*expected[std::size_t(i)].Scene); }
};

// Six scenes (a grid row of four and half of a second), written as a scene
// file and exported in the four formats; the video list in three.
void MakeDocuments(Documents& d) {
  const SceneContext context = test::PalContext();
  {
    TwriteScene writer(d.video);
    for (const SceneItem& item :
         test::MakeScenes({{0, 100, "Beach", "Sun, sand"}, {100, 250, "", ""}, {250, 300, "", "Waves"},
                           {300, 420, "Night"}, {420, 500, "Last", "one"}},
                          context))
      writer.AddScene(*item.Scene);
    auto tricky = std::make_unique<TSceneClass>(500, 600, context);
    tricky->Title = kTrickyTitle;
    tricky->SubTitle = kTrickySubTitle;
    writer.AddScene(*tricky);
  }
  ReadScnFile(ChangeFileExt(d.video, ".scn"), d.expected, context);
  test::TableFrames frames = Frames();
  for (SceneItem& item : d.expected) ComputeSceneDetails(*item.Scene, context, &frames, ScenePicture::Skip);

  const auto exportAs = [&](SceneOfficeKind kind, const char* name) {
    test::TableFrames f = Frames();
    ExportScenesOffice(kind, d.video, d.Path(name), context, &f);
  };
  // The two conversions run side by side.
  auto excel = std::async(std::launch::async, exportAs, SceneOfficeKind::Excel, "excel.xls");
  auto word = std::async(std::launch::async, exportAs, SceneOfficeKind::Word, "word.doc");
  exportAs(SceneOfficeKind::Calc, "calc.ods");
  exportAs(SceneOfficeKind::Writer, "writer.odt");

  const TaviFichier first(test::ClipPath("type2_pal.avi"));
  const TaviFichier second(test::ClipPath("nodate_pal.avi"));
  const std::vector<const TaviFichier*> videos{&first, &second};
  for (const char* name : {"list.ods", "list.xlsx"}) {
    TExcelExportMode mode(d.Path(name), {"ShortName", "CaptureDate", "FileSize"});
    EXPECT_TRUE(RunExport(mode, videos)) << name << ": " << mode.ErrorText().toStdString();
  }
  excel.get();
  word.get();

  const QString out = d.Path("out");
  QDir().mkdir(out);
  auto sheets = std::async(std::launch::async, [&] {
    test::ConvertWithLibreOffice({d.Path("calc.ods"), d.Path("excel.xls"), d.Path("list.ods")},
                                 "csv:Text - txt - csv (StarCalc):44,34,76", out);
  });
  test::ConvertWithLibreOffice({d.Path("writer.odt"), d.Path("word.doc")}, "txt:Text (encoded):UTF8", out);
  sheets.get();
}

// Cells B to I of a CSV row.
QStringList Table(const QStringList& row) { return row.mid(1, 8); }

// What a document shows of a text: the characters XML cannot hold are left
// out; spreadsheet cells cannot hold tabs either and show a space.
QStringList SheetRow(QStringList row) {
  for (QString& cell : row) cell = XmlSafe(cell).replace(u'\t', u' ');
  return row;
}

void CheckCalcSpreadsheet(const Documents& d) {
  const std::vector<QStringList> rows = d.Csv("calc.csv");
  ASSERT_EQ(rows.size(), 7u + 6u);
  EXPECT_EQ(rows[1].value(1), "NB:The header and footer of the page contain the name of the file.");
  EXPECT_EQ(rows[2].value(1), "Visit Brisko's website");
  EXPECT_EQ(rows[3].value(1), "(this text will be hidden when printed.)");
  EXPECT_EQ(Table(rows[6]),
            (QStringList{"Number", "Start", "End", "Duration", "Datecode", "Timecode", "Title", "Subtitle"}));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Table(rows[std::size_t(7 + i)]), SheetRow(d.SceneRow(i))) << "scene " << i + 1;
  // Spelled out: the first row (a datecode that starts with a space), and
  // captions that must stay text.
  EXPECT_EQ(Table(rows[7]), (QStringList{"1", "0:00:00:00", "0:00:03:24", "04.00", " 12/08/2006 14:03:21",
                                         "01.02.03.04", "Beach", "Sun, sand"}));
  EXPECT_EQ(rows[12].value(7), kTrickyTitle);
  EXPECT_EQ(rows[12].value(8), kTrickySubTitleShown);

  const QByteArray styles = test::ZipRead(d.Path("calc.ods"), "styles.xml");
  EXPECT_TRUE(styles.contains(d.video.toLower().toUtf8()));
  EXPECT_TRUE(styles.contains("<text:page-count>"));
}

void CheckExcelSpreadsheet(const Documents& d) {
  const std::vector<QStringList> rows = d.Csv("excel.csv");
  ASSERT_EQ(rows.size(), 6u + 10u);
  EXPECT_EQ(rows[3].value(0), d.video.toLower());
  EXPECT_EQ(Table(rows[6]),
            (QStringList{"Number", "Start", "End", "Duration", "Datecode", "Timecode", "Caption", "SubTitle"}));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Table(rows[std::size_t(7 + i)]), SheetRow(d.SceneRow(i))) << "scene " << i + 1;
  EXPECT_TRUE(rows[14].value(0).startsWith("Terminated at ")) << rows[14].value(0).toStdString();
  EXPECT_EQ(rows[15].value(0), "Visit my web site \"https://tavrin.org\"");
}

void CheckTextDocument(const Documents& d, const char* name) {
  SCOPED_TRACE(name);
  const QString text = QString::fromUtf8(ReadBytes(d.Out(name)));
  EXPECT_TRUE(text.contains("clip.avi"));
  for (const SceneItem& item : d.expected) {
    const TSceneClass& s = *item.Scene;
    SCOPED_TRACE(s.Number);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Scene n°") + QString::number(s.Number)));
    for (const QString& line : {s.StartText + " - " + s.EndText, "Duration = " + s.DurationText,
                                s.DatecodeText.trimmed(), s.TimecodeText, s.Title.trimmed(), XmlSafe(s.SubTitle)})
      EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\nin:\n" << text.toStdString();
  }
  // The grid goes left to right: scene 5 comes after scene 4.
  EXPECT_LT(text.indexOf(QString::fromUtf8("Scene n°4")), text.indexOf(QString::fromUtf8("Scene n°5")));
}

void CheckWriterPictures(const Documents& d) {
  const QString odt = d.Path("writer.odt");
  const QByteArray content = test::ZipRead(odt, "content.xml");
  const QByteArray manifest = test::ZipRead(odt, "META-INF/manifest.xml");
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    const QString name = QStringLiteral("Pictures/picture%1.png").arg(n);
    EXPECT_TRUE(content.contains("xlink:href=\"" + name.toUtf8() + "\""));
    EXPECT_TRUE(manifest.contains("manifest:full-path=\"" + name.toUtf8() + "\""));
    const QImage picture = QImage::fromData(test::ZipRead(odt, name));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(320, 240));
    // Grey at the level of the scene's first frame.
    const int first = int(d.expected[std::size_t(n - 1)].Scene->FirstFrame);
    EXPECT_EQ(qGray(picture.pixel(10, 10)), first % 256);
  }
  // Six scenes fill one grid row of four and half of a second.
  EXPECT_EQ(content.count("<table:table-row table:style-name=\"GridRow\"><table:table-cell table:style-name=\"GridCell\""),
            2);
}

void CheckVideoList(const Documents& d) {
  const std::vector<QStringList> rows = d.Csv("list.csv");
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[6].mid(1), (QStringList{"ShortName", "CaptureDate", "FileSize"}));
  EXPECT_EQ(rows[7].join(""), "");
  EXPECT_EQ(rows[8].value(1), "type2_pal.avi");
  EXPECT_EQ(rows[9].value(1), "nodate_pal.avi");
  EXPECT_EQ(rows[9].value(2), " - ");

  // The workbook's sheet as Python's zipfile and XML parser read it.
  const QByteArray cells = test::Python(
      "import sys, zipfile, xml.etree.ElementTree as ET\n"
      "ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "strings = [''.join(t.text or '' for t in si.iter('{%s}t' % ns['m']))\n"
      "           for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns)]\n"
      "sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))\n"
      "for c in sheet.iter('{%s}c' % ns['m']):\n"
      "    assert c.get('t') == 's'\n"
      "    print(c.get('r') + '=' + strings[int(c.find('m:v', ns).text)])\n"
      "print('header=' + sheet.find('m:headerFooter/m:oddHeader', ns).text)\n",
      {d.Path("list.xlsx")});
  const QStringList lines = QString::fromUtf8(cells).split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 5);
  EXPECT_EQ(lines.mid(0, 5), (QStringList{"B7=ShortName", "C7=CaptureDate", "D7=FileSize", "B9=type2_pal.avi",
                                          "C9=" + rows[8].value(2)}));
  EXPECT_TRUE(lines.contains("C10= - "));
  EXPECT_TRUE(lines.last().startsWith("header=&C")) << lines.last().toStdString();
  EXPECT_TRUE(lines.last().endsWith("List of videos loaded in Tavrin"));
}

TEST(OfficeDocuments, ReadBackByLibreOfficeAndPython) {
  Documents d;
  MakeDocuments(d);
  {
    SCOPED_TRACE("Calc spreadsheet");
    CheckCalcSpreadsheet(d);
  }
  {
    SCOPED_TRACE("Excel spreadsheet, converted and read again");
    CheckExcelSpreadsheet(d);
  }
  CheckTextDocument(d, "writer.txt");
  CheckTextDocument(d, "word.txt");
  {
    SCOPED_TRACE("pictures");
    CheckWriterPictures(d);
  }
  {
    SCOPED_TRACE("video list");
    CheckVideoList(d);
  }
}

}  // namespace
}  // namespace tavrin
