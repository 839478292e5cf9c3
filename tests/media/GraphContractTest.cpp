// What the pipeline gives a frame filter and asks of it: samples of any
// length, dropped samples and the quality-change event, the order of the
// streaming calls, runs that repeat, pools that grant too little, and the
// properties a copy filter carries.
#include "avi/AviWriterDv.h"
#include "stages/NullRenderer.h"
#include "media/PipelineTestSupport.h"
#include "media/TestFilters.h"

namespace tavrin::media::test {
namespace {

// Reads events with a zero timeout until none is left, counting quality changes. This empties the
// queue, so a later call counts only newer events.
int QualityChanges(Graph& g) {
  int n = 0;
  GraphEvent e;
  while (g.GetEvent(&e, 0)) n += e.code == EC_QUALITY_CHANGE;
  return n;
}

// source -> avisplitter -> probe -> null renderer, over a shared clip.
struct ProbeGraph {
  Graph g;
  Stages s;
  std::shared_ptr<DvProbeFilter> probe = std::make_shared<DvProbeFilter>();
  std::shared_ptr<NullRenderer> sink = std::make_shared<NullRenderer>();

  // Uses EXPECT rather than ASSERT, so a failed load or connection is recorded and construction
  // still finishes. The probe takes the splitter's pin 0.
  explicit ProbeGraph(const QString& clip) {
    EXPECT_EQ(s.source->Load(clip), S_OK);
    g.AddFilter(s.source, QStringLiteral("source"));
    g.AddFilter(s.avisplitter, QStringLiteral("avisplitter"));
    g.AddFilter(probe, QStringLiteral("probe"));
    g.AddFilter(sink, QStringLiteral("nullrender"));
    EXPECT_EQ(g.ConnectDirect(s.source->Output(), s.avisplitter->Input()), S_OK);
    EXPECT_EQ(g.ConnectDirect(Out(*s.avisplitter, 0), probe->Input()), S_OK);
    EXPECT_EQ(g.ConnectDirect(probe->Output(), sink->Input()), S_OK);
  }
};

TEST(GraphContractTest, SamplesOneByteOffTheDvSizesPassUntouched) {
  QTemporaryDir dir(PipelineScratch());
  // An interleaved stream whose samples are a PAL frame, one byte less than
  // an NTSC frame, one byte more than a PAL frame, and the PAL frame again.
  const QByteArray frame = tavrin::test::ReadBytes(ClipPath(QStringLiteral("raw_pal.dv"))).left(144000);
  const auto bytes = [](const QByteArray& b) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size()));
  };
  const QByteArray shortOne(119999, '\x11'), longOne(144001, '\x22');
  const QString source = dir.filePath(QStringLiteral("odd.avi"));
  {
    AviWriter w(source);
    // The stream's type comes from the real PAL frame, which the odd-sized samples then break.
    w.AddStream(DvType1Stream(DvSystem::System625_50, DvInfoFromFrame(bytes(frame))));
    for (const QByteArray* s : {&frame, &shortOne, &longOne, &frame}) w.WriteSample(0, bytes(*s));
    w.Close();
  }
  Graph g;
  Stages s;
  auto probe = std::make_shared<DvProbeFilter>();
  const QString result = dir.filePath(QStringLiteral("out.avi"));
  ASSERT_TRUE(StartGraph(g, s, source, result));
  g.AddFilter(probe, QStringLiteral("probe"));
  g.AddFilter(s.avimux, QStringLiteral("avimux"));
  ASSERT_EQ(g.ConnectDirect(Out(*s.avisplitter, 0), probe->Input()), S_OK);
  // FreeInput takes the mux's last pin.
  ASSERT_EQ(g.ConnectDirect(probe->Output(), FreeInput(*s.avimux)), S_OK);
  ASSERT_EQ(g.ConnectDirect(Out(*s.avimux, 0), s.destination->Input()), S_OK);
  EXPECT_EQ(RunToEnd(g), EC_COMPLETE);
  // Every sample reaches the probe at its own length, with none cut or dropped.
  EXPECT_EQ(probe->lengths, (std::vector<std::int32_t>{144000, 119999, 144001, 144000}));

  AviReader reader;
  // Open returns false when it succeeds.
  ASSERT_FALSE(reader.Open(result));
  ASSERT_EQ(reader.SampleCount(0), 4);
  // The buffer is sized for the largest sample, 144001 bytes.
  std::vector<std::uint8_t> got(144001);
  const QByteArray* expected[] = {&frame, &shortOne, &longOne, &frame};
  for (int n = 0; n < 4; ++n) {
    const AviSampleRead r = reader.ReadSample(0, n, got);
    ASSERT_EQ(r.size, expected[n]->size());
    QByteArray want = *expected[n];
    // Only the two 144000-byte samples come back with byte 100 inverted. The odd-sized ones arrive
    // as written.
    if (want.size() == 144000) want[100] = char(want[100] ^ 0xFF);  // the probe's mark on DV frames only
    EXPECT_TRUE(std::equal(want.begin(), want.end(), reinterpret_cast<const char*>(got.data()))) << "sample " << n;
  }
}

