// The writing end of the pipeline: the file writer's byte offsets and
// seekable stream (what the WAV writer stands on), INFO entries handed to
// the AVI multiplexer as properties, and a stream copied by the tee into
// the multiplexer unchanged.
#include "stages/InfinitePinTee.h"
#include "stages/NullRenderer.h"
#include "media/PipelineTestSupport.h"
#include "media/TestFilters.h"

namespace tavrin::media::test {
namespace {

TEST(StageWriterTest, TheFileWriterPutsSamplesAtTheirByteOffsetsAndOffersASeekableStream) {
  QTemporaryDir dir(PipelineScratch());
  const QString path = dir.filePath(QStringLiteral("bytes.bin"));
  // The file starts as 100 bytes; overwrite mode must discard them, so the final file has only the
  // 16 bytes written below.
  tavrin::test::WriteBytes(path, QByteArray(100, 'x'));  // replaced in overwrite mode
  MediaType stream;
  stream.majorType = MEDIATYPE_Stream;
  stream.subtype = MEDIASUBTYPE_WAVE;
  stream.formatType = FORMAT_None;
  Graph g;
  auto source = std::make_shared<PushSource>(stream, 4);
  auto writer = std::make_shared<FileWriter>();
  g.AddFilter(source, QStringLiteral("source"));
  g.AddFilter(writer, QStringLiteral("destination"));
  ASSERT_EQ(writer->SetFileName(path), S_OK);
  ASSERT_EQ(writer->SetMode(AM_FILE_OVERWRITE), S_OK);
  ASSERT_EQ(g.ConnectDirect(source->Output(), writer->Input()), S_OK);
  ASSERT_EQ(g.Run(), S_OK);
  // Two samples after an 8-byte header room, the second one first.
  for (const auto& [offset, text] : {std::pair{12, "CDEF"}, std::pair{8, "89AB"}}) {
    EXPECT_EQ(source->Push([&](MediaSample& s) {
                std::copy_n(text, 4, s.GetPointer());
                const std::int64_t start = offset, stop = offset + 4;
                s.SetTime(&start, &stop);
              }),
              S_OK);
  }
  // The input pin's byte stream lets a writer go back into the file, here to fill the 8 header
  // bytes after the samples.
  ByteStream* bytes = writer->Input()->Stream();
  ASSERT_NE(bytes, nullptr);
  ASSERT_EQ(bytes->Seek(0), S_OK);
  const std::uint8_t head[] = {'H', 'E', 'A', 'D', 'E', 'R', '!', '!'};
  ASSERT_EQ(bytes->Write(head), S_OK);
  ASSERT_EQ(g.Stop(), S_OK);
  // Traced: bytes 0 to 7 hold HEADER!!, 8 to 11 hold 89AB, and 12 to 15 hold CDEF.
  EXPECT_EQ(tavrin::test::ReadBytes(path), QByteArray("HEADER!!89ABCDEF"));
  // An empty file name is rejected.
  EXPECT_EQ(writer->SetFileName(QString()), E_INVALIDARG);
}

TEST(StageWriterTest, InfoPropertiesGoIntoTheWrittenFile) {
  QTemporaryDir dir(PipelineScratch());
  const QString result = dir.filePath(QStringLiteral("info.avi"));
  Graph g;
  Stages s;
  ASSERT_TRUE(BuildType2Graph(g, s, ClipPath(QStringLiteral("type1_ntsc.avi")), result));
  MediaPropertyBag bag;
  bag.Write(QStringLiteral("INFO/IBRK"), QStringLiteral("1999-12-31 23:59:50"));
  // Only keys under INFO/ are expected to reach the file; this entry is here to sit beside the
  // INFO one.
  bag.Write(QStringLiteral("NotInfo"), QStringLiteral("ignored"));
  // The multiplexer is looked up by the name the graph builder gave it, and the properties are
  // loaded before the run so the file is written with them.
  auto* target = dynamic_cast<PersistMediaPropertyBag*>(g.FindFilterByName(u"avimux"));
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(target->Load(bag), S_OK);
  EXPECT_EQ(RunToEnd(g), EC_COMPLETE);
  AviReader reader;
  ASSERT_FALSE(reader.Open(result));
  EXPECT_EQ(reader.InfoText(MakeFourCC('I', 'B', 'R', 'K')), QStringLiteral("1999-12-31 23:59:50"));
  // ffprobe prints the format tags one per line without section wrappers, so a plain substring
  // test is enough.
  const QString tag = QString::fromUtf8(RunProgram(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format_tags",
                                                                               "-of", "default=nw=1", result})
                                            .out);
  EXPECT_TRUE(tag.contains(QStringLiteral("1999-12-31 23:59:50"))) << qPrintable(tag);
}

TEST(StageWriterTest, TheTeeCopiesTheInterleavedStreamUnchanged) {
  QTemporaryDir dir(PipelineScratch());
  const QString source = ClipPath(QStringLiteral("type1_pal.avi"));
  const QString result = dir.filePath(QStringLiteral("cut.avi"));
  Graph g;
  Stages s;
  auto tee = std::make_shared<InfinitePinTee>();
  auto sink = std::make_shared<NullRenderer>();
  // StartGraph supplies the source, splitter and destination; the tee, sink and multiplexer are
  // added and wired by hand below.
  ASSERT_TRUE(StartGraph(g, s, source, result));
  g.AddFilter(tee, QStringLiteral("infinite"));
  g.AddFilter(sink, QStringLiteral("nullrender"));
  g.AddFilter(s.avimux, QStringLiteral("avimux"));
  // The splitter's first output is the interleaved stream. Tee output 1 goes to multiplexer input
  // 1, and tee output 2 goes to a renderer that counts samples.
  ASSERT_EQ(g.ConnectDirect(Out(*s.avisplitter, 0), In(*tee, 0)), S_OK);
  ASSERT_EQ(g.ConnectDirect(Out(*tee, 1), In(*s.avimux, 1)), S_OK);
  ASSERT_EQ(g.ConnectDirect(Out(*tee, 2), sink->Input()), S_OK);
  ASSERT_EQ(g.ConnectDirect(Out(*s.avimux, 0), s.destination->Input()), S_OK);
  EXPECT_EQ(RunToEnd(g), EC_COMPLETE);
  // All 25 samples also reached the second branch of the tee.
  EXPECT_EQ(sink->SamplesRendered(), 25);
  AviReader in, out;
  ASSERT_FALSE(in.Open(source));
  ASSERT_FALSE(out.Open(result));
  ASSERT_EQ(out.Streams().size(), 1u);
  EXPECT_EQ(out.Streams()[0].Type(), avi::kIavs);
  ASSERT_EQ(out.SampleCount(0), 25);
  std::vector<std::uint8_t> a(144000), b(144000);
  // Each written sample must equal the source sample with the same index.
  for (int n = 0; n < 25; ++n) {
    in.ReadSample(0, n, a);
    out.ReadSample(0, n, b);
    EXPECT_TRUE(a == b) << n;
  }
}

}  // namespace
}  // namespace tavrin::media::test
