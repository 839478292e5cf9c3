// The AVI reader on small files built by hand: the idx1 variants writers
// produce, damaged indexes, lying chunk sizes, streams without formats, and
// the errors of opening and reading.
#include "AviReaderTestSupport.h"
#include "base/IoError.h"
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
using test::ReadStream;

// Stream 0 of the small files: DV video at 25 frames a second with a 720 x 576 bitmap header, so
// its chunks are named "00dc".
QByteArray VideoStreamList() {
  return List("strl",
              {Chunk("strh", StreamHeader("vids", "dvsd", 1, 25)), Chunk("strf", BitmapInfo(720, 576, "dvsd"))});
}

QByteArray AudioStreamList() {
  QByteArray header = StreamHeader("auds", "\0\0\0\0", 1, 48000);
  header.replace(44, 4, Le32(4));  // dwSampleSize: one 16-bit stereo sample
  return List("strl", {Chunk("strh", header), Chunk("strf", PcmFormat(2, 48000, 16))});
}

QByteArray HeaderList() {
  // The avih payload is 56 zero bytes. The video list comes before the audio list, so chunk ids
  // "00.." belong to video and "01.." to audio.
  return List("hdrl", {Chunk("avih", QByteArray(56, '\0')), VideoStreamList(), AudioStreamList()});
}

struct MoviChunk {
  const char* id;
  QByteArray data;
};

// Odd sizes (pad bytes) and a dropped frame (an empty chunk) among them.
const std::vector<MoviChunk> kChunks = {
    {"00dc", QByteArray(41, 'a')}, {"01wb", QByteArray(8, 'b')},  {"00dc", QByteArray()},
    {"01wb", QByteArray(12, 'c')}, {"00dc", QByteArray(43, 'd')},
};

// The "movi" FourCC comes first, then each chunk in the given order, so each chunk's position
// depends on the sizes and pads of the chunks before it.
QByteArray MoviList(const std::vector<MoviChunk>& chunks) {
  QByteArray body("movi");
  for (const MoviChunk& c : chunks) body += Chunk(c.id, c.data);
  return Chunk("LIST", body);
}

// One 16-byte idx1 record: chunk id, flags, offset and payload size, with each number stored as a
// little-endian 32-bit word.
struct Idx1Entry {
  QByteArray id;
  std::uint32_t flags;
  std::uint32_t offset;
  std::uint32_t size;
};

// One entry per chunk, offsets from the "movi" FourCC plus `base`: the first
// chunk header follows the FourCC at 4, each next one 8 + size + pad later.
std::vector<Idx1Entry> Idx1Entries(const std::vector<MoviChunk>& chunks, std::uint32_t base) {
  std::vector<Idx1Entry> entries;
  // 0x10 is the AVIIF_KEYFRAME flag. For kChunks the offsets come out as 4, then 4 + 8 + 41 + 1 =
  // 54, then 54 + 16 = 70, then 70 + 8 = 78 for the empty chunk, then 78 + 20 = 98.
  std::uint32_t offset = 4;
  for (const MoviChunk& c : chunks) {
    const std::uint32_t size = std::uint32_t(c.data.size());
    entries.push_back({QByteArray(c.id, 4), 0x10, base + offset, size});
    offset += 8 + size + (size & 1);
  }
  return entries;
}

QByteArray Idx1Payload(const std::vector<Idx1Entry>& entries) {
  QByteArray b;
  // Four 4-byte fields per entry, so the payload is 16 bytes per entry.
  for (const Idx1Entry& e : entries) b += e.id + Le32(e.flags) + Le32(e.offset) + Le32(e.size);
  return b;
}

// Whatever follows the movi list, such as an idx1 chunk or nothing, goes into the same RIFF form.
QByteArray SmallFile(const QByteArray& afterMovi) { return Riff("AVI ", {HeaderList(), MoviList(kChunks), afterMovi}); }

// Where the data of each chunk of kChunks lies in SmallFile, per stream.
std::vector<std::vector<std::pair<std::int64_t, std::uint32_t>>> ExpectedSamples(const QByteArray& file) {
  std::vector<std::vector<std::pair<std::int64_t, std::uint32_t>>> out(2);
  // The data of each chunk starts 8 bytes after its header, so its file offset is the movi FourCC
  // offset plus the relative offset plus 8. Ids that start with "01" go to the audio stream, all
  // others to video.
  const std::int64_t movi = file.indexOf("movi");
  for (const Idx1Entry& e : Idx1Entries(kChunks, 0))
    out[e.id.startsWith("01") ? 1 : 0].push_back({movi + e.offset + 8, e.size});
  return out;
}

