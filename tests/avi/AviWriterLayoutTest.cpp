// The bytes the AVI writer lays down, checked at their offsets. Expected
// offsets are worked out from the chunk sizes in the comments, not taken from
// the writer.
#include "AviWriterTestSupport.h"

#include <stdexcept>

namespace tavrin::media::test {
namespace {

using avi::DvInfo;

AviWriterOptions SmallSuperIndex() {
  AviWriterOptions o;
  o.superIndexEntries = 4;  // keeps the reserve at 4 x 16 bytes per stream
  return o;
}

TEST(AviWriterLayout, Type1HeaderIndexesAndInfoLieAtTheirOffsets) {
  QTemporaryDir dir(ScratchTemplate());
  const QString path = dir.filePath("t1.avi");
  const std::vector<QByteArray> frames = DvFrames(kPalClip);
  const DvInfo info{1, 2, 3, 4, 5, 6, 0, 0};
  {
    AviWriter w(path, SmallSuperIndex());
    w.AddStream(DvType1Stream(DvSystem::System625_50, info));
    EXPECT_TRUE(w.SetInfo(u"INFO/IBRK", QStringLiteral("abc")));
    EXPECT_TRUE(w.SetInfo(u"INFO/ISFT", QStringLiteral("Tavrin")));
    for (int n = 0; n < 3; ++n) w.WriteSample(0, Bytes(frames[std::size_t(n)]));
    w.Close();
  }
  const QByteArray b = ReadBytes(path);

  // RIFF 'AVI ' (0) > LIST hdrl (12) > avih (24, data 32..88)
  EXPECT_EQ(Id(b, 0), "RIFF");
  EXPECT_EQ(Id(b, 8), "AVI ");
  EXPECT_EQ(Id(b, 12), "LIST");
  EXPECT_EQ(Id(b, 20), "hdrl");
  EXPECT_EQ(Id(b, 24), "avih");
  EXPECT_EQ(At32(b, 28), 56u);
  EXPECT_EQ(At32(b, 32), 40000u);    // microseconds per frame at 25 fps
  EXPECT_EQ(At32(b, 36), 3600000u);  // 144000 bytes x 25
  EXPECT_EQ(At32(b, 44), 0x810u);    // has index, trust chunk types; one stream: not interleaved
  EXPECT_EQ(At32(b, 48), 3u);        // frames in the first form
  EXPECT_EQ(At32(b, 56), 1u);        // streams
  EXPECT_EQ(At32(b, 60), 144000u);   // suggested buffer
  EXPECT_EQ(At32(b, 64), 720u);
  EXPECT_EQ(At32(b, 68), 576u);

  // LIST strl (88) > strh (100, data 108..164)
  EXPECT_EQ(Id(b, 96), "strl");
  EXPECT_EQ(Id(b, 100), "strh");
  EXPECT_EQ(Id(b, 108), "iavs");
  EXPECT_EQ(Id(b, 112), "dvsd");
  EXPECT_EQ(At32(b, 128), 1u);   // scale
  EXPECT_EQ(At32(b, 132), 25u);  // rate
  EXPECT_EQ(At32(b, 140), 3u);   // length
  EXPECT_EQ(At32(b, 144), 144000u);
  EXPECT_EQ(At16(b, 160), 720u);  // rcFrame right, bottom
  EXPECT_EQ(At16(b, 162), 576u);
  // strf (164): the DVINFO, 32 bytes
  EXPECT_EQ(Id(b, 164), "strf");
  EXPECT_EQ(At32(b, 168), 32u);
  EXPECT_EQ(At32(b, 172), 1u);
  EXPECT_EQ(At32(b, 192), 6u);
  // indx (204): 24-byte head and one entry in use; JUNK (252) keeps the
  // room of the other three: 3 x 16 bytes.
  EXPECT_EQ(Id(b, 204), "indx");
  EXPECT_EQ(At32(b, 208), 24u + 16u);
  EXPECT_EQ(At16(b, 212), 4u);  // longs per entry
  EXPECT_EQ(b[215], 0);         // index of indexes
  EXPECT_EQ(At32(b, 216), 1u);
  EXPECT_EQ(Id(b, 220), "00__");
  EXPECT_EQ(Id(b, 252), "JUNK");
  EXPECT_EQ(At32(b, 256), 48u);
  // strl size: 4 + strh 64 + strf 40 + indx 48 + JUNK 56
  EXPECT_EQ(At32(b, 92), 212u);

  // LIST odml (308) > dmlh (320): all frames
  EXPECT_EQ(Id(b, 316), "odml");
  EXPECT_EQ(Id(b, 320), "dmlh");
  EXPECT_EQ(At32(b, 324), 248u);
  EXPECT_EQ(At32(b, 328), 3u);
  EXPECT_EQ(At32(b, 16), 576u - 20u);  // hdrl ends where odml does

  // LIST INFO (576): IBRK "abc\0" (588), ISFT "Tavrin\0" + pad (600..616)
  EXPECT_EQ(Id(b, 584), "INFO");
  EXPECT_EQ(Id(b, 588), "IBRK");
  EXPECT_EQ(At32(b, 592), 4u);
  EXPECT_EQ(b.mid(596, 4), QByteArray("abc", 4));
  EXPECT_EQ(Id(b, 600), "ISFT");
  EXPECT_EQ(At32(b, 604), 7u);
  EXPECT_EQ(b.mid(608, 8), QByteArray("Tavrin\0\0", 8));
  EXPECT_EQ(At32(b, 580), 616u - 584u);

  // LIST movi (616), its type at 624; frames of 8 + 144000 bytes from 628.
  EXPECT_EQ(Id(b, 624), "movi");
  for (int n = 0; n < 3; ++n) {
    const qsizetype at = 628 + n * 144008;
    EXPECT_EQ(Id(b, at), "00__");
    EXPECT_EQ(At32(b, at + 4), 144000u);
    EXPECT_EQ(b.mid(at + 8, 144000), frames[std::size_t(n)]);
  }
  // ix00 (432652) ends the movi list: base = the movi type, entries point
  // at the data: 636 - 624 = 12, then 144008 further each.
  const qsizetype ix = 628 + 3 * 144008;
  EXPECT_EQ(Id(b, ix), "ix00");
  EXPECT_EQ(At32(b, ix + 4), 24u + 3 * 8);
  EXPECT_EQ(At16(b, ix + 8), 2u);
  EXPECT_EQ(b[ix + 11], 1);  // index of chunks
  EXPECT_EQ(At32(b, ix + 12), 3u);
  EXPECT_EQ(Id(b, ix + 16), "00__");
  EXPECT_EQ(At64(b, ix + 20), 624u);
  EXPECT_EQ(At32(b, ix + 32), 12u);
  EXPECT_EQ(At32(b, ix + 36), 144000u);
  EXPECT_EQ(At32(b, ix + 40), 12u + 144008u);
  const qsizetype moviEnd = ix + 56;
  EXPECT_EQ(At32(b, 620), std::uint32_t(moviEnd - 624));
  // The super index entry: the ix00 chunk, its size and the frames it covers.
  EXPECT_EQ(At64(b, 236), std::uint64_t(ix));
  EXPECT_EQ(At32(b, 244), 56u);
  EXPECT_EQ(At32(b, 248), 3u);

  // idx1 after the movi list: offsets of the chunk headers from the movi type.
  EXPECT_EQ(Id(b, moviEnd), "idx1");
  EXPECT_EQ(At32(b, moviEnd + 4), 3u * 16);
  for (int n = 0; n < 3; ++n) {
    const qsizetype e = moviEnd + 8 + 16 * n;
    EXPECT_EQ(Id(b, e), "00__");
    EXPECT_EQ(At32(b, e + 4), 0x10u);  // key frame
    EXPECT_EQ(At32(b, e + 8), 4u + std::uint32_t(n) * 144008u);
    EXPECT_EQ(At32(b, e + 12), 144000u);
  }
  EXPECT_EQ(b.size(), moviEnd + 8 + 48);
  EXPECT_EQ(At32(b, 4), std::uint32_t(b.size() - 8));
}

TEST(AviWriterLayout, Type2StreamsCarryBitmapInfoDvInfoAndWaveFormat) {
  QTemporaryDir dir(ScratchTemplate());
  const QString path = dir.filePath("t2.avi");
  WriteRequest r;
  r.audioStreams = 1;
  r.closeAfter = 2;
  r.options = SmallSuperIndex();
  WriteDvAvi(path, r);
  const QByteArray b = ReadBytes(path);

  EXPECT_EQ(At32(b, 44), 0x910u);  // interleaved too: two streams
  EXPECT_EQ(At32(b, 36), 3600000u + 192000u);
  // Video strl (88): strh data at 108, strf at 164 with 40 + 32 bytes.
  EXPECT_EQ(Id(b, 108), "vids");
  EXPECT_EQ(Id(b, 112), "dvsd");
  EXPECT_EQ(At32(b, 168), 72u);
  EXPECT_EQ(At32(b, 172), 40u);  // biSize: the DVINFO follows the BITMAPINFOHEADER
  EXPECT_EQ(At32(b, 176), 720u);
  EXPECT_EQ(At32(b, 180), 576u);
  EXPECT_EQ(At16(b, 184), 1u);
  EXPECT_EQ(At16(b, 186), 24u);
  EXPECT_EQ(Id(b, 188), "dvsd");
  EXPECT_EQ(At32(b, 192), 144000u);
  EXPECT_EQ(At32(b, 212), 0x80e000d8u);  // the frame's AAUX source pack
  // indx (244) right after the 72 format bytes; with its JUNK reserve of 40 +
  // 4 x 16 bytes it ends the list at 348.
  EXPECT_EQ(Id(b, 244), "indx");
  EXPECT_EQ(Id(b, 260), "00dc");
  EXPECT_EQ(At32(b, 92), 348u - 96u);
  // Audio strl (348): strh data at 368..424.
  EXPECT_EQ(Id(b, 356), "strl");
  EXPECT_EQ(Id(b, 368), "auds");
  EXPECT_EQ(At32(b, 388), 4u);          // scale: one block
  EXPECT_EQ(At32(b, 392), 192000u);     // rate: bytes per second
  EXPECT_EQ(At32(b, 400), 2u * 1920u);  // length in blocks
  EXPECT_EQ(At32(b, 404), 7680u);       // suggested buffer: one chunk
  EXPECT_EQ(At32(b, 412), 4u);          // sample size
  // strf (424): WAVEFORMATEX, 18 bytes, so the indx after it sits at 450.
  EXPECT_EQ(Id(b, 424), "strf");
  EXPECT_EQ(At32(b, 428), 18u);
  EXPECT_EQ(At16(b, 432), 1u);  // PCM
  EXPECT_EQ(At16(b, 434), 2u);
  EXPECT_EQ(At32(b, 436), 48000u);
  EXPECT_EQ(At32(b, 440), 192000u);
  EXPECT_EQ(At16(b, 444), 4u);
  EXPECT_EQ(At16(b, 446), 16u);
  EXPECT_EQ(Id(b, 450), "indx");
  EXPECT_EQ(Id(b, 466), "01wb");
}

TEST(AviWriterLayout, DvInfoHoldsThePacksOfEachHalfOfTheFrame) {
  // Read off the clip's first frame: AAUX packs 50 d8 00 e0 80 and
  // 51 1c cf a0 ff in sequence 0, 50 d8 01 e0 80 in sequence 6 (second
  // half), VAUX 60 ff ff e0 ff and 61 3f c8 fc ff.
  const DvInfo info = DvInfoFromFrame(Bytes(DvFrames(kPalClip).front()));
  EXPECT_EQ(info.aauxSrc, 0x80e000d8u);
  EXPECT_EQ(info.aauxCtl, 0xffa0cf1cu);
  EXPECT_EQ(info.aauxSrc1, 0x80e001d8u);
  EXPECT_EQ(info.aauxCtl1, 0xffa0cf1cu);
  EXPECT_EQ(info.vauxSrc, 0xffe0ffffu);
  EXPECT_EQ(info.vauxCtl, 0xfffcc83fu);

  // A buffer without packs: every field reads as an empty pack.
  const DvInfo none = DvInfoFromFrame(Bytes(QByteArray(144000, '\0')));
  EXPECT_EQ(none.aauxSrc, 0xFFFFFFFFu);
  EXPECT_EQ(none.vauxCtl, 0xFFFFFFFFu);
}

TEST(AviWriterLayout, InfoEntriesNeedAFourCharacterNameBeforeTheFirstSample) {
  QTemporaryDir dir(ScratchTemplate());
  AviWriter w(dir.filePath("info.avi"));
  w.AddStream(PcmAudioStream(48000, 2));
  struct Case {
    const char16_t* name;
    bool accepted;
  };
  const Case cases[] = {{u"INFO/IBRK", true}, {u"INFO/ISFT", true},  {u"INFO/IBR", false},
                        {u"INFO/IBRKX", false}, {u"info/IBRK", false}, {u"IBRK", false},
                        {u"INFO/IB\u00e9K", false}};
  for (const Case& c : cases)
    EXPECT_EQ(w.SetInfo(c.name, QStringLiteral("x")), c.accepted) << QStringView(c.name).toString().toStdString();
  EXPECT_TRUE(w.SetInfo(u"INFO/IBRK", QStringLiteral("Datecode overwritten \u00e9")));  // replaces "x"
  const QByteArray pcm(400, '\1');
  w.WriteSample(0, Bytes(pcm));
  EXPECT_FALSE(w.SetInfo(u"INFO/ICMT", QStringLiteral("too late")));
  EXPECT_THROW(w.AddStream(PcmAudioStream(48000, 2)), std::logic_error);
  w.Close();
  EXPECT_THROW(w.WriteSample(0, Bytes(pcm)), std::logic_error);

  AviReader reader;
  ASSERT_FALSE(reader.Open(dir.filePath("info.avi")));
  ASSERT_EQ(reader.Info().size(), 2u);
  EXPECT_EQ(reader.InfoText(MakeFourCC('I', 'B', 'R', 'K')), QStringLiteral("Datecode overwritten \u00e9"));
  EXPECT_EQ(reader.InfoText(MakeFourCC('I', 'S', 'F', 'T')), QStringLiteral("x"));
}

TEST(AviWriterLayout, ChunkIdsFollowTheStreamTypeUnlessGiven) {
  QTemporaryDir dir(ScratchTemplate());
  const QString path = dir.filePath("ids.avi");
  struct Case {
    const char* type;
    QByteArray format;
    std::array<char, 2> suffix;
    const char* id;
  };
  QByteArray rgb(40, '\0');  // BITMAPINFOHEADER, biCompression 0 (BI_RGB) at 16
  QByteArray mjpg = rgb;
  mjpg.replace(16, 4, "MJPG");
  const Case cases[] = {{"vids", rgb, {}, "00db"},   {"vids", mjpg, {}, "01dc"},
                        {"auds", {}, {}, "02wb"},    {"iavs", {}, {}, "03__"},
                        {"txts", {}, {}, "04__"},    {"txts", {}, {'t', 'x'}, "05tx"}};
  {
    AviWriter w(path, SmallSuperIndex());
    for (const Case& c : cases) {
      AviStreamSpec stream;
      stream.type = MakeFourCC(c.type[0], c.type[1], c.type[2], c.type[3]);
      stream.rate = 10;
      stream.format.assign(c.format.begin(), c.format.end());
      stream.chunkSuffix = c.suffix;
      w.AddStream(stream);
    }
    const QByteArray one("z");
    for (int s = 0; s < 6; ++s) w.WriteSample(s, Bytes(one));
  }
  AviReader reader;
  ASSERT_FALSE(reader.Open(path));
  ASSERT_EQ(reader.Streams().size(), 6u);
  const QByteArray b = ReadBytes(path);
  // Each one-byte sample takes 8 + 1 + pad; the first follows the movi type.
  const qsizetype movi = b.indexOf("movi");
  for (int s = 0; s < 6; ++s) {
    EXPECT_EQ(Id(b, movi + 4 + 10 * s), cases[s].id);
    EXPECT_EQ(reader.SampleCount(s), 1);
  }
}

TEST(AviWriterLayout, BadStreamsAndSamplesAreRefused) {
  QTemporaryDir dir(ScratchTemplate());
  AviWriter w(dir.filePath("bad.avi"));
  AviStreamSpec noRate;
  noRate.type = avi::kVids;
  EXPECT_THROW(w.AddStream(noRate), std::invalid_argument);
  w.AddStream(PcmAudioStream(48000, 2));
  const QByteArray pcm(4, '\0');
  EXPECT_THROW(w.WriteSample(1, Bytes(pcm)), std::invalid_argument);
  EXPECT_THROW(w.WriteSample(-1, Bytes(pcm)), std::invalid_argument);
  EXPECT_THROW(AviWriter(dir.filePath("no/such/folder/x.avi")), IoError);
  AviWriterOptions tooLarge;
  tooLarge.formLimit = std::int64_t(3) << 30;  // idx1 and ix## offsets would not fit 32 bits
  EXPECT_THROW(AviWriter(dir.filePath("y.avi"), tooLarge), std::invalid_argument);
}

}  // namespace
}  // namespace tavrin::media::test
