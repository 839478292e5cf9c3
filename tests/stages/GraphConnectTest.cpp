// Connections: the pin orders the conversion builders rely on, refusals
// that come back to the caller, "first output the stage accepts" searches,
// cutting and reading connections, and rendered connections that insert a
// decoder for video the next stage cannot take as it is.
#include "stages/AudioDecoderFilter.h"
#include "stages/InfinitePinTee.h"
#include "stages/NullRenderer.h"
#include "media/PipelineTestSupport.h"
#include "media/TestFilters.h"
#include "stages/StandardConverters.h"
#include "stages/VideoDecoderFilter.h"

namespace tavrin::media::test {
namespace {

// Lists each pin as "in:" or "out:" plus its name, in the filter's own index order, so a test can
// compare the whole order as one exact list.
QStringList PinNames(const Filter& f) {
  QStringList names;
  for (int i = 0; i < f.PinCount(); ++i)
    names << QString(f.GetPin(i)->Direction() == PinDirection::Input ? "in:" : "out:") + f.GetPin(i)->Name();
  return names;
}

// Each step adds a filter and reads its pins before and after a connection, because pins are
// picked by index through Out, In and FreeInput, and a new pin's place decides which index the
// next connection must use.
TEST(GraphConnectTest, PinOrdersAreThoseTheBuildersCountOn) {
  QTemporaryDir dir(PipelineScratch());
  Graph g(StandardConverters());
  Stages s;
  ASSERT_TRUE(StartGraph(g, s, ClipPath(QStringLiteral("type2_pal.avi")), dir.filePath(QStringLiteral("o.avi"))));
  // Splitter: one output per stream, the input last.
  EXPECT_EQ(PinNames(*s.avisplitter), QStringList({"out:Stream 00", "out:Stream 01", "in:input pin"}));
  // AVI mux: the output first, a new free input after each connection.
  g.AddFilter(s.avimux, QStringLiteral("avimux"));
  EXPECT_EQ(PinNames(*s.avimux), QStringList({"out:AVI Out", "in:Input 01"}));
  // Connecting splitter output 1 to the muxer's free input adds "Input 02" after the existing
  // pins, so the next free input is always at the end.
  ASSERT_EQ(g.ConnectDirect(Out(*s.avisplitter, 1), FreeInput(*s.avimux)), S_OK);
  EXPECT_EQ(PinNames(*s.avimux), QStringList({"out:AVI Out", "in:Input 01", "in:Input 02"}));
  // DV muxer: video input first, a new free input before the output.
  g.AddFilter(s.dvmuxer, QStringLiteral("dvmuxer"));
  EXPECT_EQ(PinNames(*s.dvmuxer), QStringList({"in:Video", "out:Output"}));
  // Once the video pin is connected, "Audio 1" is inserted before "Output". The output therefore
  // moves to the last index, which is where PipelineCodecTest looks for it with PinCount() - 1.
  ASSERT_EQ(g.ConnectDirect(Out(*s.avisplitter, 0), In(*s.dvmuxer, 0)), S_OK);
  EXPECT_EQ(PinNames(*s.dvmuxer), QStringList({"in:Video", "in:Audio 1", "out:Output"}));
  // The muxer's sound inputs take PCM only; the video output is refused.
  g.AddFilter(s.acm1, QStringLiteral("acm1"));
  EXPECT_EQ(PinNames(*s.acm1), QStringList({"in:Input", "out:Output"}));

  // DV splitter on a type 1 file: input first, then video, then sound.
  Graph g1;
  Stages s1;
  ASSERT_TRUE(StartGraph(g1, s1, ClipPath(QStringLiteral("type1_pal.avi")), dir.filePath(QStringLiteral("p.avi"))));
  g1.AddFilter(s1.dvsplitter, QStringLiteral("dvsplitter"));
  EXPECT_EQ(PinNames(*s1.dvsplitter), QStringList({"in:Input"}));
  // The DV splitter shows only its input until that input is connected; then the video output
  // follows at index 1 and the sound output at index 2.
  ASSERT_EQ(g1.ConnectDirect(Out(*s1.avisplitter, 0), In(*s1.dvsplitter, 0)), S_OK);
  EXPECT_EQ(PinNames(*s1.dvsplitter), QStringList({"in:Input", "out:DVVidOut0", "out:AudOut00"}));
  // An unconnected output reports a connection type with major type GUID_NULL, yet it can still
  // offer a type by index, as the sound output does with index 0 below.
  EXPECT_EQ(Out(*s1.dvsplitter, 1)->ConnectionType().majorType, GUID_NULL);  // not connected yet
  MediaType type;
  ASSERT_EQ(Out(*s1.dvsplitter, 2)->GetMediaType(0, &type), S_OK);
  EXPECT_EQ(type.majorType, MEDIATYPE_Audio);

  // Tee: input first, a new output after each connection.
  auto tee = std::make_shared<InfinitePinTee>();
  auto sink1 = std::make_shared<NullRenderer>(), sink2 = std::make_shared<NullRenderer>();
  g1.AddFilter(tee, QStringLiteral("infinite"));
  g1.AddFilter(sink1, QStringLiteral("n1"));
  g1.AddFilter(sink2, QStringLiteral("n2"));
  // Each connected tee output adds a new free one. After Output1 and Output2 are connected there
  // are four pins: the input, two used outputs and one free output.
  ASSERT_EQ(g1.ConnectDirect(Out(*s1.dvsplitter, 2), In(*tee, 0)), S_OK);
  ASSERT_EQ(g1.ConnectDirect(Out(*tee, 1), sink1->Input()), S_OK);
  EXPECT_EQ(PinNames(*tee), QStringList({"in:Input", "out:Output1", "out:Output2"}));
  ASSERT_EQ(g1.ConnectDirect(Out(*tee, 2), sink2->Input()), S_OK);
  EXPECT_EQ(tee->PinCount(), 4);
}

// The probe's own refusal comes back as VFW_E_TYPE_NOT_ACCEPTED. The copy filter's refusal field
// is set to E_FAIL, and ConnectDirect returns that same code. After a failed attempt, neither side
// is left connected.
TEST(GraphConnectTest, RefusalsComeBackToTheCaller) {
  Graph g(StandardConverters());
  Stages s;
  ASSERT_EQ(s.source->Load(ClipPath(QStringLiteral("mjpeg.avi"))), S_OK);
  g.AddFilter(s.source, QStringLiteral("source"));
  g.AddFilter(s.avisplitter, QStringLiteral("avisplitter"));
  ASSERT_EQ(g.ConnectDirect(s.source->Output(), s.avisplitter->Input()), S_OK);
  auto probe = std::make_shared<DvProbeFilter>();
  auto copy = std::make_shared<RgbCopyFilter>();
  copy->refusal = E_FAIL;
  g.AddFilter(probe, QStringLiteral("probe"));
  g.AddFilter(copy, QStringLiteral("copy"));
  EXPECT_EQ(g.ConnectDirect(Out(*s.avisplitter, 0), probe->Input()), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(g.ConnectDirect(Out(*s.avisplitter, 0), copy->Input()), E_FAIL);
  EXPECT_FALSE(Out(*s.avisplitter, 0)->IsConnected());
  EXPECT_FALSE(probe->Input()->IsConnected());
  // A source that cannot be loaded.
  AsyncFileSource missing;
  EXPECT_EQ(missing.Load(QStringLiteral("/nonexistent/x.avi")), VFW_E_NOT_FOUND);
}

// The first splitter output that the DV filter accepts, as the builders'
// required connections look for it.
int FirstAccepted(const QString& clip) {
  // Returns -2 if the source cannot feed the splitter, -1 if no output is accepted, and otherwise
  // the index of the first accepted output.
  Graph g(StandardConverters());
  Stages s;
  EXPECT_EQ(s.source->Load(clip), S_OK);
  g.AddFilter(s.source, QStringLiteral("source"));
  g.AddFilter(s.avisplitter, QStringLiteral("avisplitter"));
  if (g.ConnectDirect(s.source->Output(), s.avisplitter->Input()) != S_OK) return -2;
  auto probe = std::make_shared<DvProbeFilter>();
  g.AddFilter(probe, QStringLiteral("dv_SceneDetect"));
  // The loop stops one short of PinCount() because the AVI splitter's input is its last pin, as
  // the pin order test shows.
  for (int k = 0; k < s.avisplitter->PinCount() - 1; ++k) {
    // A refused output is skipped, and the next one is tried.
    if (g.ConnectDirect(Out(*s.avisplitter, k), probe->Input()) != S_OK) continue;
    // What is connected can be found and read back, and cut.
    EXPECT_EQ(probe->Input()->ConnectedTo(), Out(*s.avisplitter, k));
    MediaType type;
    EXPECT_EQ(probe->Input()->ConnectionMediaType(&type), S_OK);
    EXPECT_EQ(type.subtype, MEDIASUBTYPE_dvsd);
    // Disconnecting from the input side clears both ends. The input then reports
    // VFW_E_NOT_CONNECTED for its type, and the output reports nullptr as its peer.
    EXPECT_EQ(probe->Input()->Disconnect(), S_OK);
    EXPECT_EQ(probe->Input()->ConnectionMediaType(&type), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(Out(*s.avisplitter, k)->ConnectedTo(), nullptr);
    return k;
  }
  return -1;
}

// Both DV layouts put the DV stream at output 0. The MJPEG clip has no output the probe takes, so
// the search gives -1.
TEST(GraphConnectTest, RequiredConnectionsFindTheDvStreamOrFail) {
  EXPECT_EQ(FirstAccepted(ClipPath(QStringLiteral("type1_pal.avi"))), 0);
  EXPECT_EQ(FirstAccepted(ClipPath(QStringLiteral("type2_ntsc.avi"))), 0);
  EXPECT_EQ(FirstAccepted(ClipPath(QStringLiteral("mjpeg.avi"))), -1);
}

// A duplicate name is still added, with S_FALSE and a " 0001" suffix. Adding the same filter
// object again is E_INVALIDARG. Lookup by name finds only the filter holding that exact name, and
// a second removal gives VFW_E_NOT_FOUND.
TEST(GraphConnectTest, FiltersAreFoundByNameAndNamesStayUnique) {
  Graph g(StandardConverters());
  auto a = std::make_shared<NullRenderer>(), b = std::make_shared<NullRenderer>();
  EXPECT_EQ(g.AddFilter(a, QStringLiteral("nullrender")), S_OK);
  EXPECT_EQ(g.AddFilter(b, QStringLiteral("nullrender")), S_FALSE);
  EXPECT_EQ(b->Name(), QStringLiteral("nullrender 0001"));
  EXPECT_EQ(g.AddFilter(a, QStringLiteral("again")), E_INVALIDARG);
  EXPECT_EQ(g.FindFilterByName(u"nullrender"), a.get());
  EXPECT_EQ(g.RemoveFilter(a.get()), S_OK);
  EXPECT_EQ(g.FindFilterByName(u"nullrender"), nullptr);
  EXPECT_EQ(g.RemoveFilter(a.get()), VFW_E_NOT_FOUND);
}

struct RenderCase {
  const char* name;
  // Options passed to ffmpeg after the frame count; they choose the codec that makes the clip.
  QStringList encoder;  // ffmpeg options for the video
  int frames;
};

class GraphRenderTest : public ::testing::TestWithParam<RenderCase> {};

void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

// The copy filter refuses the compressed video when connected directly, so the S_OK from
// RenderStream shows that a decoder was placed in between.
TEST_P(GraphRenderTest, ARenderedConnectionInsertsTheDecoder) {
  QTemporaryDir dir(PipelineScratch());
  const QString clip = dir.filePath(QStringLiteral("clip.avi"));
  const tavrin::test::ProcessResult made =
      RunProgram(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                                       "testsrc=size=320x240:rate=25", "-frames:v",
                                                       QString::number(GetParam().frames)}
                                               << GetParam().encoder << QStringList{"-f", "avi", clip});
  ASSERT_EQ(made.exitCode, 0) << made.err.constData();
  Graph g(StandardConverters());
  Stages s;
  ASSERT_EQ(s.source->Load(clip), S_OK);
  g.AddFilter(s.source, QStringLiteral("source"));
  g.AddFilter(s.avisplitter, QStringLiteral("avisplitter"));
  ASSERT_EQ(g.ConnectDirect(s.source->Output(), s.avisplitter->Input()), S_OK);
  auto copy = std::make_shared<RgbCopyFilter>();
  auto sink = std::make_shared<RecordingSink>();
  g.AddFilter(copy, QStringLiteral("overlay"));
  g.AddFilter(sink, QStringLiteral("sink"));
  EXPECT_EQ(g.ConnectDirect(Out(*s.avisplitter, 0), copy->Input()), VFW_E_TYPE_NOT_ACCEPTED);
  ASSERT_EQ(g.RenderStream(nullptr, s.avisplitter.get(), copy.get(), sink.get()), S_OK);
  // The decoder sits between the splitter and the filter, which gets RGB24.
  auto* decoder = dynamic_cast<VideoDecoderFilter*>(Out(*s.avisplitter, 0)->ConnectedTo()->Owner());
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->Output()->ConnectedTo(), copy->Input());
  EXPECT_EQ(copy->Input()->ConnectionType().subtype, MEDIASUBTYPE_RGB24);
  // Source, splitter, decoder, copy and sink make five, so exactly one filter was inserted.
  EXPECT_EQ(g.Filters().size(), 5u);
  EXPECT_EQ(RunToEnd(g), EC_COMPLETE);
  // Every picture arrives, those held back by the codec included, in order.
  const std::vector<RecordingSink::Seen> seen = sink->Samples();
  ASSERT_EQ(int(seen.size()), GetParam().frames);
  for (std::size_t n = 0; n < seen.size(); ++n) {
    // 320 × 240 pictures at 3 bytes a pixel come to 230400 bytes. A 960-byte row is already a
    // multiple of 4, so no padding is added.
    EXPECT_EQ(seen[n].length, 320 * 3 * 240);
    // At 25 frames a second, each frame lasts 400000 units of 100 ns, so frame n must start at n ×
    // 400000.
    EXPECT_EQ(seen[n].start, std::int64_t(n) * 400000) << n;
  }
}

// With "-bf 2", the mpeg4 encoder uses B-frames, so the decoder holds pictures back. All 25 must
// still come out, each with its start time in order.
INSTANTIATE_TEST_SUITE_P(Codecs, GraphRenderTest,
                         ::testing::Values(RenderCase{"mjpeg", {"-c:v", "mjpeg"}, 10},
                                           RenderCase{"mpeg4_with_b_frames", {"-c:v", "mpeg4", "-bf", "2"}, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GraphConnectTest, ARenderedSoundConnectionInsertsTheSoundDecoder) {
  QTemporaryDir dir(PipelineScratch());
  const QString clip = dir.filePath(QStringLiteral("mp2.avi"));
  const tavrin::test::ProcessResult made = RunProgram(
      QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=500:sample_rate=48000",
                                 "-t", "1", "-ac", "2", "-c:a", "mp2", "-f", "avi", clip});
  ASSERT_EQ(made.exitCode, 0) << made.err.constData();
  Graph g(StandardConverters());
  Stages s;
  ASSERT_EQ(s.source->Load(clip), S_OK);
  g.AddFilter(s.source, QStringLiteral("source"));
  g.AddFilter(s.avisplitter, QStringLiteral("avisplitter"));
  ASSERT_EQ(g.ConnectDirect(s.source->Output(), s.avisplitter->Input()), S_OK);
  auto sink = std::make_shared<RecordingSink>();
  sink->accept = MediaType::Major(MEDIATYPE_Audio);
  sink->accept->subtype = MEDIASUBTYPE_PCM;
  g.AddFilter(sink, QStringLiteral("sink"));
  // The request for video cannot be met, because the clip made above has only a sound stream.
  EXPECT_EQ(g.RenderStream(&MEDIATYPE_Video, s.avisplitter.get(), nullptr, sink.get()), VFW_E_CANNOT_RENDER);
  ASSERT_EQ(g.RenderStream(&MEDIATYPE_Audio, s.avisplitter.get(), nullptr, sink.get()), S_OK);
  ASSERT_NE(dynamic_cast<AudioDecoderFilter*>(Out(*s.avisplitter, 0)->ConnectedTo()->Owner()), nullptr);
  // The sink accepts only PCM sound, so the inserted decoder must deliver 16-bit samples.
  EXPECT_EQ(sink->Input()->ConnectionType().WaveFormat()->bitsPerSample, 16);
  EXPECT_EQ(RunToEnd(g), EC_COMPLETE);
  std::int64_t bytes = 0;
  for (const auto& seen : sink->Samples()) bytes += seen.length;
  // One second of stereo, give or take the codec's last frame (1152 samples).
  EXPECT_NEAR(double(bytes) / 4, 48000.0, 1152.0);
}

}  // namespace
}  // namespace tavrin::media::test
