/*
 * Tests the RIFF reporter, which walks a file's chunks and turns them into markup lines: a head,
 * the walk body, and a tail that begins with an empty line. A fixture fixes the number format and
 * the clock, so each report is the same on every machine and can be compared line by line. Each
 * test builds a report from memory or from a clip and checks its lines and its FileFound,
 * ShortRead and Cancelled flags. The last tests save reports as plain text or RTF and feed the
 * walk inputs that must still end it.
 */
#include "avi/RiffReport.h"
#include "base/ByteSource.h"
#include "base/DateTime.h"
#include "base/FormatSettings.h"
#include "base/IoError.h"
#include "base/Markup.h"
#include "support/RiffBuilder.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace test;

class RiffReportTest : public ::testing::Test {
 protected:
  // Fixed settings and a fixed clock keep dates and numbers in the head the same as in the stored
  // expected text.
  void SetUp() override {
    SetCurrentFormatSettings(FormatSettings::Classic());
    reporter.SetClock([] { return *EncodeDateTime(2026, 12, 12, 9, 5, 7); });
  }

  // Every in-memory report gets the same file name, so head lines that show the name match the
  // expected file.
  RiffReport ReportOf(const QByteArray& bytes, const RiffReportHooks& hooks = {}) {
    MemorySource source(bytes);
    return reporter.Build(source, QStringLiteral("/videos/small.avi"), hooks);
  }

  RiffReporter reporter;
};

// Index of the first line holding `text`, or -1 when none does.
qsizetype LineContaining(const QStringList& lines, const QString& text) {
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (lines[i].contains(text)) return i;
  return -1;
}

// The walk part of a report: the lines between the head and the empty line
// that starts the tail.
QStringList Body(const RiffReport& r) {
  const qsizetype from = r.Lines.indexOf(QStringLiteral("</B></COLOR>")) + 1;
  qsizetype to = from;
  while (to < r.Lines.size() && !r.Lines[to].contains(QStringLiteral(" End of Header ")) &&
         !r.Lines[to].contains(QStringLiteral("Unexpected end")) && !r.Lines[to].contains(QStringLiteral("Canceled")))
    ++to;
  return r.Lines.mid(from, to - 1 - from);
}

TEST_F(RiffReportTest, HandMadeType2GivesTheExpectedLines) {
  const RiffReport r = ReportOf(SmallType2Avi());
  EXPECT_TRUE(r.FileFound);
  EXPECT_FALSE(r.ShortRead);
  EXPECT_FALSE(r.Cancelled);
  const QStringList expected = QString::fromUtf8(ReadBytes(DataPath("avi/data/small_type2_report.txt"))).split(u'\n');
  // Counts are compared first, so a report of the wrong length prints its whole markup instead of
  // a cascade of line mismatches.
  ASSERT_EQ(r.Lines.size(), expected.size()) << r.Markup().toStdString();
  for (qsizetype i = 0; i < expected.size(); ++i) EXPECT_EQ(r.Lines[i], expected[i]) << "line " << i + 1;
}

TEST_F(RiffReportTest, FfmpegType2ShowsBothStreamsAndItsSoftwareText) {
  const QString path = ClipPath("type2_pal.avi");
  const QByteArray bytes = ReadBytes(path);
  const RiffReport r = reporter.Build(path);
  // Reading the clip again after the build checks that building a report leaves the file
  // unchanged.
  EXPECT_EQ(ReadBytes(path), bytes);  // a report only reads
  const QStringList body = Body(r);
  // The RIFF size field is the file size minus its eight-byte header, shown as eight uppercase hex
  // digits.
  EXPECT_EQ(body.first(), QStringLiteral("RIFF  %1").arg(bytes.size() - 8, 8, 16, QLatin1Char('0')).toUpper());
  EXPECT_EQ(body[1], "AVI ");
  EXPECT_TRUE(body.contains(QStringLiteral("<B><COLOR Blue>            ---------------(Video)---------------</COLOR></B>")));
  EXPECT_TRUE(body.contains(QStringLiteral("<B><COLOR Blue>            ---------------(Audio)---------------</COLOR></B>")));
  EXPECT_TRUE(body.contains(QStringLiteral("            biCompression = dvsd")));
  EXPECT_TRUE(body.contains(QStringLiteral("            SamplesPerSec = 48000")));
  // ffmpeg's video format has no DVINFO after the BITMAPINFOHEADER.
  EXPECT_FALSE(body.join(u'\n').contains(QStringLiteral("Start of DVInfo")));
  // The "movi" list shows its two lines only, then "idx1" its chunk line.
  const qsizetype movi = body.indexOf(QStringLiteral("    movi"));
  ASSERT_GT(movi, 0);
  EXPECT_TRUE(body[movi - 1].startsWith(QStringLiteral("    LIST  ")));
  EXPECT_TRUE(body[movi + 1].startsWith(QStringLiteral("    idx1  ")));
  // The ISFT text without its last four bytes, as the file holds it.
  const qsizetype isft = bytes.indexOf("ISFT");
  // The size field is little-endian, so its first byte is the whole size when the size is under
  // 256.
  const int isftSize = std::uint8_t(bytes[isft + 4]);  // a short text: one byte of size is enough
  // RIFF chunks are padded to an even length: a size of 13 rounds up to 14, and minus four leaves
  // 10 bytes of text.
  const QString text = QString::fromLatin1(bytes.mid(isft + 8, ((isftSize + 1) & ~1) - 4));
  EXPECT_TRUE(body.contains(QStringLiteral("        <i><COLOR Green>%1</COLOR></i>").arg(text))) << text.toStdString();
}

