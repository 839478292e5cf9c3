// The sound of a generated tape that switches from 48 kHz 16-bit stereo to
// 32 kHz 12-bit four channels and has ten frames without AAUX packs: its
// runs, and its pairs per run and resampled to one rate, checked for length
// against the pictures, for silence where the packs are missing, for each
// channel's tone on its pair, and against ffmpeg's own decoding.
#include "media/PipelineTestSupport.h"
#include "dv/DvSoundRuns.h"
#include "stages/DvSoundPairs.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tavrin {
inline void PrintTo(const DvSoundRun& r, std::ostream* os) {
  *os << "frames " << r.firstFrame << "+" << r.frames << " " << r.mode.Text();
}
}  // namespace tavrin

namespace tavrin::media::test {
namespace {

constexpr std::int64_t kFrames = 100;
constexpr std::int64_t kSwitch = 50;
// Frames without packs: five in each run.
constexpr std::int64_t kGaps[2][2] = {{20, 24}, {70, 74}};
// The generator's tone of channel c is (c + 1) x 440 Hz.
constexpr double kToneHz = 440.0;

const DvAudioMode k48{48000, 16, 2};
const DvAudioMode k32x4{32000, 12, 4};

struct Tape {
  DvSystem system;
  std::vector<std::vector<std::uint8_t>> frames;
  QString path;
};

Tape MakeTape(const QString& folder, DvSystem system) {
  Tape tape{system, {}, {}};
  const bool ntsc = system == DvSystem::System525_60;
  tape.path = GenerateClip(folder, ntsc ? QStringLiteral("ntsc.dv") : QStringLiteral("pal.dv"),
                           {"--system", ntsc ? "ntsc" : "pal", "--frames", QString::number(kFrames), "--audio", "48k",
                            "--audio-change", QStringLiteral("%1=32k12").arg(kSwitch), "--noaudio",
                            QStringLiteral("%1-%2").arg(kGaps[0][0]).arg(kGaps[0][1]), "--noaudio",
                            QStringLiteral("%1-%2").arg(kGaps[1][0]).arg(kGaps[1][1])});
  QFile file(tape.path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const std::size_t size = DvSystemFacts(system).frameSize;
  EXPECT_EQ(std::size_t(bytes.size()), size * kFrames);
  for (std::size_t at = 0; at + size <= std::size_t(bytes.size()); at += size) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + at;
    tape.frames.emplace_back(p, p + size);
  }
  return tape;
}

// Samples per channel of `count` frames from `first` at `rate`, as the
// pictures last: floor of the clock at the end minus floor at the start.
std::int64_t SamplesOver(DvSystem system, std::int64_t first, std::int64_t count, std::uint32_t rate) {
  const DvFrameRate fps = DvSystemFacts(system).frameRate;
  const auto at = [&](std::int64_t n) { return n * std::int64_t(rate) * fps.denominator / fps.numerator; };
  return at(first + count) - at(first);
}

// What DvSoundPairs gave for a stretch of frames: each pair's samples and
// where each frame's began.
struct Sound {
  std::vector<std::int16_t> pairs[2];
  std::vector<std::size_t> frameStart;  // in samples per pair
  std::size_t Samples() const { return pairs[0].size() / 2; }
};

Sound Collect(DvSoundPairs& d, const Tape& tape, std::int64_t first, std::int64_t count) {
  Sound s;
  const auto take = [&](int got) {
    EXPECT_GE(got, 0);
    for (int p = 0; p < d.Pairs(); ++p) s.pairs[p].insert(s.pairs[p].end(), d.Pair(p), d.Pair(p) + 2 * got);
  };
  for (std::int64_t n = first; n < first + count; ++n) {
    s.frameStart.push_back(s.Samples());
    take(d.Frame(tape.frames[std::size_t(n)], n));
  }
  for (int got = d.Flush(); got > 0; got = d.Flush()) take(got);
  return s;
}

// The tone of one channel (0 left, 1 right) of a pair over samples
// [from, to), by upward zero crossings.
double ToneHz(const std::vector<std::int16_t>& pair, int channel, std::size_t from, std::size_t to,
              std::uint32_t rate) {
  int crossings = 0;
  std::size_t firstCrossing = 0, lastCrossing = 0;
  for (std::size_t n = from + 1; n < to; ++n)
    if (pair[2 * (n - 1) + channel] < 0 && pair[2 * n + channel] >= 0) {
      if (crossings++ == 0) firstCrossing = n;
      lastCrossing = n;
    }
  if (crossings < 2) return 0;
  return double(crossings - 1) * rate / double(lastCrossing - firstCrossing);
}

int Loudest(const std::vector<std::int16_t>& pair, std::size_t from, std::size_t to) {
  int most = 0;
  for (std::size_t i = 2 * from; i < 2 * to; ++i) most = std::max(most, std::abs(int(pair[i])));
  return most;
}

class DvSoundPairsTape : public ::testing::TestWithParam<DvSystem> {
 protected:
  void SetUp() override { tape_ = MakeTape(dir_.path(), GetParam()); }
  QTemporaryDir dir_{PipelineScratch()};
  Tape tape_;
};

TEST_P(DvSoundPairsTape, RunsAreTheTwoModesWithTheSilentFramesInside) {
  ASSERT_EQ(std::int64_t(tape_.frames.size()), kFrames);
  DvSoundRunScanner scanner;
  for (const auto& frame : tape_.frames) scanner.Frame(frame);
  EXPECT_EQ(scanner.Finish(),
            (std::vector<DvSoundRun>{{0, kSwitch, k48}, {kSwitch, kFrames - kSwitch, k32x4}}));
  EXPECT_EQ(FrameAudioMode(tape_.frames[kGaps[0][0]]), std::nullopt);
  EXPECT_EQ(FrameAudioMode(tape_.frames[kGaps[1][1]]), std::nullopt);
}

TEST_P(DvSoundPairsTape, EachRunAtItsOwnRateLastsAsLongAsItsPicturesWithSilenceInTheGaps) {
  const DvSoundRun runs[2] = {{0, kSwitch, k48}, {kSwitch, kFrames - kSwitch, k32x4}};
  for (int r = 0; r < 2; ++r) {
    const DvSoundRun& run = runs[r];
    SCOPED_TRACE(run.mode.Text());
    DvSoundPairs pairs(run.mode, tape_.system);
    ASSERT_EQ(pairs.OutputRate(), run.mode.rate);
    ASSERT_EQ(pairs.Pairs(), run.mode.Pairs());
    const Sound s = Collect(pairs, tape_, run.firstFrame, run.frames);
    EXPECT_EQ(std::int64_t(s.Samples()), SamplesOver(tape_.system, run.firstFrame, run.frames, run.mode.rate));
    for (int p = 0; p < pairs.Pairs(); ++p) EXPECT_EQ(s.pairs[p].size(), s.pairs[0].size());

    // The gap is silent, though its sample bytes still hold the tone; the
    // frames on either side are not.
    const std::size_t gapFrom = s.frameStart[std::size_t(kGaps[r][0] - run.firstFrame)];
    const std::size_t gapTo = s.frameStart[std::size_t(kGaps[r][1] + 1 - run.firstFrame)];
    EXPECT_EQ(std::int64_t(gapTo - gapFrom), SamplesOver(tape_.system, kGaps[r][0], 5, run.mode.rate));
    for (int p = 0; p < pairs.Pairs(); ++p) {
      EXPECT_EQ(Loudest(s.pairs[p], gapFrom, gapTo), 0) << "pair " << p;
      EXPECT_GT(Loudest(s.pairs[p], gapFrom - 100, gapFrom), 3000) << "pair " << p;
      EXPECT_GT(Loudest(s.pairs[p], gapTo, gapTo + 100), 3000) << "pair " << p;
    }
    // Every channel's tone on its pair, in the frames before the gap.
    for (int p = 0; p < pairs.Pairs(); ++p)
      for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(ToneHz(s.pairs[p], c, 0, gapFrom, run.mode.rate), kToneHz * (2 * p + c + 1), 10.0)
            << "pair " << p << " channel " << c;
  }
}

TEST_P(DvSoundPairsTape, FfmpegDecodesTheFirstFramesAsPairZeroHasThem) {
  // ffmpeg reads the whole tape as 48 kHz stereo; up to the first gap that
  // is true, sample for sample.
  const QString pcm = QDir(dir_.path()).filePath(QStringLiteral("ffmpeg.pcm"));
  const auto r = RunProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", tape_.path, "-map", "0:a:0", "-f",
                                                       "s16le", "-acodec", "pcm_s16le", "-y", pcm});
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  QFile file(pcm);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray theirs = file.readAll();

