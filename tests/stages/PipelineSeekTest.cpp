// Position control: durations and positions in frames and in 100-ns units,
// runs restricted to a span, seeks while paused, pacing by a clock, and a
// paused pipeline that stands on its first sample.
#include <QElapsedTimer>
#include <chrono>
#include <thread>

#include "stages/NullRenderer.h"
#include "media/PipelineTestSupport.h"
#include "media/TestFilters.h"

namespace tavrin::media::test {
namespace {

// source -> avisplitter; DV video -> probe -> null renderer; sound -> recorder.
struct SeekGraph {
  Graph g;
  Stages s;
  std::shared_ptr<DvProbeFilter> probe = std::make_shared<DvProbeFilter>();
  std::shared_ptr<NullRenderer> video = std::make_shared<NullRenderer>();
  std::shared_ptr<RecordingSink> sound = std::make_shared<RecordingSink>();

  SeekGraph() {
    EXPECT_EQ(s.source->Load(ClipPath(QStringLiteral("type2_pal.avi"))), S_OK);
    g.AddFilter(s.source, QStringLiteral("source"));
    g.AddFilter(s.avisplitter, QStringLiteral("avisplitter"));
    g.AddFilter(probe, QStringLiteral("probe"));
    g.AddFilter(video, QStringLiteral("nullrender"));
    g.AddFilter(sound, QStringLiteral("sound"));
    EXPECT_EQ(g.ConnectDirect(s.source->Output(), s.avisplitter->Input()), S_OK);
    EXPECT_EQ(g.ConnectDirect(Out(*s.avisplitter, 0), probe->Input()), S_OK);
    EXPECT_EQ(g.ConnectDirect(probe->Output(), video->Input()), S_OK);
    EXPECT_EQ(g.ConnectDirect(Out(*s.avisplitter, 1), sound->Input()), S_OK);
  }
};

// Checks `condition` again and again until it holds or ten seconds have
// passed (a machine busy with other builds may take its time); whether it
// holds.
template <class Condition>
bool WaitUntil(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<std::int64_t> Range(std::int64_t from, std::int64_t to) {
  std::vector<std::int64_t> v;
  for (std::int64_t n = from; n < to; ++n) v.push_back(n);
  return v;
}

TEST(PipelineSeekTest, DurationAndPositionsInBothTimeFormats) {
  SeekGraph p;
  MediaSeeking* seeking = p.video->Seeking();
  ASSERT_EQ(seeking, p.g.Seeking());
  EXPECT_EQ(seeking->IsFormatSupported(TimeFormat::Frame), S_OK);
  std::int64_t duration = 0, current = -1, stop = 0;
  ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
  EXPECT_EQ(duration, 10000000);  // 25 frames of 40 ms
  ASSERT_EQ(seeking->SetTimeFormat(TimeFormat::Frame), S_OK);
  ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
  EXPECT_EQ(duration, 25);
  ASSERT_EQ(seeking->GetPositions(&current, &stop), S_OK);
  EXPECT_EQ(current, 0);
  EXPECT_EQ(stop, 25);
  EXPECT_EQ(RunToEnd(p.g), EC_COMPLETE);
  ASSERT_EQ(seeking->GetCurrentPosition(&current), S_OK);
  EXPECT_EQ(current, 25);
  ASSERT_EQ(seeking->SetTimeFormat(TimeFormat::MediaTime), S_OK);
  ASSERT_EQ(seeking->GetCurrentPosition(&current), S_OK);
  EXPECT_EQ(current, 10000000);
}

TEST(PipelineSeekTest, ARunFromFrameNToFrameMDeliversExactlyThoseFrames) {
  SeekGraph p;
  MediaSeeking* seeking = p.g.Seeking();
  ASSERT_EQ(seeking->SetTimeFormat(TimeFormat::Frame), S_OK);
  std::int64_t from = 5, to = 12;
  ASSERT_EQ(seeking->SetPositions(&from, AM_SEEKING_AbsolutePositioning, &to, AM_SEEKING_AbsolutePositioning), S_OK);
  EXPECT_EQ(RunToEnd(p.g), EC_COMPLETE);
  EXPECT_EQ(p.probe->mediaStarts, Range(5, 12));
  EXPECT_EQ(p.video->SamplesRendered(), 7);
  // The sound of the same span: one chunk a frame, 1920 samples each, with
  // times counted from the start of the span.
  const auto sound = p.sound->Samples();
  ASSERT_EQ(sound.size(), 7u);
  EXPECT_EQ(sound.front().mediaStart, 5 * 1920);
  EXPECT_EQ(sound.front().start, 0);
  EXPECT_EQ(sound.back().start, 6 * 400000);

  // In 100-ns units: 0.2 s to 0.6 s are frames 5 to 14; a relative start
  // moves from the current position (the end of that run).
  ASSERT_EQ(seeking->SetTimeFormat(TimeFormat::MediaTime), S_OK);
  from = 2000000, to = 6000000;
  ASSERT_EQ(seeking->SetPositions(&from, AM_SEEKING_AbsolutePositioning, &to, AM_SEEKING_AbsolutePositioning), S_OK);
  EXPECT_EQ(RunToEnd(p.g), EC_COMPLETE);
  EXPECT_EQ(p.probe->mediaStarts, Range(5, 15));
  ASSERT_EQ(seeking->SetTimeFormat(TimeFormat::Frame), S_OK);
  from = -3, to = 2;
  ASSERT_EQ(seeking->SetPositions(&from, AM_SEEKING_RelativePositioning, &to, AM_SEEKING_IncrementalPositioning), S_OK);
  EXPECT_EQ(RunToEnd(p.g), EC_COMPLETE);
  EXPECT_EQ(p.probe->mediaStarts, Range(12, 14));
}

TEST(PipelineSeekTest, AConversionOfASpanWritesThatSpan) {
  QTemporaryDir dir(PipelineScratch());
  const QString result = dir.filePath(QStringLiteral("span.avi"));
  Graph g;
  Stages s;
  ASSERT_TRUE(BuildType1Graph(g, s, ClipPath(QStringLiteral("type2_pal.avi")), result));
  ASSERT_EQ(g.SetTimeFormat(TimeFormat::Frame), S_OK);
  std::int64_t from = 10, to = 20;
  ASSERT_EQ(g.SetPositions(&from, AM_SEEKING_AbsolutePositioning, &to, AM_SEEKING_AbsolutePositioning), S_OK);
  EXPECT_EQ(RunToEnd(g), EC_COMPLETE);
  EXPECT_EQ(DecodedFrames(result), 10);
  // The first frame written is the source's frame 10 (its picture blocks:
  // the sound blocks were written again).
  AviReader source, written;
  ASSERT_FALSE(source.Open(ClipPath(QStringLiteral("type2_pal.avi"))));
  ASSERT_FALSE(written.Open(result));
  std::vector<std::uint8_t> a(144000), b(144000);
  source.ReadSample(0, 10, a);
  written.ReadSample(0, 0, b);
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 6 * 80, b.begin()));  // header and subcode blocks
}

TEST(PipelineSeekTest, APausedPipelineHoldsItsFirstSampleAndSeeksWhilePaused) {
  SeekGraph p;
  ASSERT_EQ(p.g.SetTimeFormat(TimeFormat::Frame), S_OK);
  ASSERT_EQ(p.g.Pause(), S_OK);
  // The renderer counts a sample after the probe has noted it, on the same
  // thread: once the count is seen, the probe's notes can be read.
  ASSERT_TRUE(WaitUntil([&] { return p.video->SamplesRendered() >= 1; }));
  EXPECT_EQ(p.video->SamplesRendered(), 1);
  std::int64_t to = 20;
  ASSERT_EQ(p.g.SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  ASSERT_TRUE(WaitUntil([&] { return p.video->SamplesRendered() >= 2; }));
  EXPECT_EQ(p.video->SamplesRendered(), 2);
  EXPECT_EQ(p.probe->mediaStarts.back(), 20);
  long code = 0;
  ASSERT_EQ(p.g.Run(), S_OK);
  ASSERT_EQ(p.g.WaitForCompletion(10000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  ASSERT_EQ(p.g.Stop(), S_OK);
  EXPECT_EQ(p.video->SamplesRendered(), 6);  // frame 0, then 20 to 24
  const std::vector<std::int64_t> tail(p.probe->mediaStarts.end() - 5, p.probe->mediaStarts.end());
  EXPECT_EQ(tail, Range(20, 25));
}

TEST(PipelineSeekTest, AClockPacesTheRunAndNoClockDoesNot) {
  SeekGraph p;
  ASSERT_EQ(p.g.SetSyncSource(std::make_shared<SystemClock>()), S_OK);
  QElapsedTimer timer;
  timer.start();
  ASSERT_EQ(p.g.Run(), S_OK);
  long code = 0;
  ASSERT_EQ(p.g.WaitForCompletion(10000, &code), S_OK);
  // Paced: the last of 25 frames of 40 ms plays 0.96 s after the start.
  EXPECT_GE(timer.elapsed(), 900);
  EXPECT_EQ(p.g.SetSyncSource(nullptr), VFW_E_NOT_STOPPED);
  ASSERT_EQ(p.g.Stop(), S_OK);
  EXPECT_EQ(p.video->SamplesRendered(), 25);
  EXPECT_EQ(RunToEnd(p.g), EC_COMPLETE);
  EXPECT_EQ(p.video->SamplesRendered(), 25);
}

}  // namespace
}  // namespace tavrin::media::test
