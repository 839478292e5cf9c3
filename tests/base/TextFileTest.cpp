/*
 * Exercises the text file layer. DecodeText picks an encoding from a byte order mark first, then
 * from whether the bytes are valid UTF-8, and otherwise reads them as code page 1252. SplitLines
 * breaks text at CR LF, CR or LF. WriteTextFile and TextFileWriter end every line in CR LF, in
 * 8-bit form or as UTF-16 LE with a mark, and ReadTextLines reads such files back. Failures to
 * open, read or write surface as IoError.
 */
#include "base/IoError.h"
#include "base/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace Qt::Literals::StringLiterals;

// Builds a byte array from listed values, so bytes above 0x7F and NULs need no string escapes.
QByteArray Bytes(std::initializer_list<unsigned char> bytes) {
  QByteArray out;
  for (const unsigned char b : bytes) out += char(b);
  return out;
}

// Uses EXPECT rather than ASSERT so that it can return a value; a file that fails to open gives a
// failed check and an empty array.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

void PutFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

struct DecodeCase {
  const char* name;
  QByteArray bytes;
  QString text;
};

TEST(TextFile, DecodesByByteOrderMarkThenByValidity) {
  const DecodeCase cases[] = {
      {"empty", {}, {}},
      {"UTF-16 LE", Bytes({0xFF, 0xFE, 'A', 0, 0xE9, 0}), u"Aé"_s},
      {"UTF-16 BE", Bytes({0xFE, 0xFF, 0, 'A', 0x20, 0xAC}), u"A€"_s},
      {"UTF-16 with an odd last byte", Bytes({0xFF, 0xFE, 'A', 0, 'B'}), u"A\uFFFD"_s},
      {"UTF-16 LE keeps NULs and pairs", Bytes({0xFF, 0xFE, 0, 0, 0x3D, 0xD8, 0x00, 0xDE}), u"\u0000😀"_s},
      {"UTF-8 with mark", Bytes({0xEF, 0xBB, 0xBF, 'A', 0xC3, 0xA9}), u"Aé"_s},
      {"UTF-8 with mark, bad bytes after it", Bytes({0xEF, 0xBB, 0xBF, 'A', 0xFF}), u"A\uFFFD"_s},
      {"UTF-8 without mark", Bytes({'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC}), u"Aé€"_s},
      {"UTF-8 four-byte form", Bytes({0xF0, 0x9F, 0x98, 0x80}), u"😀"_s},
      {"plain ASCII", QByteArray("a\r\nb"), u"a\r\nb"_s},
      {"1252: é from 0xE9", Bytes({'c', 'a', 'f', 0xE9}), u"café"_s},
      {"1252: € from 0x80", Bytes({0x80, ' ', '5'}), u"€ 5"_s},
      {"1252: quotes, trade mark, Œ and Ÿ", Bytes({0x93, 0x94, 0x99, 0x8C, 0x9F}), u"“”™ŒŸ"_s},
      {"1252: the five undefined codes are C1 controls", Bytes({0x81, 0x8D, 0x8F, 0x90, 0x9D}),
       u"\u0081\u008D\u008F\u0090\u009D"_s},
      {"overlong UTF-8 is not UTF-8", Bytes({0xC0, 0xAF}), u"À¯"_s},
      {"an encoded surrogate is not UTF-8", Bytes({0xED, 0xA0, 0x80}), u"í\u00A0€"_s},
      {"above U+10FFFF is not UTF-8", Bytes({0xF4, 0x90, 0x80, 0x80}), u"ô\u0090€€"_s},
      {"a cut sequence is not UTF-8", Bytes({'x', 0xE2, 0x82}), u"xâ‚"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeText(c.bytes), c.text);
  }
}

// A CR LF pair is one line end, and a lone CR or LF is one each; a final line end adds no empty
// line. For example, "a\r\r\n" gives "a", ended by the CR, then an empty line ended by the CR LF.
TEST(TextFile, SplitsAtEveryKindOfLineEnd) {
  const struct {
    const char16_t* text;
    QStringList lines;
  } cases[] = {
      {u"", {}},
      {u"a", {"a"}},
      {u"a\r\nb\r\n", {"a", "b"}},
      {u"a\r\nb", {"a", "b"}},
      {u"a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
      {u"\r\n", {""}},
      {u"a\r\r\n", {"a", ""}},
      {u"a\n\r", {"a", ""}},  // LF CR is two line ends
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    EXPECT_EQ(SplitLines(QString::fromUtf16(c.text)), c.lines);
  }
}

TEST(TextFile, WritesEightBitTextWithCrLf) {
  QTemporaryDir dir;
  const QString path = dir.filePath("out.srt");
  WriteTextFile(path, {u"Zoë €"_s, "", "x"}, TextEncoding::Local8Bit);
  // The expected bytes are the UTF-8 form of the text, and every line ends in CR LF, including the
  // empty one and the last.
  EXPECT_EQ(FileBytes(path), QByteArray("Zo\xC3\xAB \xE2\x82\xAC\r\n\r\nx\r\n"));
  EXPECT_EQ(ReadTextLines(path), (QStringList{u"Zoë €"_s, "", "x"}));
}

TEST(TextFile, WritesUtf16LittleEndianWithMark) {
  QTemporaryDir dir;
  const QString path = dir.filePath("prefs.ini");
  WriteTextFile(path, {u"Aé"_s, u"€"_s}, TextEncoding::Utf16LE);
  // After the FF FE mark each character takes two bytes, low byte first: U+20AC is written as 0xAC
  // then 0x20.
  EXPECT_EQ(FileBytes(path), Bytes({0xFF, 0xFE, 'A', 0, 0xE9, 0, '\r', 0, '\n', 0, 0xAC, 0x20, '\r', 0, '\n', 0}));
  EXPECT_EQ(ReadTextLines(path), (QStringList{u"Aé"_s, u"€"_s}));
}

TEST(TextFile, WriterStreamsLinesAndReplacesAnOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("scenes_scn.txt");
  // A longer old file is put there first, so leftover 'z' bytes would show if the writer did not
  // truncate it.
  PutFile(path, QByteArray(1000, 'z'));
  TextFileWriter writer(path, TextEncoding::Local8Bit);
  writer.WriteLine(u"first");
  writer.WriteLine(u"second");
  writer.Close();
  EXPECT_EQ(FileBytes(path), QByteArray("first\r\nsecond\r\n"));
  // Once closed, the writer refuses further lines with IoError.
  EXPECT_THROW(writer.WriteLine(u"late"), IoError);
}

TEST(TextFile, ReadsWindowsFilesWithoutMark) {
  QTemporaryDir dir;
  const QString path = dir.filePath("playlist.txt");
  PutFile(path, Bytes({'c', 'a', 'f', 0xE9, ' ', 0x80, '\r', '\n', 'b', '\r', '\n'}));
  EXPECT_EQ(ReadTextLines(path), (QStringList{u"café €"_s, "b"}));
  // A big-endian mark is honoured on reading, and the last line needs no line end.
  PutFile(path, Bytes({0xFE, 0xFF, 0, 'a', 0, '\r', 0, '\n', 0, 'b'}));
  EXPECT_EQ(ReadTextLines(path), (QStringList{"a", "b"}));
}

TEST(TextFile, ReportsWhatCannotBeReadOrWritten) {
  QTemporaryDir dir;
  EXPECT_THROW(ReadTextFile(dir.filePath("missing.txt")), IoError);
  EXPECT_THROW(ReadTextFile(dir.path()), IoError);  // a folder
  EXPECT_THROW(WriteTextFile(dir.filePath("no/such/folder.txt"), {"a"}, TextEncoding::Local8Bit), IoError);
  EXPECT_THROW(TextFileWriter(dir.path(), TextEncoding::Utf16LE), IoError);
}

TEST(TextFile, ReportsADiskThatIsFull) {
  if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Buffered data reaches the disk at the latest in Close, which must say so.
  EXPECT_THROW(WriteTextFile("/dev/full", {"a"}, TextEncoding::Local8Bit), IoError);
  // About a megabyte of UTF-16 text (5000 lines of 102 characters, two bytes each), so the failure
  // can come while writing and not only from the final flush.
  EXPECT_THROW(WriteTextFile("/dev/full", QStringList(5000, QString(100, u'x')), TextEncoding::Utf16LE), IoError);
}

}  // namespace
}  // namespace tavrin
