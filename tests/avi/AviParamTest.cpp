/*
 * Tests TAviParam, which parses an AVI from a path or a MemorySource into Valid, Streams,
 * VideoStream and CodecFourCC, and LocateVideoHeaderFields, which returns the file positions of
 * the stream handler, dwScale and biCompression fields, or -1 for each one it cannot find. Every
 * expected position is derived with FindId, a plain byte search, so the answers never come from
 * the walkers under test. Real clips come first, then hand-built RIFF bytes, then damaged inputs
 * that must give an answer without a crash or a hang.
 */
#include "avi/AviParam.h"
#include "avi/VideoHeaderFields.h"
#include "base/ByteSource.h"
#include "base/IoError.h"
#include "support/RiffBuilder.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace test;

// Offset of the n-th occurrence of a chunk id, found by a plain byte search:
// an answer that does not depend on our walkers.
qint64 FindId(const QByteArray& bytes, const char* id, int n = 1) {
  // Each search starts one byte past the previous hit, and the first one starts at 0. For example,
  // with n = 2 the result is the second "strh". When the id is absent and n is 1, the result is
  // -1.
  qint64 at = -1;
  for (int i = 0; i < n; ++i) at = bytes.indexOf(QByteArray(id, 4), at + 1);
  return at;
}

struct ClipCase {
  const char* clip;
  const char* codec;
  int streams;
  bool compressionFound;  // type 1 has no BITMAPINFOHEADER
  // Expected dwScale and dwRate of the video stream header: rate / scale is the frame rate, so 25
  // / 1 for PAL and 30000 / 1001 for NTSC.
  std::uint32_t scale, rate;
};

TEST(AviParam, ReadsFilesMadeByFfmpegAndDvgrab) {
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
    const TAviParam avi(path);
    EXPECT_TRUE(avi.Valid);
    EXPECT_EQ(int(avi.Streams.size()), c.streams);
    EXPECT_EQ(avi.VideoStream, 0);
    EXPECT_EQ(avi.CodecFourCC(), c.codec);

    const VideoHeaderLocations at = LocateVideoHeaderFields(path);
    const qint64 strh = FindId(bytes, "strh");
    // Plus 8 skips the chunk id and size. The handler follows the 4-byte fccType, and dwScale sits
    // 20 bytes into the stream header.
    EXPECT_EQ(at.HandlerPos, strh + 8 + 4);
    EXPECT_EQ(at.ScalePos, strh + 8 + 20);
    // biCompression lies 16 bytes into the BITMAPINFOHEADER, after biSize, biWidth, biHeight (4
    // bytes each), biPlanes and biBitCount (2 bytes each).
    EXPECT_EQ(at.CompressionPos, c.compressionFound ? FindId(bytes, "strf") + 8 + 16 : -1);
    // dwScale and dwRate are adjacent little-endian 32-bit words, so 8 bytes from ScalePos hold
    // both.
    EXPECT_EQ(bytes.mid(at.ScalePos, 8), Le32(c.scale) + Le32(c.rate));
  }
}

TAviParam ParseBytes(const QByteArray& bytes) {
  MemorySource source(bytes);
  return TAviParam(source);
}

VideoHeaderLocations LocateBytes(const QByteArray& bytes) {
  MemorySource source(bytes);
  return LocateVideoHeaderFields(source);
}

TEST(AviParam, FallsBackToTheFormatCompressionWhenTheHandlerIsZero) {
  // With a zero handler the codec comes from biCompression, so rewriting that field alone changes
  // the answer.
  QByteArray bytes = SmallType2Avi("\0\0\0\0");
  EXPECT_EQ(ParseBytes(bytes).CodecFourCC(), "dvsd");
  bytes.replace(FindId(bytes, "strf") + 8 + 16, 4, "CDVC");
  EXPECT_EQ(ParseBytes(bytes).CodecFourCC(), "CDVC");
}