  DvSoundPairs pairs(k48, tape_.system);
  const Sound ours = Collect(pairs, tape_, 0, kGaps[0][0]);
  ASSERT_GE(std::size_t(theirs.size()), ours.pairs[0].size() * 2);
  const auto* samples = reinterpret_cast<const std::int16_t*>(theirs.constData());
  EXPECT_TRUE(std::equal(ours.pairs[0].begin(), ours.pairs[0].end(), samples));
}

TEST_P(DvSoundPairsTape, ResampledToOneRateTheWholeTapeKeepsTimeAndPairs) {
  const DvFrameRate fps = DvSystemFacts(tape_.system).frameRate;
  // The whole tape in one stream: the first run's mode, widened to the
  // second's two pairs.
  DvAudioMode wide = k48;
  wide.channels = 4;
  for (const std::uint32_t asked : {0u, 48000u, 44100u, 32000u}) {
    SCOPED_TRACE(asked);
    DvSoundPairs pairs(wide, tape_.system, asked);
    const std::uint32_t rate = pairs.OutputRate();
    EXPECT_EQ(rate, asked ? asked : 48000u);
    ASSERT_EQ(pairs.Pairs(), 2);
    const Sound s = Collect(pairs, tape_, 0, kFrames);
    ASSERT_EQ(s.pairs[1].size(), s.pairs[0].size());
    const double perFrame = double(rate) * fps.denominator / fps.numerator;
    // Within a sample or two of the clock: what each resampler held back at
    // the switch and at the end came out.
    EXPECT_NEAR(double(s.Samples()), perFrame * kFrames, 2.0);
    // Where a frame's sound lies, by the clock.
    const auto at = [&](std::int64_t frame) { return std::size_t(std::llround(perFrame * double(frame))); };
    const std::size_t margin = 64;  // the resampler's filter rings this far

    // Pair 1 is silent until the switch, then plays channels 3 and 4.
    EXPECT_EQ(Loudest(s.pairs[1], 0, at(kSwitch) - margin), 0);
    EXPECT_NEAR(ToneHz(s.pairs[1], 0, at(kSwitch) + margin, at(kGaps[1][0]) - margin, rate), 3 * kToneHz, 10.0);
    EXPECT_NEAR(ToneHz(s.pairs[1], 1, at(kSwitch) + margin, at(kGaps[1][0]) - margin, rate), 4 * kToneHz, 10.0);
    // Pair 0 keeps its tones at their pitch on both sides of the switch.
    for (const auto& [from, to] : {std::pair{std::int64_t(0), kGaps[0][0]}, std::pair{kSwitch, kGaps[1][0]}}) {
      EXPECT_NEAR(ToneHz(s.pairs[0], 0, at(from) + margin, at(to) - margin, rate), kToneHz, 10.0) << from;
      EXPECT_NEAR(ToneHz(s.pairs[0], 1, at(from) + margin, at(to) - margin, rate), 2 * kToneHz, 10.0) << from;
    }
    // Both gaps are silent where the clock puts them.
    for (const auto& gap : kGaps)
      for (int p = 0; p < 2; ++p)
        EXPECT_EQ(Loudest(s.pairs[p], at(gap[0]) + margin, at(gap[1] + 1) - margin), 0)
            << "gap at " << gap[0] << ", pair " << p;

    // Frames at the output's rate pass through untouched.
    if (rate == 48000) {
      DvSoundPairs own(k48, tape_.system);
      const Sound direct = Collect(own, tape_, 0, kGaps[0][0]);
      EXPECT_TRUE(std::equal(direct.pairs[0].begin(), direct.pairs[0].end(), s.pairs[0].begin()));
    }
  }
}

TEST_P(DvSoundPairsTape, AnOutputRateOutsideWhatCanBeMadeFailsEveryFrame) {
  for (const std::uint32_t rate : {999u, 384001u, 4'000'000'000u}) {
    DvSoundPairs pairs(k48, tape_.system, rate);
    EXPECT_EQ(pairs.Frame(tape_.frames[0], 0), -1) << rate;
    EXPECT_EQ(pairs.Flush(), 0) << rate;
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, DvSoundPairsTape,
                         ::testing::Values(DvSystem::System625_50, DvSystem::System525_60),
                         [](const ::testing::TestParamInfo<DvSystem>& info) {
                           return std::string(info.param == DvSystem::System625_50 ? "Pal" : "Ntsc");
                         });

}  // namespace
}  // namespace tavrin::media::test