// The graph runs twice, to show that the probe's drop state and the event count reset per run. Of
// 25 samples, 3 are dropped, leaving 22 rendered.
TEST(GraphContractTest, SkippedSamplesAreDroppedWithOneQualityChangePerRun) {
  ProbeGraph p(ClipPath(QStringLiteral("type1_pal.avi")));
  // Indices of the samples the probe drops.
  p.probe->drop = {3, 5, 7};
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(RunToEnd(p.g), EC_COMPLETE);
    EXPECT_EQ(p.probe->lengths.size(), 25u);
    EXPECT_EQ(p.sink->SamplesRendered(), 22);
    // QualityChanges empties the queue, so the second run's count is its own.
    EXPECT_EQ(QualityChanges(p.g), 1);
  }
}

TEST(GraphContractTest, ARunAfterAStopGivesTheSameResults) {
  QTemporaryDir dir(PipelineScratch());
  Graph g;
  Stages s;
  const QString first = dir.filePath(QStringLiteral("first.avi"));
  ASSERT_TRUE(BuildType1Graph(g, s, ClipPath(QStringLiteral("type2_pal.avi")), first));
  EXPECT_EQ(RunToEnd(g), EC_COMPLETE);
  const QString second = dir.filePath(QStringLiteral("second.avi"));
  // Only the file name changes between the two runs; the graph is reused as it stands.
  ASSERT_EQ(s.destination->SetFileName(second), S_OK);
  EXPECT_EQ(RunToEnd(g), EC_COMPLETE);
  const QByteArray a = tavrin::test::ReadBytes(first), b = tavrin::test::ReadBytes(second);
  // Both files are longer than 25 PAL frames, and they must match byte for byte.
  EXPECT_GT(a.size(), 25 * 144000);
  EXPECT_TRUE(a == b);
}

TEST(GraphContractTest, StreamingStartsOnlyWithBothPinsConnectedAndStopsInOrder) {
  ProbeGraph p(ClipPath(QStringLiteral("type2_pal.avi")));
  // With both pins connected, the probe sees StartStreaming on Pause, then Stop before
  // StopStreaming.
  ASSERT_EQ(p.g.Pause(), S_OK);
  ASSERT_EQ(p.g.Stop(), S_OK);
  EXPECT_EQ(p.probe->calls, (std::vector<std::string>{"StartStreaming", "Stop", "StopStreaming"}));

  p.probe->calls.clear();
  // Once the output is disconnected, streaming is never started, so Stop is the only call.
  p.probe->Output()->Disconnect();
  ASSERT_EQ(p.g.Pause(), S_OK);
  ASSERT_EQ(p.g.Stop(), S_OK);
  EXPECT_EQ(p.probe->calls, (std::vector<std::string>{"Stop"}));
}

