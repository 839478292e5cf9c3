// The one parse a file's header gets when it is listed or played (the AVI
// reader: is it an AVI, which codec does its video stream declare), beside
// the walk that locates the header fields the in-place edits write.
#include "avi/AviReader.h"
#include "avi/VideoHeaderFields.h"
#include "base/ByteSource.h"
#include "base/IoError.h"
#include "support/RiffBuilder.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tavrin {
namespace {

using namespace test;

// Offset of the n-th occurrence of a chunk id, found by a plain byte search:
// an answer that does not depend on our walkers.
qint64 FindId(const QByteArray& bytes, const char* id, int n = 1) {
  qint64 at = -1;
  for (int i = 0; i < n; ++i) at = bytes.indexOf(QByteArray(id, 4), at + 1);
  return at;
}

struct ClipCase {
  const char* clip;
  const char* codec;
  int streams;
  bool compressionFound;  // type 1 has no BITMAPINFOHEADER
  std::uint32_t scale, rate;
};

// What the reader made of a file: whether it opened, and the codec its
// header declares as four characters ("####" without a video stream).
struct HeaderParse {
  bool opened = false;
  std::size_t streams = 0;
  int videoStream = -1;
  QString codec;
};

HeaderParse ParseSource(std::unique_ptr<ByteSource> source) {
  AviReader reader;
  HeaderParse p;
  p.opened = !reader.Open(std::move(source));
  if (!p.opened) return p;
  p.streams = reader.Streams().size();
  p.videoStream = reader.VideoStream();
  const std::optional<FourCC> codec = reader.DeclaredVideoCodec();
  p.codec = codec ? FourCCToText(*codec) : QStringLiteral("####");
  return p;
}

HeaderParse ParseBytes(const QByteArray& bytes) { return ParseSource(std::make_unique<MemorySource>(bytes)); }

TEST(HeaderParse, ReadsFilesMadeByFfmpegAndDvgrab) {
  const ClipCase cases[] = {
      {"type2_pal.avi", "dvsd", 2, true, 1, 25},            // ffmpeg
      {"type2_ntsc.avi", "dvsd", 2, true, 1001, 30000},     // ffmpeg
      {"type1_pal.avi", "dvsd", 1, false, 1, 25},           // dvgrab, "iavs"
      {"type1_ntsc.avi", "dvsd", 1, false, 1001, 30000},    // dvgrab, "iavs"
      {"type2_pal_odml.avi", "dvsd", 2, true, 1, 25},       // dvgrab, OpenDML
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.clip);
    const QString path = ClipPath(c.clip);
    const QByteArray bytes = ReadBytes(path);
    const HeaderParse avi = ParseSource(std::make_unique<FileSource>(path));
    EXPECT_TRUE(avi.opened);
    EXPECT_EQ(int(avi.streams), c.streams);
    EXPECT_EQ(avi.videoStream, 0);
    EXPECT_EQ(avi.codec, c.codec);

    const VideoHeaderLocations at = LocateVideoHeaderFields(path);
    const qint64 strh = FindId(bytes, "strh");
    EXPECT_EQ(at.HandlerPos, strh + 8 + 4);
    EXPECT_EQ(at.ScalePos, strh + 8 + 20);
    EXPECT_EQ(at.CompressionPos, c.compressionFound ? FindId(bytes, "strf") + 8 + 16 : -1);
    EXPECT_EQ(bytes.mid(at.ScalePos, 8), Le32(c.scale) + Le32(c.rate));
  }
}

VideoHeaderLocations LocateBytes(const QByteArray& bytes) {
  MemorySource source(bytes);
  return LocateVideoHeaderFields(source);
}

TEST(HeaderParse, FallsBackToTheFormatCompressionWhenTheHandlerIsZero) {
  QByteArray bytes = SmallType2Avi("\0\0\0\0");
  EXPECT_EQ(ParseBytes(bytes).codec, "dvsd");
  bytes.replace(FindId(bytes, "strf") + 8 + 16, 4, "CDVC");
  EXPECT_EQ(ParseBytes(bytes).codec, "CDVC");
}

