// The AVI reader on OpenDML files built by hand: AVIX forms with their ix##
// indexes, damaged OpenDML indexes (the reader walks the movi lists instead),
// and a sparse file whose last frame lies beyond 4 GiB.
#include "AviReaderTestSupport.h"
#include "avi/AviReader.h"
#include "support/RiffBuilder.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace tavrin::media {
namespace {

using namespace tavrin::test;
using test::OpenBytes;
using test::Patch32;
using test::Patch64;
using test::ReadStream;

// Frame n: a marker to find it by, then 30 + n filler bytes (odd and even
// sizes, so pad bytes occur).
QByteArray Frame(int n) {
  return "FRAME" + QByteArray::number(n).rightJustified(2, '0') + ":" + QByteArray(30 + n, char('a' + n % 26));
}

qsizetype FrameData(const QByteArray& file, int n) { return file.indexOf(Frame(n).left(8)); }

qsizetype NthIndexOf(const QByteArray& bytes, const char* what, int n) {
  qsizetype at = -1;
  for (int k = 0; k <= n; ++k) at = bytes.indexOf(what, at + 1);
  return at;
}

QByteArray HeaderList(int totalFrames, int forms) {
  return List("hdrl", {Chunk("avih", QByteArray(56, '\0')),
                       List("strl", {Chunk("strh", StreamHeader("vids", "dvsd", 1, 25)),
                                     Chunk("strf", BitmapInfo(720, 576, "dvsd")),
                                     Chunk("indx", test::SuperIndex("00dc", forms))}),
                       List("odml", {Chunk("dmlh", Le32(std::uint32_t(totalFrames)) + QByteArray(244, '\0'))})});
}

// `forms` RIFF forms ("AVI " then "AVIX") of `perForm` frames each; every
// movi list ends with its ix00, the first form has an idx1 of its own frames,
// as dvgrab and ffmpeg lay OpenDML files out. Frame 1 is not a key frame.
// Offsets are filled in once the bytes are laid out; each index's base
// offset is its form's first chunk header.
QByteArray OdmlFile(int forms, int perForm) {
  QByteArray file;
  QByteArray idx1;
  for (int k = 0; k < forms; ++k) {
    QByteArray movi("movi");
    std::vector<test::StdIndexEntry> entries;
    for (int i = 0; i < perForm; ++i) {
      const int n = k * perForm + i;
      if (k == 0)
        idx1 += QByteArray("00dc") + Le32(n == 1 ? 0 : 0x10) + Le32(std::uint32_t(movi.size())) +
                Le32(std::uint32_t(Frame(n).size()));
      movi += Chunk("00dc", Frame(n));
      entries.push_back({0, std::uint32_t(Frame(n).size()), n != 1});
    }
    movi += Chunk("ix00", test::StandardIndex("00dc", 0, entries));
    if (k == 0)
      file += Riff("AVI ", {HeaderList(forms * perForm, forms), Chunk("LIST", movi), Chunk("idx1", idx1)});
    else
      file += Riff("AVIX", {Chunk("LIST", movi)});
  }
  const qsizetype indx = file.indexOf("indx") + 8;
  for (int k = 0; k < forms; ++k) {
    const qsizetype ix = NthIndexOf(file, "ix00", k);
    const qsizetype base = FrameData(file, k * perForm) - 8;
    Patch64(file, ix + 8 + 12, std::uint64_t(base));
    for (int i = 0; i < perForm; ++i)
      Patch32(file, ix + 8 + 24 + 8 * i, std::uint32_t(FrameData(file, k * perForm + i) - base));
    Patch64(file, indx + 24 + 16 * k, std::uint64_t(ix));
    Patch32(file, indx + 24 + 16 * k + 8, 8 + 24 + 8 * std::uint32_t(perForm));
  }
  return file;
}

void ExpectFrames(AviReader& reader, int count) {
  const auto frames = ReadStream(reader, 0);
  ASSERT_EQ(int(frames.size()), count);
  for (int n = 0; n < count; ++n) EXPECT_EQ(frames[std::size_t(n)], Frame(n)) << "frame " << n;
}

TEST(AviReaderOdml, FramesOfEveryAvixFormThroughTheirIndexes) {
  const QByteArray file = OdmlFile(3, 2);
  AviReader reader;
  ASSERT_FALSE(OpenBytes(reader, file));
  EXPECT_EQ(reader.IndexSource(), AviIndexSource::OpenDml);
  EXPECT_TRUE(reader.Warnings().empty());
  EXPECT_EQ(reader.OdmlTotalFrames(), 6u);
  ExpectFrames(reader, 6);
  EXPECT_TRUE(reader.Samples(0)[0].key);
  EXPECT_FALSE(reader.Samples(0)[1].key);
  EXPECT_EQ(reader.StreamDuration(0), 2400000);
}

struct DamageCase {
  const char* name;
  std::function<void(QByteArray&)> damage;
};

TEST(AviReaderOdml, ADamagedIndexFallsBackToTheMoviScan) {
  const QByteArray good = OdmlFile(3, 2);
  const qsizetype indx = good.indexOf("indx") + 8;
  const qsizetype lastIx = NthIndexOf(good, "ix00", 2);
  const DamageCase cases[] = {
      // idx1 then covers the first form only, so it is not used either.
      {"no indx", [](QByteArray& f) { f.replace(f.indexOf("indx"), 4, "JUNK"); }},
      {"the last form's base offset 8 bytes off",
       [&](QByteArray& f) { Patch64(f, lastIx + 8 + 12, std::uint64_t(FrameData(f, 4))); }},
      {"a super index entry past the end of the file",
       [&](QByteArray& f) { Patch64(f, indx + 24 + 16, std::uint64_t(f.size()) + 100); }},
      {"a super index claiming 5000 entries", [&](QByteArray& f) { Patch32(f, indx + 4, 5000); }},
      {"a standard index of another stream", [&](QByteArray& f) { f.replace(lastIx + 8 + 8, 4, "01wb"); }},
      {"a frame reaching past the end of the file",
       [&](QByteArray& f) { Patch32(f, lastIx + 8 + 24 + 12, 0x7FFFFFF0u); }},
      {"an ix00 chunk cut short", [&](QByteArray& f) { Patch32(f, lastIx + 4, 0x10000); }},
      {"an index chunk of an unknown kind", [&](QByteArray& f) { f[lastIx + 8 + 3] = '\x05'; }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray file = good;
    c.damage(file);
    AviReader reader;
    ASSERT_FALSE(OpenBytes(reader, file));
    EXPECT_EQ(reader.IndexSource(), AviIndexSource::MoviScan);
    EXPECT_FALSE(reader.Warnings().empty());
    ExpectFrames(reader, 6);
  }
}

TEST(AviReaderOdml, OneFormWithoutIndxUsesIdx1) {
  QByteArray file = OdmlFile(1, 4);
  file.replace(file.indexOf("indx"), 4, "JUNK");
  AviReader reader;
  ASSERT_FALSE(OpenBytes(reader, file));
  EXPECT_EQ(reader.IndexSource(), AviIndexSource::Idx1);
  ExpectFrames(reader, 4);
  EXPECT_FALSE(reader.Samples(0)[1].key);
}

// A file above 4 GiB costs no disk when its gaps are holes: the first form
// holds frame 0, two AVIX forms hold nothing but a JUNK chunk each (its
// payload a hole), and a last AVIX form beyond 4 GiB holds frame 1.
TEST(AviReaderOdml, ReadsAFrameBeyondFourGiB) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.avi"));
  const std::int64_t filler = std::int64_t(0x90000000);  // 2.25 GiB a form
  const QByteArray first = [] {
    QByteArray movi = QByteArray("movi") + Chunk("00dc", Frame(0));
    movi += Chunk("ix00", test::StandardIndex("00dc", 0, {{0, std::uint32_t(Frame(0).size())}}));
    return Riff("AVI ", {HeaderList(2, 2), Chunk("LIST", movi)});
  }();
  const std::int64_t lastForm = first.size() + 2 * filler;
  ASSERT_GT(lastForm, std::int64_t(1) << 32);
  QByteArray last =
      Riff("AVIX",
           {Chunk("LIST", QByteArray("movi") + Chunk("00dc", Frame(1)) +
                              Chunk("ix00", test::StandardIndex("00dc", 0, {{0, std::uint32_t(Frame(1).size())}})))});
  // Index offsets: frame 0's from byte 0, frame 1's from the start of the last form.
  QByteArray head = first;
  const qsizetype indx = head.indexOf("indx") + 8;
  const qsizetype ix0 = head.indexOf("ix00");
  Patch32(head, ix0 + 8 + 24, std::uint32_t(FrameData(head, 0)));
  const qsizetype ix1 = last.indexOf("ix00");
  Patch64(last, ix1 + 8 + 12, std::uint64_t(lastForm));
  Patch32(last, ix1 + 8 + 24, std::uint32_t(FrameData(last, 1)));
  Patch64(head, indx + 24, std::uint64_t(ix0));
  Patch64(head, indx + 24 + 16, std::uint64_t(lastForm + ix1));

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_TRUE(f.resize(lastForm + last.size()));
  ASSERT_EQ(f.write(head), head.size());
  for (int k = 0; k < 2; ++k) {
    ASSERT_TRUE(f.seek(first.size() + k * filler));
    const std::uint32_t size = std::uint32_t(filler - 8);
    ASSERT_EQ(f.write("RIFF" + Le32(size) + "AVIX" + "LIST" + Le32(size - 12) + "movi" + "JUNK" + Le32(size - 24)), 32);
  }
  ASSERT_TRUE(f.seek(lastForm));
  ASSERT_EQ(f.write(last), last.size());
  f.close();

  AviReader reader;
  ASSERT_FALSE(reader.Open(path));
  EXPECT_EQ(reader.IndexSource(), AviIndexSource::OpenDml);
  EXPECT_GT(reader.FileSize(), std::int64_t(1) << 32);
  ASSERT_EQ(reader.FrameCount(), 2);
  EXPECT_EQ(reader.Samples(0)[1].offset, lastForm + FrameData(last, 1));
  ExpectFrames(reader, 2);

  // Without the OpenDML index the movi lists are walked, each JUNK passed in one step.
  {
    QFile patch(path);
    ASSERT_TRUE(patch.open(QIODevice::ReadWrite));
    ASSERT_TRUE(patch.seek(indx - 8));
    ASSERT_EQ(patch.write("JUNK"), 4);
  }
  ASSERT_FALSE(reader.Open(path));
  EXPECT_EQ(reader.IndexSource(), AviIndexSource::MoviScan);
  ExpectFrames(reader, 2);
}

}  // namespace
}  // namespace tavrin::media