TEST(GraphContractTest, AFailingStartKeepsThePipelineStopped) {
  ProbeGraph p(ClipPath(QStringLiteral("type2_pal.avi")));
  // The probe's start fails, so Run must fail too and leave the graph, every filter and the sink
  // idle.
  p.probe->startResult = E_FAIL;
  EXPECT_EQ(p.g.Run(), E_FAIL);
  EXPECT_EQ(p.g.State(), FilterState::Stopped);
  for (Filter* f : p.g.Filters()) EXPECT_EQ(f->State(), FilterState::Stopped) << qPrintable(f->Name());
  EXPECT_EQ(p.sink->SamplesRendered(), 0);
}

// Frames go through a chain of in-place stages in the buffers the splitter
// read them into: no stage copies them into a pool of its own.
TEST(GraphContractTest, InPlaceStagesPassTheSplittersBuffersOn) {
  ProbeGraph p(ClipPath(QStringLiteral("type1_pal.avi")));
  auto second = std::make_shared<DvProbeFilter>();
  p.g.AddFilter(second, QStringLiteral("second probe"));
  // The second probe is inserted between the first and the sink.
  ASSERT_EQ(p.probe->Output()->Disconnect(), S_OK);
  ASSERT_EQ(p.g.ConnectDirect(p.probe->Output(), second->Input()), S_OK);
  ASSERT_EQ(p.g.ConnectDirect(second->Output(), p.sink->Input()), S_OK);
  // All these pins share one allocator.
  EXPECT_EQ(p.probe->Output()->Allocator(), p.probe->Input()->Allocator());
  EXPECT_EQ(p.sink->Input()->Allocator(), p.probe->Input()->Allocator());

  EXPECT_EQ(RunToEnd(p.g), EC_COMPLETE);
  ASSERT_EQ(p.probe->buffers.size(), 25u);
  // The second probe sees the same pointers, in the same order, as the first.
  EXPECT_EQ(second->buffers, p.probe->buffers);
  const std::set<const std::uint8_t*> distinct(p.probe->buffers.begin(), p.probe->buffers.end());
  // The number of distinct buffers is at most the pool's count, so buffers are reused rather than
  // copied into new ones.
  EXPECT_LE(int(distinct.size()), p.probe->Input()->Allocator()->GetProperties().buffers);
  EXPECT_EQ(p.sink->SamplesRendered(), 25);
}

// A read-only sample is copied before a stage that writes changes it; with
// the pool shared, the copy takes a second buffer of it, which the stage
// asked for, even behind a source that wanted one.
TEST(GraphContractTest, AReadOnlySampleIsCopiedBeforeAStageWritesIntoIt) {
  const QByteArray frame = tavrin::test::ReadBytes(ClipPath(QStringLiteral("raw_pal.dv"))).left(144000);
  ASSERT_EQ(frame.size(), 144000);
  Graph g;
  // The source's buffers are one PAL frame in size.
  auto source = std::make_shared<PushSource>(DvVideoType(DvSystem::System625_50, std::nullopt), 144000);
  auto probe = std::make_shared<DvProbeFilter>();
  auto sink = std::make_shared<RecordingSink>();
  ASSERT_TRUE(AddChain(g, source, probe, sink));
  ASSERT_EQ(g.Pause(), S_OK);
  const std::uint8_t* pushed = nullptr;
  // A writable sample is marked in place, so the probe gets the pushed buffer and the pushed bytes
  // change. A read-only sample is copied first, so the probe gets another buffer and the pushed
  // bytes stay equal to the frame.
  for (const bool readOnly : {false, true}) {
    EXPECT_EQ(source->Push([&](MediaSample& s) {
                std::copy(frame.begin(), frame.end(), s.GetPointer());
                s.SetReadOnly(readOnly);
                pushed = s.GetPointer();
              }),
              S_OK);
    EXPECT_EQ(probe->buffers.back() == pushed, !readOnly);
    EXPECT_EQ(std::equal(frame.begin(), frame.end(), reinterpret_cast<const char*>(pushed)), readOnly);
  }
  ASSERT_EQ(g.Stop(), S_OK);
  const std::vector<RecordingSink::Seen> seen = sink->Samples();
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& s : seen) {
    ASSERT_EQ(s.bytes.size(), 144000u);
    // Both delivered samples carry the mark, whichever buffer it was made in.
    EXPECT_EQ(s.bytes[100], std::uint8_t(frame[100] ^ 0xFF));  // the probe's mark
  }
}