TEST(HeaderParse, WithoutVideoStreamTheCodecIsHashes) {
  const QByteArray audioOnly = Riff(
      "AVI ", {List("hdrl", {List("strl", {Chunk("strh", StreamHeader("auds", "\0\0\0\0", 1, 48000)),
                                            Chunk("strf", PcmFormat(2, 48000, 16))})})});
  const HeaderParse avi = ParseBytes(audioOnly);
  EXPECT_TRUE(avi.opened);
  EXPECT_EQ(avi.videoStream, -1);
  EXPECT_EQ(avi.codec, "####");
  const VideoHeaderLocations at = LocateBytes(audioOnly);
  EXPECT_EQ(at.HandlerPos, -1);
  EXPECT_EQ(at.CompressionPos, -1);
}

TEST(HeaderParse, FirstVideoStreamIsKeptWhileTheLocatorReturnsTheLast) {
  const QByteArray first = SmallType2Avi();
  // An OpenDML extension form that carries a second header list.
  const QByteArray avix =
      Riff("AVIX", {List("hdrl", {List("strl", {Chunk("strh", StreamHeader("vids", "CDVC", 1, 25)),
                                                Chunk("strf", BitmapInfo(720, 576, "CDVC"))})}),
                    List("movi", {Chunk("00dc", QByteArray(10, '\x33')), Chunk("ix00", QByteArray(32, '\0'))})});
  const QByteArray bytes = first + avix;
  const HeaderParse avi = ParseBytes(bytes);
  EXPECT_TRUE(avi.opened);
  EXPECT_EQ(avi.streams, 2u);  // a header list in an AVIX form adds no stream
  EXPECT_EQ(avi.videoStream, 0);
  EXPECT_EQ(avi.codec, "dvsd");
  const VideoHeaderLocations at = LocateBytes(bytes);
  EXPECT_EQ(at.HandlerPos, first.size() + FindId(avix, "strh") + 8 + 4);
  EXPECT_EQ(at.CompressionPos, first.size() + FindId(avix, "strf") + 8 + 16);
}

// A file cut short (a capture that stopped) opens with what it holds.
TEST(HeaderParse, RiffLargerThanTheFileOpensAndItsFieldsAreFound) {
  const QByteArray whole = ReadBytes(ClipPath("type2_pal.avi"));
  const QByteArray cut = whole.left(whole.size() - 1000);
  const HeaderParse avi = ParseBytes(cut);
  EXPECT_TRUE(avi.opened);
  EXPECT_EQ(avi.codec, "dvsd");
  const VideoHeaderLocations at = LocateBytes(cut);
  EXPECT_EQ(at.HandlerPos, FindId(whole, "strh") + 12);
  EXPECT_EQ(at.CompressionPos, FindId(whole, "strf") + 24);
}

TEST(HeaderParse, GarbageBeforeTheFormHidesItAndGarbageAfterIsIgnored) {
  const QByteArray avi = SmallType2Avi();
  const QByteArray junk("garbage!garbage!", 16);

  EXPECT_FALSE(ParseBytes(junk + avi).opened);
  EXPECT_EQ(LocateBytes(junk + avi).HandlerPos, -1);

  const HeaderParse after = ParseBytes(avi + junk);
  EXPECT_TRUE(after.opened);
  EXPECT_EQ(after.codec, "dvsd");
  EXPECT_EQ(LocateBytes(avi + junk).HandlerPos, FindId(avi, "strh") + 12);
}

// Found by fuzzing: a file cut inside its video format gave a codec position
// past the end of the file, and a codec write then changed the handler but
// failed on the format.
TEST(HeaderParse, FieldsOutsideTheirChunkAreNotLocated) {
  const QByteArray good = SmallType2Avi();
  const qint64 strf = FindId(good, "strf");
  const VideoHeaderLocations cut = LocateBytes(good.left(strf + 8 + 10));
  EXPECT_EQ(cut.HandlerPos, FindId(good, "strh") + 12);
  EXPECT_EQ(cut.CompressionPos, -1);

  // A stream header too short to hold dwScale and dwRate.
  const QByteArray shortHeader =
      Riff("AVI ", {List("hdrl", {List("strl", {Chunk("strh", QByteArray("vidsdvsd", 8) + QByteArray(8, '\0')),
                                                Chunk("strf", BitmapInfo(720, 576, "dvsd"))})})});
  const VideoHeaderLocations at = LocateBytes(shortHeader);
  EXPECT_EQ(at.HandlerPos, FindId(shortHeader, "strh") + 12);
  EXPECT_EQ(at.ScalePos, -1);
}