TEST_F(RiffReportTest, DvgrabType1ShowsTheInterleavedStreamAndItsIndex) {
  const RiffReport r = reporter.Build(ClipPath("type1_pal.avi"));
  const QString text = Body(r).join(u'\n');
  EXPECT_TRUE(text.contains(QStringLiteral("(Interleaved)")));
  EXPECT_TRUE(text.contains(QStringLiteral("FourccType = iavs")));
  // The interleaved format is a DVINFO alone.
  EXPECT_FALSE(text.contains(QStringLiteral("Start of Stream Format Header")));
  EXPECT_TRUE(text.contains(QStringLiteral("Start of DVInfo")));
  EXPECT_TRUE(text.contains(QStringLiteral("            indx  ")));
  EXPECT_TRUE(text.contains(QStringLiteral("Start of an Index")));
  EXPECT_TRUE(text.contains(QStringLiteral("            dwChunkId = 00__")));
  EXPECT_TRUE(text.contains(QStringLiteral("    odml")));
  EXPECT_FALSE(r.ShortRead);
}

TEST_F(RiffReportTest, TrailingBytesAreGarbageOrAnEarlyEnd) {
  const QByteArray avi = SmallType2Avi();
  const RiffReport garbage = ReportOf(avi + QByteArray(100, 'g'));
  // 100 bytes of trailing garbage appear in hex as 00000064.
  EXPECT_EQ(Body(garbage).last(),
            "<COLOR Red>>>> There are 00000064 bytes of garbage at the end of the file</COLOR>");
  EXPECT_FALSE(garbage.ShortRead);

  // Five trailing bytes make the report end early with ShortRead set, unlike the hundred bytes
  // above.
  const RiffReport early = ReportOf(avi + QByteArray(5, 'g'));
  EXPECT_TRUE(early.ShortRead);
  EXPECT_TRUE(early.Lines.contains(
      QStringLiteral("<B><COLOR Blue><COLOR Red><B>           Unexpected end           </COLOR></B>")));
  // After "Unexpected end" the report still closes its bold blue markup on the next line.
  EXPECT_EQ(early.Lines[LineContaining(early.Lines, "Unexpected end") + 1], "</B></COLOR>");
  EXPECT_TRUE(early.Lines.last().startsWith(QStringLiteral("-----")));
}

TEST_F(RiffReportTest, ChunksPastTheEndAreCutAndReported) {
  const QByteArray whole = ReadBytes(ClipPath("type2_pal.avi"));
  const QByteArray cut = whole.left(whole.size() - 1000);
  const RiffReport r = ReportOf(cut);
  const QStringList body = Body(r);
  // The RIFF form and the "movi" list both run past the end.
  EXPECT_EQ(body.count(QStringLiteral("<COLOR Red>>>> Bad chunk length:")), 1);
  EXPECT_EQ(body.count(QStringLiteral("<COLOR Red>    >>> Bad chunk length:")), 1);
  const auto hex = [](qint64 v) { return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper(); };
  EXPECT_TRUE(body.contains(
      QStringLiteral(">>> %1 instead of %2</COLOR>").arg(hex(whole.size() - 8), hex(cut.size() - 8))));
  EXPECT_TRUE(r.Lines.join(u'\n').contains(QStringLiteral(" End of Header ")));
}

TEST_F(RiffReportTest, UnknownStreamKindHasNoFormatBlock) {
  const QByteArray bytes =
      Riff("AVI ", {List("hdrl", {List("strl", {Chunk("strh", StreamHeader("txts", "abcd", 1, 1)),
                                                Chunk("strf", QByteArray(40, '\0'))})})});
  const QString text = ReportOf(bytes).Markup();
  EXPECT_TRUE(text.contains(QStringLiteral("(Unknown)")));
  EXPECT_FALSE(text.contains(QStringLiteral("Start of Stream Format Header")));
  EXPECT_FALSE(text.contains(QStringLiteral("Start of DVInfo")));
}

