// The date detector on frames the clip generator makes: where scenes break
// (datecode jumps, drop-outs, format changes), the first run against later
// runs, samples that are not DV frames, the saved blocks and the aspect
// signal, and damaged packs.
#include "filters/SceneDetectTestSupport.h"
#include "filters/FilterIdentity.h"

#include <random>

namespace tavrin::filters::test {
namespace {

using media::S_OK;

// Fixture that gives each test a scratch directory for the generator's clips.
class SceneDetect : public ::testing::Test {
 protected:
  // The generator's frames for these options, one byte array per DV frame.
  std::vector<QByteArray> Frames(const char* name, const QStringList& options) {
    return GenerateFrames(dir_.path(), QString::fromLatin1(name), options);
  }
  QTemporaryDir dir_{PipelineScratch()};
};

struct BreakCase {
  const char* name;
  QStringList options;  // for the generator; frame 0 is 2005-06-14 10:20:30, 25 frames a second
  // Expected scenes as spans from the first frame to one past the last, so {0, 100} covers frames
  // 0 to 99.
  std::vector<SceneSpan> scenes;
};
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class SceneBreaks : public SceneDetect, public ::testing::WithParamInterface<BreakCase> {};

// Every frame goes through the detector, then Stop closes the last scene; each case must end the
// stream exactly once.
TEST_P(SceneBreaks, FallWhereTheDatecodeOrFormatSays) {
  const BreakCase& c = GetParam();
  std::vector<QByteArray> frames = Frames(c.name, c.options);
  ASSERT_FALSE(frames.empty());
  RecordingDetector r;
  for (QByteArray& f : frames) ASSERT_EQ(r.Feed(f), S_OK);
  r.detector->Stop();
  EXPECT_EQ(r.scenes, c.scenes);
  EXPECT_EQ(r.streamEnds, 1);
}

// Frame 49 carries 10:20:31 (49 frames = 1.96 s), so a jump at frame 50
// to 10:20:36 is a step of exactly 5 s, to 10:20:37 one of 6 s.
INSTANTIATE_TEST_SUITE_P(
    Generated, SceneBreaks,
    ::testing::Values(
        BreakCase{"continuous", {"--frames", "100"}, {{0, 100}}},
        BreakCase{"forward_5s", {"--frames", "100", "--jump", "50=2005-06-14 10:20:36"}, {{0, 100}}},
        BreakCase{"forward_6s", {"--frames", "100", "--jump", "50=2005-06-14 10:20:37"}, {{0, 50}, {50, 100}}},
        BreakCase{"back_5s", {"--frames", "100", "--jump", "50=2005-06-14 10:20:26"}, {{0, 100}}},
        BreakCase{"back_6s", {"--frames", "100", "--jump", "50=2005-06-14 10:20:25"}, {{0, 50}, {50, 100}}},
        // Back after 6 frames: within the 12-frame gap of the scene's start.
        BreakCase{"short_dropout", {"--frames", "150", "--nodate", "100-105"}, {{0, 100}, {100, 150}}},
        BreakCase{"long_dropout", {"--frames", "150", "--nodate", "100-120"}, {{0, 100}, {100, 121}, {121, 150}}},
        BreakCase{"impossible_dates", {"--frames", "100", "--baddate", "30-39"}, {{0, 30}, {30, 100}}},
        BreakCase{"no_datecode", {"--frames", "60", "--nodate", "0-59"}, {{0, 60}}},
        BreakCase{"aspect_change", {"--frames", "100", "--aspect", "50-59"}, {{0, 50}, {50, 60}, {60, 100}}},
        // The format break, then the lost datecode: an empty scene between.
        BreakCase{"aspect_and_datecode_lost", {"--frames", "100", "--aspect", "50-99", "--nodate", "50-99"},
                  {{0, 50}, {50, 50}, {50, 100}}},
        BreakCase{"ntsc_forward_6s",
                  {"--system", "ntsc", "--frames", "100", "--jump", "60=2005-06-14 10:20:38"},
                  {{0, 60}, {60, 100}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneDetect, FirstRunComparesFromFrameTwoLaterRunsFromFrameOne) {
  // A 30 s step between frames 0 and 1.
  std::vector<QByteArray> frames = Frames("step_at_1", {"--frames", "20", "--jump", "1=2005-06-14 10:21:00"});
  RecordingDetector r;
  // The same 20 frames run twice on one detector. In the first run frame 1 is not compared with
  // frame 0, so the 30 s step is missed and the scene is 0 to 20; in the second run it is
  // compared, and the step splits the scene at 1.
  for (int run = 0; run < 2; ++run) {
    for (QByteArray& f : frames) r.Feed(f);
    r.detector->Stop();
  }
  EXPECT_EQ(r.scenes, (std::vector<SceneSpan>{{0, 20}, {0, 1}, {1, 20}}));
}

TEST_F(SceneDetect, StopBeforeAnyFrameClosesAnEmptySceneAtFrameZero) {
  RecordingDetector r;
  // Stop with no frame fed still closes one empty scene and ends the stream once.
  r.detector->Stop();
  EXPECT_EQ(r.scenes, (std::vector<SceneSpan>{{0, 0}}));
  EXPECT_EQ(r.streamEnds, 1);
}

TEST_F(SceneDetect, SampleRateOrQuantizationChangeBreaksWithoutComparingTheDate) {
  // The second part starts an hour later: the format break alone ends the
  // scene, the date step in the same frame is not compared.
  const std::vector<QByteArray> first = Frames("rate48", {"--frames", "50", "--audio", "48k"});
  // The first part is 48 kHz; each second part has the other audio settings the generator's 32k or
  // 32k12 option gives.
  for (const char* audio : {"32k", "32k12"}) {
    std::vector<QByteArray> frames = first;
    const std::vector<QByteArray> second =
        Frames(audio, {"--frames", "50", "--audio", audio, "--start", "2005-06-14 11:20:32"});
    frames.insert(frames.end(), second.begin(), second.end());
    RecordingDetector r;
    for (QByteArray& f : frames) r.Feed(f);
    // The frame info follows the last frame fed, which comes from the second part.
    EXPECT_EQ(r.detector->LastFrameInfo().SampleRate, 32000u);
    r.detector->Stop();
    // The only break falls at frame 50, where the audio changes.
    EXPECT_EQ(r.scenes, (std::vector<SceneSpan>{{0, 50}, {50, 100}})) << audio;
  }
}

TEST_F(SceneDetect, OtherSamplesPassUntouchedAndAreNotFrames) {
  std::vector<QByteArray> frames = Frames("plain", {"--frames", "4"});
  RecordingDetector r;
  // One byte short of and past the 625/50 size, one short of the 525/60 size, and a tiny sample:
  // none of them is a DV frame.
  QByteArray shortSample(143999, 'a'), longSample(144001, 'b'), ntscLess(119999, 'c'), tiny(10, 'd');
  const std::vector<QByteArray> before{shortSample, longSample, ntscLess, tiny};
  r.Feed(frames[0]);
  // Fed between frames 0 and 1, each must return S_OK and keep its bytes.
  for (QByteArray* s : {&shortSample, &longSample, &ntscLess, &tiny}) EXPECT_EQ(r.Feed(*s), S_OK);
  r.Feed(frames[1]);
  EXPECT_EQ(shortSample, before[0]);
  EXPECT_EQ(longSample, before[1]);
  EXPECT_EQ(ntscLess, before[2]);
  EXPECT_EQ(tiny, before[3]);
  // The four other samples do not count as frames, so the second real frame is frame 1, though the
  // sample counter counts all six samples.
  EXPECT_EQ(r.detector->LastFrameInfo().FrameNumber, 1u);
  EXPECT_EQ(r.detector->SampleCounter(), 6);
  r.detector->Stop();
  EXPECT_EQ(r.scenes, (std::vector<SceneSpan>{{0, 2}}));
}

TEST_F(SceneDetect, RecordsTheLastFrameAndItsHeadBlocks) {
  std::vector<QByteArray> frames = Frames("ntsc_wide", {"--system", "ntsc", "--wide", "--audio", "32k12", "--frames", "31"});
  ASSERT_EQ(frames.size(), 31u);
  RecordingDetector r;
  for (QByteArray& f : frames) r.Feed(f);
  const TDVFrameInfo& info = r.detector->LastFrameInfo();
  // 31 frames, numbered 0 to 30.
  EXPECT_EQ(info.FrameNumber, 30u);
  EXPECT_TRUE(info.HasDatecode && info.HasTimecode && info.HasFormat);
  // 30 frames at 30000/1001 make 1.001 s: the second turns at frame 30.
  EXPECT_EQ(info.Datecode, *EncodeDateTime(2005, 6, 14, 10, 20, 31));
  // At frame 30 the timecode reads 1 s and frame 0.
  EXPECT_EQ(info.Timecode, (TTimecodeFields{0, 0, 1, 0}));
  EXPECT_TRUE(info.WideScreen);
  EXPECT_TRUE(info.System525);
  EXPECT_EQ(info.SampleRate, 32000u);
  EXPECT_EQ(info.Bits, 12u);
  // Channels as the pack reader gives them for this frame.
  const auto* last = reinterpret_cast<const std::uint8_t*>(frames.back().constData());
  // Channels are checked against the pack reader on the first 120000 bytes, one 525/60 frame.
  EXPECT_EQ(info.Channels, ReadAudioInfo({last, 120000})->Channels);
  const auto& heads = r.detector->SavedHeads();
  // The saved heads are the first 480 bytes of each of the last frame's 10 sequences, which lie
  // 12000 bytes apart.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(heads[i].data()), 480), frames.back().mid(i * 12000, 480))
        << "sequence " << i;
}

TEST_F(SceneDetect, SignalsTheAspectOnlyWhenItChanges) {
  RecordingDetector r;
  std::vector<bool> signalled;
  QObject::connect(&r.detector->AspectNotifier(), &TAspectNotifier::AspectChanged,
                   [&](bool wide) { signalled.push_back(wide); });
  std::vector<QByteArray> wide = Frames("wide", {"--wide", "--frames", "3"});
  std::vector<QByteArray> narrow = Frames("narrow", {"--frames", "3"});
  // Wide, wide again, then narrow, each run closed with Stop: the first wide run signals true, the
  // repeat signals nothing, and the narrow run signals false.
  for (std::vector<QByteArray>* clip : {&wide, &wide, &narrow}) {
    for (QByteArray& f : *clip) r.Feed(f);
    r.detector->Stop();
  }
  EXPECT_EQ(signalled, (std::vector<bool>{true, false}));
}

TEST_F(SceneDetect, SurvivesRandomBytesInTheSubcodeAndVaux) {
  std::vector<QByteArray> frames = Frames("random", {"--frames", "2"});
  // Fixed seed, so the same bytes come every run.
  std::mt19937 random(20061214);
  RecordingDetector r;
  for (int n = 0; n < 300; ++n) {
    QByteArray frame = frames[n % 2];
    // Overwrites bytes 80 to 479 of each of the 12 sequences: everything after the header block,
    // up to the picture and audio.
    for (int seq = 0; seq < 12; ++seq)
      for (int at = 80; at < 480; ++at) frame[seq * 12000 + at] = char(random());
    if (n % 3 == 0)  // the header's system byte as well
      frame[3] = char(random());
    ASSERT_EQ(r.Feed(frame), S_OK);
  }
  // All 300 frames are counted despite the damage.
  EXPECT_EQ(r.detector->LastFrameInfo().FrameNumber, 299u);
  r.detector->Stop();
  ASSERT_FALSE(r.scenes.empty());
  EXPECT_EQ(r.scenes.front().first, 0u);
  EXPECT_EQ(r.scenes.back().end, 300u);
  // However the damage splits them, the scenes start at 0, end at 300, and follow each other with
  // no gap or overlap.
  for (std::size_t k = 1; k < r.scenes.size(); ++k) EXPECT_EQ(r.scenes[k].first, r.scenes[k - 1].end);
}

TEST_F(SceneDetect, TemplatesMatchPlaceholdersInAnyCase) {
  std::vector<QByteArray> frames = Frames("texts", {"--frames", "2"});
  std::vector<std::pair<QString, QString>> texts[2];
  // Upper- and lower-case placeholders, which must give the same texts.
  const QString templates[2][2] = {{"%D1 / %D2 / %T", "[%T]"}, {"%d1 / %d2 / %t", "[%t]"}};
  for (int k = 0; k < 2; ++k) {
    Tdv_sceneDetect d;
    TCaptionSettings s;
    s.Template1 = templates[k][0];
    s.Template2 = templates[k][1];
    // %D1 and %D2 use these formats; the expected texts show a date and a time of day.
    s.DateFormat1 = QStringLiteral("yyyy-mm-dd");
    s.DateFormat2 = QStringLiteral("hh:nn:ss");
    // Shifts shown dates by 1/24 day, so 10:20:30 shows as 11:20:30.
    s.DisplayShift = 1.0 / 24;  // one hour later
    d.SetCaptionSettings(s);
    // Called with both texts for each frame, and once more at Stop.
    d.SetTextCallback([&, k](const TDVFrameInfo&, const QString& a, const QString& b) { texts[k].push_back({a, b}); });
    for (QByteArray& f : frames) {
      media::MediaSample sample(nullptr, reinterpret_cast<std::uint8_t*>(f.data()), f.size());
      sample.SetActualDataLength(f.size());
      d.Transform(sample);
    }
    d.Stop();
  }
  // Frame 1 is the same second, so only the timecode's frames change; Stop
  // withdraws the texts.
  const std::vector<std::pair<QString, QString>> expected{{"2005-06-14 / 11:20:30 / 0:00:00:00", "[0:00:00:00]"},
                                                          {"2005-06-14 / 11:20:30 / 0:00:00:01", "[0:00:00:01]"},
                                                          {"", ""}};
  EXPECT_EQ(texts[0], expected);
  EXPECT_EQ(texts[1], expected);
}

// Accepts DV interleaved and DV video streams, rejects RGB and PCM, and passes data through
// unmodified.
TEST(SceneDetectIdentity, AcceptsDvStreamsOnly) {
  using namespace media;
  Tdv_sceneDetect d;
  EXPECT_EQ(d.ClassId(), kSceneDetectIdentity.classId);
  EXPECT_TRUE(d.HasInterface(kOwnFilterInterface));
  EXPECT_FALSE(d.ModifiesData());
  EXPECT_EQ(d.CheckInputType(DvInterleavedType(DvSystem::System625_50, {})), S_OK);
  EXPECT_EQ(d.CheckInputType(DvVideoType(DvSystem::System525_60, std::nullopt)), S_OK);
  EXPECT_EQ(d.CheckInputType(RgbVideoType(MEDIASUBTYPE_RGB24, 720, 576, 400000)), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(d.CheckInputType(PcmAudioType(48000, 2, 16)), VFW_E_TYPE_NOT_ACCEPTED);
}

}  // namespace
}  // namespace tavrin::filters::test