// The chunk is cut at the end of its list and the rest of the file is read.
TEST(HeaderParse, ChunkClaimingMoreThanItsListIsCutToIt) {
  QByteArray bytes = SmallType2Avi();
  const qint64 strf = FindId(bytes, "strf");
  bytes.replace(strf + 4, 4, Le32(5000));  // far past the end of its stream list
  AviReader reader;
  ASSERT_FALSE(reader.Open(std::make_unique<MemorySource>(bytes)));
  // The hand-made idx1 of zeros earns a warning of its own after this one.
  ASSERT_FALSE(reader.Warnings().empty());
  EXPECT_EQ(reader.Warnings()[0].code, AviReadErrc::Truncated);
  EXPECT_EQ(reader.Warnings()[0].offset, strf);
  ASSERT_EQ(reader.Streams().size(), 2u);
  EXPECT_EQ(reader.DeclaredVideoCodec(), FourCCFromText("dvsd"));
  EXPECT_EQ(reader.SampleCount(0), 1);
}

// Inputs that once would make a careless walker read out of bounds, loop or
// recurse without end. Each must give an answer, not a crash or a hang.
TEST(HeaderParse, BadInputGivesAnAnswer) {
  const QByteArray good = SmallType2Avi();
  QByteArray nested;
  for (int i = 0; i < 100000; ++i) nested += QByteArray("LIST", 4) + Le32(0xFFFFFFF0u) + QByteArray("deep", 4);

  struct BadCase {
    const char* name;
    QByteArray bytes;
    bool opened;
  };
  const BadCase cases[] = {
      {"empty", QByteArray(), false},
      {"riff id only", QByteArray("RIFF", 4), false},
      {"riff header only", QByteArray("RIFF", 4) + Le32(4) + "AVI ", false},  // no header list
      {"riff size near 2^32", QByteArray("RIFF", 4) + Le32(0xFFFFFFFFu) + "AVI " + good.mid(12), true},
      {"riff size 3", QByteArray("RIFF", 4) + Le32(3) + "AVI ", false},
      {"list size 2", Riff("AVI ", {ChunkWithSize("LIST", 2, "hd")}), false},
      // A stream header is read as far as the file holds it.
      {"strh size near 2^32",
       good.left(FindId(good, "strh") + 4) + Le32(0xFFFFFFFFu) + good.mid(FindId(good, "strh") + 8), true},
      {"cut in the stream header", good.left(FindId(good, "strh") + 20), true},
      {"cut in a chunk header", good.left(FindId(good, "strf") + 3), true},
      {"not an avi form", Riff("WAVE", {Chunk("fmt ", PcmFormat(2, 48000, 16))}), false},
      {"nested lists claiming 4 GiB", QByteArray("RIFF", 4) + Le32(0xFFFFFFF0u) + "AVI " + nested, false},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseBytes(c.bytes).opened, c.opened);
    const VideoHeaderLocations at = LocateBytes(c.bytes);
    EXPECT_LT(at.HandlerPos, qint64(c.bytes.size()));
    EXPECT_LT(at.CompressionPos, qint64(c.bytes.size()));
  }
}

TEST(HeaderParse, UnreadableFilesAreReported) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing.avi");
  EXPECT_THROW(AviReader().Open(missing), IoError);
  EXPECT_THROW(AviReader().Open(dir.path()), IoError);  // a folder
  EXPECT_EQ(LocateVideoHeaderFields(missing).HandlerPos, -1);
  EXPECT_EQ(LocateVideoHeaderFields(dir.path()).HandlerPos, -1);
}

}  // namespace
}  // namespace tavrin