// Each visit to a chunk calls yield and then asks whether to cancel; cancelling is requested once
// more than three visits have been made.
TEST_F(RiffReportTest, CancelStopsTheWalkAndKeepsWhatWasFound) {
  int visits = 0;
  RiffReportHooks hooks;
  hooks.yield = [&] { ++visits; };
  hooks.cancelRequested = [&] { return visits > 3; };
  const RiffReport r = ReportOf(SmallType2Avi(), hooks);
  EXPECT_TRUE(r.Cancelled);
  // The walk stops at the first check that sees four visits, so no fifth yield happens.
  EXPECT_EQ(visits, 4);
  EXPECT_TRUE(r.Lines.contains(QStringLiteral("<B><COLOR Blue>-----------------Canceled by user-----------------</COLOR></B>")));
  // The main header is reached before the cancel, while the index at the end is never reached.
  EXPECT_TRUE(r.Lines.contains(QStringLiteral("        avih  00000038")));
  EXPECT_FALSE(r.Lines.contains(QStringLiteral("    idx1  00000010")));
}

TEST_F(RiffReportTest, MissingFileGivesNoReportAndUnreadableOnesThrow) {
  QTemporaryDir dir;
  // A missing file gives an empty report with FileFound false, while a folder, which exists but
  // cannot be read, throws.
  const RiffReport r = reporter.Build(dir.filePath("missing.avi"));
  EXPECT_FALSE(r.FileFound);
  EXPECT_TRUE(r.Lines.isEmpty());
  EXPECT_THROW(reporter.Build(dir.path()), IoError);
}

TEST_F(RiffReportTest, SavesRichTextOrPlainTextUnderTheRightExtension) {
  QTemporaryDir dir;
  const RiffReport r = ReportOf(SmallType2Avi());

  const QString plain = SaveRiffReport(r, dir.filePath("report.log"), false);
  // The extension is replaced by ".txt" for plain text and by ".rtf" for rich text.
  EXPECT_EQ(plain, dir.filePath("report.txt"));  // whatever the user typed
  const QByteArray text = ReadBytes(plain);
  // Plain text uses CRLF line ends, and the markup tags are stripped.
  EXPECT_TRUE(text.startsWith("--------------------------------------------------\r\n\r\n"));
  EXPECT_TRUE(text.contains("\r\n            biCompression = dvsd\r\n"));
  EXPECT_FALSE(text.contains("<COLOR"));

  const QString rich = SaveRiffReport(r, dir.filePath("report.txt"), true);
  EXPECT_EQ(rich, dir.filePath("report.rtf"));
  const QByteArray rtf = ReadBytes(rich);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
  EXPECT_TRUE(rtf.contains("Courier New"));
  EXPECT_TRUE(rtf.contains("biCompression = dvsd"));

  EXPECT_THROW(SaveRiffReport(r, dir.filePath("no/such/folder/r.txt"), false), IoError);
}

// Walks that must end with an answer whatever the bytes claim.
TEST_F(RiffReportTest, BadInputEndsTheReport) {
  const QByteArray good = SmallType2Avi();
  QByteArray nested = QByteArray("RIFF", 4) + Le32(0xFFFFFFF0u) + "AVI ";
  // A hundred thousand lists, each claiming nearly 4 GiB, test that deep nesting still ends the
  // walk.
  for (int i = 0; i < 100000; ++i) nested += QByteArray("LIST", 4) + Le32(0xFFFFFFF0u) + QByteArray("deep", 4);
  const qint64 strh = good.indexOf("strh");
  const QByteArray cases[] = {
      QByteArray(),
      QByteArray("RIFF", 4),
      good.left(strh + 30),                                        // inside a stream header
      good.left(strh + 4) + Le32(0xFFFFFFFFu) + good.mid(strh + 8),  // size near 2^32
      nested,
      Riff("AVI ", {Chunk("ix00", QByteArray(8, '\0'))}),  // index header cut by the end of the file
      Riff("AVI ", {Chunk("ISFT", QByteArray("ab", 2))}),  // a text shorter than its terminator
      Riff("AVI ", {ChunkWithSize("ISFT", 0xFFFFFFF0u, "text")}),
  };
  for (const QByteArray& bytes : cases) {
    const RiffReport r = ReportOf(bytes);
    // Every report, however its walk ended, closes with its dashed last line.
    EXPECT_TRUE(r.Lines.last().startsWith(QStringLiteral("-----"))) << bytes.size();
  }
}

}  // namespace
}  // namespace tavrin