void ExpectSamples(const AviReader& reader, const QByteArray& file) {
  const auto expected = ExpectedSamples(file);
  for (int s = 0; s < 2; ++s) {
    // The ASSERT on the count returns from the function before any sample index can run past what
    // the reader holds.
    ASSERT_EQ(reader.SampleCount(s), std::int64_t(expected[std::size_t(s)].size())) << "stream " << s;
    for (std::size_t n = 0; n < expected[std::size_t(s)].size(); ++n) {
      EXPECT_EQ(reader.Samples(s)[n].offset, expected[std::size_t(s)][n].first) << "stream " << s << " sample " << n;
      EXPECT_EQ(reader.Samples(s)[n].size, expected[std::size_t(s)][n].second) << "stream " << s << " sample " << n;
    }
  }
}

bool HasWarning(const AviReader& reader, AviReadErrc code) {
  return std::any_of(reader.Warnings().begin(), reader.Warnings().end(),
                     [code](const AviReadError& w) { return w.code == code; });
}

// An idx1 variant: a builder for the whole file and the index source the reader is expected to
// settle on.
struct Idx1Case {
  const char* name;
  std::function<QByteArray()> build;
  AviIndexSource source;
};

// Starts from a correct index with relative offsets, lets the case change the entries, then
// appends them as an idx1 chunk after the movi list.
QByteArray WithIdx1(const std::function<void(std::vector<Idx1Entry>&)>& change) {
  auto entries = Idx1Entries(kChunks, 0);
  change(entries);
  return SmallFile(Chunk("idx1", Idx1Payload(entries)));
}

std::uint32_t MoviFourCCOffset() {
  // The idx1 chunk follows the movi list, so its contents cannot move the "movi" FourCC. Adding
  // this offset turns relative offsets into absolute file offsets.
  return std::uint32_t(WithIdx1([](auto&) {}).indexOf("movi"));
}

const Idx1Case kIdx1Cases[] = {
    {"offsets from the movi FourCC, as most writers store them", [] { return WithIdx1([](auto&) {}); },
     AviIndexSource::Idx1},
    {"absolute file offsets, as some older tools store them",
     [] {
       return WithIdx1([](auto& e) {
         for (Idx1Entry& x : e) x.offset += MoviFourCCOffset();
       });
     },
     AviIndexSource::Idx1},
    {"entries of no stream are passed over: 7Fxx, ix00, a rec list, stream 7",
     [] {
       return WithIdx1([](auto& e) {
         // These extra entries are passed over: "7Fxx" and stream 7 name no stream, flag 0x01
         // marks the rec entry as a list, and "ix00" is an index chunk.
         e.insert(e.begin(), {"7Fxx", 0, 0, 0});
         e.insert(e.begin() + 1, {"rec ", 0x01, 4, 100});
         e.push_back({"ix00", 0, 4, 32});
         e.push_back({"07dc", 0x10, 4, 41});
       });
     },
     AviIndexSource::Idx1},
    {"an offset past the end of the file", [] { return WithIdx1([](auto& e) { e.back().offset += 1000000; }); },
     AviIndexSource::MoviScan},
    {"the last frame's entry points at another frame",
     [] { return WithIdx1([](auto& e) { e.back().offset = e.front().offset; }); }, AviIndexSource::MoviScan},
    {"the first entry names the audio stream", [] { return WithIdx1([](auto& e) { e.front().id = "01wb"; }); },
     AviIndexSource::MoviScan},
    {"idx1 cut short",
     [] {
       const QByteArray payload = Idx1Payload(Idx1Entries(kChunks, 0));
       // The size field claims 32 bytes more than the payload holds, which is two entries that are
       // not there.
       return SmallFile(ChunkWithSize("idx1", std::uint32_t(payload.size() + 32), payload));
     },
     AviIndexSource::MoviScan},
    {"no index at all", [] { return SmallFile(QByteArray()); }, AviIndexSource::MoviScan},
};

TEST(AviReaderIdx1, EveryVariantGivesTheSamplesOfTheMoviList) {
  for (const Idx1Case& c : kIdx1Cases) {
    SCOPED_TRACE(c.name);
    const QByteArray file = c.build();
    AviReader reader;
    // OpenBytes returns an error that is false on success.
    ASSERT_FALSE(OpenBytes(reader, file));
    EXPECT_EQ(reader.IndexSource(), c.source);
    // A scan because of a bad index says why; one for want of an index does not.
    EXPECT_EQ(HasWarning(reader, AviReadErrc::BadIndex), c.source == AviIndexSource::MoviScan && file.contains("idx1"));
    ExpectSamples(reader, file);
    const auto frames = ReadStream(reader, 0);
    // All three video chunks are frames, including the empty one, which reads back as an empty
    // array.
    EXPECT_EQ(frames, (std::vector<QByteArray>{kChunks[0].data, kChunks[2].data, kChunks[4].data}));
    EXPECT_EQ(test::Joined(ReadStream(reader, 1)), kChunks[1].data + kChunks[3].data);
  }
}