TEST(AviParam, WithoutVideoStreamTheCodecIsHashes) {
  // A file whose only stream is audio: there is no video stream, so the codec is "####" and
  // neither field is located.
  const QByteArray audioOnly = Riff(
      "AVI ", {List("hdrl", {List("strl", {Chunk("strh", StreamHeader("auds", "\0\0\0\0", 1, 48000)),
                                            Chunk("strf", PcmFormat(2, 48000, 16))})})});
  const TAviParam avi = ParseBytes(audioOnly);
  EXPECT_TRUE(avi.Valid);
  EXPECT_EQ(avi.VideoStream, -1);
  EXPECT_EQ(avi.CodecFourCC(), "####");
  const VideoHeaderLocations at = LocateBytes(audioOnly);
  EXPECT_EQ(at.HandlerPos, -1);
  EXPECT_EQ(at.CompressionPos, -1);
}

TEST(AviParam, FirstVideoStreamIsKeptWhileTheLocatorReturnsTheLast) {
  const QByteArray first = SmallType2Avi();
  // An OpenDML extension form that carries a second header list.
  const QByteArray avix =
      Riff("AVIX", {List("hdrl", {List("strl", {Chunk("strh", StreamHeader("vids", "CDVC", 1, 25)),
                                                Chunk("strf", BitmapInfo(720, 576, "CDVC"))})}),
                    List("movi", {Chunk("00dc", QByteArray(10, '\x33')), Chunk("ix00", QByteArray(32, '\0'))})});
  // An appended AVIX form adds a third stream. The parser keeps the first video stream's codec,
  // while the locator reports the fields of the last header list, offset by the size of the first
  // form.
  const QByteArray bytes = first + avix;
  const TAviParam avi = ParseBytes(bytes);
  EXPECT_TRUE(avi.Valid);
  ASSERT_EQ(avi.Streams.size(), 3u);  // the AVIX form was parsed too
  EXPECT_EQ(avi.VideoStream, 0);
  EXPECT_EQ(avi.CodecFourCC(), "dvsd");
  const VideoHeaderLocations at = LocateBytes(bytes);
  EXPECT_EQ(at.HandlerPos, first.size() + FindId(avix, "strh") + 8 + 4);
  EXPECT_EQ(at.CompressionPos, first.size() + FindId(avix, "strf") + 8 + 16);
}

TEST(AviParam, RiffLargerThanTheFileIsInvalidButFieldsAreStillFound) {
  const QByteArray whole = ReadBytes(ClipPath("type2_pal.avi"));
  // Dropping the last 1000 bytes leaves a RIFF size larger than the data. The parse is marked
  // invalid, but the header fields near the start are still found (+12 = 8 + 4, +24 = 8 + 16).
  const QByteArray cut = whole.left(whole.size() - 1000);
  EXPECT_FALSE(ParseBytes(cut).Valid);
  const VideoHeaderLocations at = LocateBytes(cut);
  EXPECT_EQ(at.HandlerPos, FindId(whole, "strh") + 12);
  EXPECT_EQ(at.CompressionPos, FindId(whole, "strf") + 24);
}

TEST(AviParam, GarbageBeforeTheFormHidesItAndGarbageAfterIsIgnored) {
  const QByteArray avi = SmallType2Avi();
  const QByteArray junk("garbage!garbage!", 16);

  // With 16 junk bytes first, no RIFF header starts at offset 0, so nothing is parsed or located.
  // Junk after the form lies outside its size and does not matter.
  const TAviParam before = ParseBytes(junk + avi);
  EXPECT_FALSE(before.Valid);
  EXPECT_EQ(before.CodecFourCC(), "####");
  EXPECT_EQ(LocateBytes(junk + avi).HandlerPos, -1);

  const TAviParam after = ParseBytes(avi + junk);
  EXPECT_TRUE(after.Valid);
  EXPECT_EQ(LocateBytes(avi + junk).HandlerPos, FindId(avi, "strh") + 12);
}