TEST(GraphContractTest, ACopyFilterWhosePoolGrantsLessFailsToConnect) {
  // A 32 x 16 RGB24 frame needs 32 * 3 * 16 = 1536 bytes.
  const MediaType rgb = RgbVideoType(MEDIASUBTYPE_RGB24, 32, 16, 400000);
  const std::int32_t size = 32 * 3 * 16;
  // A sink pool capped one byte short of the frame must refuse the connection. A cap of exactly
  // the frame size must accept it.
  for (const auto& [cap, expected] : {std::pair{size - 1, E_FAIL}, std::pair{size, S_OK}}) {
    Graph g;
    auto source = std::make_shared<PushSource>(rgb, size);
    auto copy = std::make_shared<RgbCopyFilter>();
    auto sink = std::make_shared<RecordingSink>(std::make_shared<CappedAllocator>(cap));
    g.AddFilter(source, QStringLiteral("source"));
    g.AddFilter(copy, QStringLiteral("copy"));
    g.AddFilter(sink, QStringLiteral("sink"));
    ASSERT_EQ(g.ConnectDirect(source->Output(), copy->Input()), S_OK);
    EXPECT_EQ(g.ConnectDirect(copy->Output(), sink->Input()), expected) << cap;
    // A failed connection leaves the copy filter's output unconnected.
    EXPECT_EQ(copy->Output()->IsConnected(), expected == S_OK);
  }
}

TEST(GraphContractTest, ACopyFilterCarriesTimesAndFlagsAndPassesStreamControlBy) {
  const MediaType rgb = RgbVideoType(MEDIASUBTYPE_RGB24, 32, 16, 400000);
  Graph g;
  auto source = std::make_shared<PushSource>(rgb, 32 * 3 * 16);
  auto copy = std::make_shared<RgbCopyFilter>();
  auto sink = std::make_shared<RecordingSink>();
  ASSERT_TRUE(AddChain(g, source, copy, sink));
  ASSERT_EQ(g.Pause(), S_OK);
  // The first sample carries times, media times and the sync, discontinuity and preroll flags,
  // which the copy must keep.
  EXPECT_EQ(source->Push([](MediaSample& s) {
              const std::int64_t start = 400000, stop = 800000, mediaStart = 1, mediaStop = 2;
              s.SetTime(&start, &stop);
              s.SetMediaTime(&mediaStart, &mediaStop);
              s.SetSyncPoint(true);
              s.SetDiscontinuity(true);
              s.SetPreroll(true);
            }),
            S_OK);
  // A stream-control sample is not transformed, yet it still reaches the sink.
  EXPECT_EQ(source->Push([](MediaSample& s) { s.SetStreamControl(true); }), S_OK);
  ASSERT_EQ(g.Stop(), S_OK);

  // Only the first sample went through the transform.
  EXPECT_EQ(copy->transforms, 1);
  const std::vector<RecordingSink::Seen> seen = sink->Samples();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].length, 32 * 3 * 16);
  EXPECT_EQ(seen[0].timeResult, S_OK);
  EXPECT_EQ(seen[0].start, 400000);
  EXPECT_EQ(seen[0].stop, 800000);
  EXPECT_EQ(seen[0].mediaStart, 1);
  EXPECT_EQ(seen[0].mediaStop, 2);
  EXPECT_TRUE(seen[0].sync && seen[0].discontinuity && seen[0].preroll);
  EXPECT_FALSE(seen[0].control);
  EXPECT_TRUE(seen[1].control);
}

}  // namespace
}  // namespace tavrin::media::test