TEST(AviReaderIdx1, KeyFlagsDroppedFramesAndAudioUnits) {
  AviReader reader;
  // Entry 4 is the last video chunk, so clearing its flags makes video sample 2 a non-key frame.
  ASSERT_FALSE(OpenBytes(reader, WithIdx1([](auto& e) { e[4].flags = 0; })));
  EXPECT_EQ(reader.FrameCount(), 3);  // the empty chunk is a dropped frame, still a frame
  EXPECT_TRUE(reader.Samples(0)[0].key);
  EXPECT_FALSE(reader.Samples(0)[2].key);
  // The largest video chunk is 43 bytes.
  EXPECT_EQ(reader.MaxSampleSize(0), 43u);
  std::vector<std::uint8_t> buffer(64);
  const AviSampleRead dropped = reader.ReadSample(0, 1, buffer);
  EXPECT_FALSE(dropped.error);
  EXPECT_EQ(dropped.size, 0);
  // Audio: 8 + 12 bytes of 4-byte samples = 5 samples; chunk 1 holds 2..4.
  EXPECT_EQ(reader.StreamLength(1), 5);
  // The second audio chunk is 12 bytes, which is 3 samples after the 2 samples of the first chunk.
  // Asking for its stop time gives the sample count, 2, past the last index.
  EXPECT_EQ(reader.StreamDuration(1), 1042);  // 5 / 48000 s = 1041.7 x 100 ns
  const AviSampleTime t = reader.SampleTime(1, 1);
  EXPECT_EQ(t.mediaStart, 2);
  EXPECT_EQ(t.mediaStop, 5);
  EXPECT_EQ(reader.SampleAtTime(1, t.start - 1), 0);
  EXPECT_EQ(reader.SampleAtTime(1, t.start), 1);
  EXPECT_EQ(reader.SampleAtTime(1, t.stop), 2);  // past the end
}

// One damaged size field and the warning it should give. A warning of None means the check is
// skipped.
struct SizeCase {
  const char* name;
  QByteArray file;
  AviReadErrc warning;
  std::int64_t frames;  // samples of stream 0 that remain readable
};

// The small file with its idx1 and with one size field replaced.
QByteArray PatchedSize(const char* id, std::uint32_t size, bool withIdx1 = false) {
  QByteArray file = SmallFile(withIdx1 ? Chunk("idx1", Idx1Payload(Idx1Entries(kChunks, 0))) : QByteArray());
  test::Patch32(file, file.indexOf(id) + (QByteArray(id) == "movi" ? -4 : 4), size);
  return file;
}

TEST(AviReaderSizes, ZeroAndHugeSizesKeepWhatCanBeRead) {
  QByteArray hugeLast = SmallFile(QByteArray());
  // The last video chunk claims nearly 4 GiB, so it is lost and only 2 frames remain.
  test::Patch32(hugeLast, hugeLast.lastIndexOf("00dc") + 4, 0xFFFFFFF0u);
  QByteArray garbage = SmallFile(QByteArray());
  // The id of the last video chunk is replaced by four non-text bytes, so the walk stops there
  // with a BadChunk warning.
  garbage.replace(garbage.lastIndexOf("00dc"), 4, QByteArray("\x01\x02\x03\x04", 4));
  const SizeCase cases[] = {
      {"RIFF size 0: the form runs to the end of the file", PatchedSize("RIFF", 0, true), AviReadErrc::Truncated, 3},
      {"RIFF size past the end of the file", PatchedSize("RIFF", 0xFFFFFFF0u, true), AviReadErrc::Truncated, 3},
      {"movi list of size 0, from a writer that never closed the file", PatchedSize("movi", 0), AviReadErrc::None, 3},
      {"the last chunk claims 4 GiB", hugeLast, AviReadErrc::Truncated, 2},
      {"the last chunk header is garbage", garbage, AviReadErrc::BadChunk, 2},
      {"strf claims more than its stream list holds", PatchedSize("strf", 0x7FFFFFFFu, true), AviReadErrc::Truncated,
       3},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    AviReader reader;
    ASSERT_FALSE(OpenBytes(reader, c.file));
    ASSERT_EQ(reader.Streams().size(), 2u);
    EXPECT_TRUE(c.warning == AviReadErrc::None || HasWarning(reader, c.warning));
    EXPECT_EQ(reader.FrameCount(), c.frames);
    const auto frames = ReadStream(reader, 0);
    // The frames that remain are the video chunks 0, 2 and 4 of kChunks, in order.
    for (std::size_t n = 0; n < frames.size(); ++n) EXPECT_EQ(frames[n], kChunks[2 * n].data);
  }
}