// Found by fuzzing: a file cut inside its video format gave a codec position
// past the end of the file, and a codec write then changed the handler but
// failed on the format.
TEST(AviParam, FieldsOutsideTheirChunkAreNotLocated) {
  const QByteArray good = SmallType2Avi();
  const qint64 strf = FindId(good, "strf");
  // The cut keeps only 10 bytes of the strf payload, so biCompression at 16 is outside the data
  // and is not located, while the handler before it still is.
  const VideoHeaderLocations cut = LocateBytes(good.left(strf + 8 + 10));
  EXPECT_EQ(cut.HandlerPos, FindId(good, "strh") + 12);
  EXPECT_EQ(cut.CompressionPos, -1);

  // A stream header too short to hold dwScale and dwRate.
  const QByteArray shortHeader =
      Riff("AVI ", {List("hdrl", {List("strl", {Chunk("strh", QByteArray("vidsdvsd", 8) + QByteArray(8, '\0')),
                                                Chunk("strf", BitmapInfo(720, 576, "dvsd"))})})});
  // The strh payload is 16 bytes, but dwScale and dwRate need bytes 20 to 28, so ScalePos is -1.
  const VideoHeaderLocations at = LocateBytes(shortHeader);
  EXPECT_EQ(at.HandlerPos, FindId(shortHeader, "strh") + 12);
  EXPECT_EQ(at.ScalePos, -1);
}

TEST(AviParam, ChunkClaimingMoreThanItsListMakesTheFileInvalid) {
  QByteArray bytes = SmallType2Avi();
  const qint64 strf = FindId(bytes, "strf");
  // A strf size of 5000 runs past its strl list, so the file is rejected.
  bytes.replace(strf + 4, 4, Le32(5000));  // far past the end of its stream list
  EXPECT_FALSE(ParseBytes(bytes).Valid);
}

// Inputs that once would make a careless walker read out of bounds, loop or
// recurse without end. Each must give an answer, not a crash or a hang.
TEST(AviParam, BadInputGivesAnAnswer) {
  const QByteArray good = SmallType2Avi();
  QByteArray nested;
  // Each 12-byte LIST header claims nearly 4 GiB and holds the next one: 100000 levels in about
  // 1.2 MB.
  for (int i = 0; i < 100000; ++i) nested += QByteArray("LIST", 4) + Le32(0xFFFFFFF0u) + QByteArray("deep", 4);

  struct BadCase {
    const char* name;
    QByteArray bytes;
    bool valid;
  };
  // "riff header only" is valid because a size of 4 covers exactly the "AVI " form type, while a
  // size of 3 cannot even hold it.
  const BadCase cases[] = {
      {"empty", QByteArray(), false},
      {"riff id only", QByteArray("RIFF", 4), false},
      {"riff header only", QByteArray("RIFF", 4) + Le32(4) + "AVI ", true},
      {"riff size near 2^32", QByteArray("RIFF", 4) + Le32(0xFFFFFFFFu) + "AVI " + good.mid(12), false},
      {"riff size 3", QByteArray("RIFF", 4) + Le32(3) + "AVI ", false},
      {"list size 2", Riff("AVI ", {ChunkWithSize("LIST", 2, "hd")}), false},
      {"strh size near 2^32", good.left(FindId(good, "strh") + 4) + Le32(0xFFFFFFFFu) + good.mid(FindId(good, "strh") + 8), false},
      {"cut in the stream header", good.left(FindId(good, "strh") + 20), false},
      {"cut in a chunk header", good.left(FindId(good, "strf") + 3), false},
      {"not an avi form", Riff("WAVE", {Chunk("fmt ", PcmFormat(2, 48000, 16))}), false},
      {"nested lists claiming 4 GiB", QByteArray("RIFF", 4) + Le32(0xFFFFFFF0u) + "AVI " + nested, false},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseBytes(c.bytes).Valid, c.valid);
    const VideoHeaderLocations at = LocateBytes(c.bytes);
    // A located position must lie inside the bytes. This also holds for -1, so both "not found"
    // and "found" pass.
    EXPECT_LT(at.HandlerPos, qint64(c.bytes.size()));
    EXPECT_LT(at.CompressionPos, qint64(c.bytes.size()));
  }
}

TEST(AviParam, UnreadableFilesAreReported) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing.avi");
  // Constructing from an unreadable path, whether missing or a folder, throws IoError, while the
  // locator returns -1 instead of throwing.
  EXPECT_THROW(TAviParam{missing}, IoError);
  EXPECT_THROW(TAviParam{dir.path()}, IoError);  // a folder
  EXPECT_EQ(LocateVideoHeaderFields(missing).HandlerPos, -1);
  EXPECT_EQ(LocateVideoHeaderFields(dir.path()).HandlerPos, -1);
}

}  // namespace
}  // namespace tavrin