TEST(AviReaderSizes, RecListsAreWalkedInto) {
  // Chunks inside rec lists are taken in file order and shared out to their streams.
  const QByteArray movi =
      Chunk("LIST", QByteArray("movi") + List("rec ", {Chunk("00dc", "frame0"), Chunk("01wb", "pcm0")}) +
                        List("rec ", {Chunk("00dc", "frame1"), Chunk("01wb", "pcm1")}));
  AviReader reader;
  ASSERT_FALSE(OpenBytes(reader, Riff("AVI ", {HeaderList(), movi})));
  EXPECT_EQ(ReadStream(reader, 0), (std::vector<QByteArray>{"frame0", "frame1"}));
  EXPECT_EQ(ReadStream(reader, 1), (std::vector<QByteArray>{"pcm0", "pcm1"}));
}

TEST(AviReaderHeaders, StreamsWithoutFormatOrHeaderAreListed) {
  // Stream 0 has a header but no format, stream 1 a format but no header, and stream 2 a strh cut
  // to 20 bytes, so its dwScale and dwRate are gone.
  const QByteArray header = List(
      "hdrl", {Chunk("avih", QByteArray(56, '\0')), List("strl", {Chunk("strh", StreamHeader("vids", "dvsd", 1, 25))}),
               List("strl", {Chunk("strf", PcmFormat(2, 48000, 16))}),
               List("strl", {Chunk("strh", StreamHeader("auds", "\0\0\0\0", 1, 48000).left(20))})});
  const QByteArray movi = MoviList({{"00dc", "v0"}, {"01wb", "x0"}, {"02wb", "a0"}, {"00dc", "v1"}});
  AviReader reader;
  ASSERT_FALSE(OpenBytes(reader, Riff("AVI ", {header, movi})));
  ASSERT_EQ(reader.Streams().size(), 3u);
  const AviStreamInfo& video = reader.Streams()[0];
  EXPECT_TRUE(video.hasHeader);
  EXPECT_TRUE(video.format.empty());
  EXPECT_FALSE(video.bitmapInfo.has_value());
  EXPECT_FALSE(reader.Streams()[1].hasHeader);
  EXPECT_EQ(reader.Streams()[1].format.size(), 18u);
  EXPECT_FALSE(reader.Streams()[1].waveFormat.has_value());  // no stream type says what it is
  // A short strh keeps what it has: type and handler, scale and rate cut off.
  EXPECT_EQ(reader.Streams()[2].Type(), avi::kAuds);
  EXPECT_EQ(reader.Streams()[2].header.rate, 0u);
  // A zero rate gives a duration of 0.
  EXPECT_EQ(reader.StreamDuration(2), 0);
  EXPECT_EQ(reader.VideoStream(), 0);
  EXPECT_EQ(ReadStream(reader, 0), (std::vector<QByteArray>{"v0", "v1"}));
  EXPECT_EQ(ReadStream(reader, 1), (std::vector<QByteArray>{"x0"}));
  // Two frames at 25 a second: 2 x 400000 x 100 ns.
  EXPECT_EQ(reader.StreamDuration(0), 800000);
}

TEST(AviReaderHeaders, DvInfoAfterTheBitmapHeaderAndInfoTexts) {
  AviReader reader;
  ASSERT_FALSE(OpenBytes(reader, SmallType2Avi()));
  const AviStreamInfo& video = reader.Streams()[0];
  // The 0x11111111 values are the DVINFO words that SmallType2Avi writes after the bitmap header.
  ASSERT_TRUE(video.dvInfo.has_value());
  EXPECT_EQ(video.dvInfo->aauxSrc, 0x11111111u);
  EXPECT_EQ(video.dvInfo->vauxSrc, 0x11111111u);
  EXPECT_EQ(reader.InfoText(MakeFourCC('I', 'S', 'F', 'T')), QStringLiteral("Made by hand"));
  // Its idx1 is 16 zero bytes, an entry of no stream: the movi list is walked.
  EXPECT_EQ(reader.IndexSource(), AviIndexSource::MoviScan);
  // Only one video frame of 144 bytes is in the movi list.
  EXPECT_EQ(reader.FrameCount(), 1);
  EXPECT_EQ(reader.MaxSampleSize(0), 144u);

  // A codec that is no DV: the bytes after the header are not a DVINFO.
  ASSERT_FALSE(OpenBytes(reader, SmallType2Avi("xvid")));
  // The handler is "xvid", but biCompression is still dvsd, so the trailing bytes are still read
  // as a DVINFO.
  EXPECT_TRUE(reader.Streams()[0].dvInfo.has_value());  // biCompression still says dvsd
  QByteArray other = SmallType2Avi("xvid");
  // The first "dvsd" left in this file is the biCompression field. Once it is renamed, the 72-byte
  // format is the 40-byte header plus 32 bytes kept as they are.
  other.replace(other.indexOf("dvsd"), 4, "XVID");
  ASSERT_FALSE(OpenBytes(reader, other));
  EXPECT_FALSE(reader.Streams()[0].dvInfo.has_value());
  EXPECT_EQ(reader.Streams()[0].format.size(), 72u);
}

TEST(AviReaderErrors, FilesThatCannotBeOpened) {
  const QByteArray noStreams = Riff("AVI ", {List("hdrl", {Chunk("avih", QByteArray(56, '\0'))}), MoviList(kChunks)});
  const struct {
    const char* name;
    QByteArray file;
    AviReadErrc code;
  } cases[] = {
      {"empty", QByteArray(), AviReadErrc::NotAvi},
      {"a WAV file", Riff("WAVE", {Chunk("fmt ", PcmFormat(2, 48000, 16))}), AviReadErrc::NotAvi},
      {"raw DV", QByteArray(144000, '\x1f'), AviReadErrc::NotAvi},
      {"no header list", Riff("AVI ", {MoviList(kChunks)}), AviReadErrc::NoHeaderList},
      {"a header list without streams", noStreams, AviReadErrc::NoStreams},
      {"cut inside the main header", SmallFile(QByteArray()).left(60), AviReadErrc::NoStreams},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AviReader reader;
    const AviReadError error = OpenBytes(reader, c.file);
    EXPECT_EQ(error.code, c.code);
    // Every failure carries a text. The reader stays closed, and any read reports NotOpen.
    EXPECT_FALSE(error.text.isEmpty());
    EXPECT_FALSE(reader.IsOpen());
    std::uint8_t buffer[16];
    EXPECT_EQ(reader.ReadSample(0, 0, buffer).error.code, AviReadErrc::NotOpen);
  }
  AviReader reader;
  // A path that cannot be opened throws IoError instead of returning an error.
  EXPECT_THROW(reader.Open(QStringLiteral("/nonexistent/file.avi")), IoError);
}

TEST(AviReaderErrors, ReadRequestsThatCannotBeMet) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("small.avi"));
  const QByteArray file = SmallFile(Chunk("idx1", Idx1Payload(Idx1Entries(kChunks, 0))));
  WriteBytes(path, file);
  AviReader reader;
  ASSERT_FALSE(reader.Open(path));
  std::vector<std::uint8_t> buffer(43);

  // Frame 2 is 43 bytes, so a 42-byte buffer is refused, and size reports the 43 bytes needed.
  const AviSampleRead small = reader.ReadSample(0, 2, std::span(buffer).first(42));
  EXPECT_EQ(small.error.code, AviReadErrc::BufferTooSmall);
  EXPECT_EQ(small.size, 43);
  // Stream 0 has samples 0 to 2 only, and there is no stream 2.
  EXPECT_EQ(reader.ReadSample(0, 3, buffer).error.code, AviReadErrc::NoSuchSample);
  EXPECT_EQ(reader.ReadSample(0, -1, buffer).error.code, AviReadErrc::NoSuchSample);
  EXPECT_EQ(reader.ReadSample(2, 0, buffer).error.code, AviReadErrc::NoSuchStream);

  // The file shrinks after opening: the last frame is cut in half.
  const AviIndexEntry last = reader.Samples(0)[2];
  // The file is cut 20 bytes into the last frame's data. That frame reports SamplePastEnd at its
  // offset, while earlier frames still read.
  ASSERT_TRUE(QFile::resize(path, last.offset + 20));
  const AviSampleRead cut = reader.ReadSample(0, 2, buffer);
  EXPECT_EQ(cut.error.code, AviReadErrc::SamplePastEnd);
  EXPECT_EQ(cut.error.offset, last.offset);
  EXPECT_FALSE(reader.ReadSample(0, 0, buffer).error);
}

}  // namespace
}  // namespace tavrin::media
