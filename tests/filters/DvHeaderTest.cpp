// The header rewriter on single frames of the shared clips: what each step
// writes into every DIF sequence, and that the picture and audio blocks
// never change.
#include "dv/DvFrame.h"
#include "dv/DvPacks.h"
#include "filters/FilterIdentity.h"
#include "filters/Tdv_DVheader.h"
#include "filters/Tdv_sceneDetect.h"
#include "media/Graph.h"
#include "media/TestFilters.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin::filters {
namespace {

using namespace media;
using Frame = std::vector<std::uint8_t>;

// A 525/60 frame is 10 DIF sequences of 12000 bytes and a 625/50 frame 12 of them; the rewriter
// acts only on samples of exactly one of these two sizes.
constexpr std::size_t kFrame525 = 120000;
constexpr std::size_t kFrame625 = 144000;
// Header, two subcode and three VAUX blocks open every DIF sequence; the
// rest is audio and picture.
constexpr std::size_t kMetadataBytes = 480;

// Takes the first frame of a raw DV clip: the first 120000 bytes for 525/60, or 144000 for 625/50.
Frame FirstFrame(bool ntsc) {
  const QByteArray bytes = tavrin::test::ReadBytes(tavrin::test::ClipPath(ntsc ? "raw_ntsc.dv" : "raw_pal.dv"));
  const std::size_t size = ntsc ? kFrame525 : kFrame625;
  EXPECT_GE(std::size_t(bytes.size()), size);
  return Frame(bytes.begin(), bytes.begin() + qsizetype(size));
}

// Wraps the frame's own bytes in a sample with its full length, so Transform's changes land in
// frame and the caller can compare it with a copy.
void Rewrite(Tdv_DVheader& rewriter, Frame& frame) {
  MediaSample sample(nullptr, frame.data(), std::int32_t(frame.size()));
  ASSERT_EQ(sample.SetActualDataLength(std::int32_t(frame.size())), S_OK);
  EXPECT_EQ(rewriter.Transform(sample), S_OK);
}

// View of DIF sequence i; i must be below the frame's sequence count.
std::span<const std::uint8_t> Sequence(const Frame& frame, std::size_t i) {
  return std::span<const std::uint8_t>(frame).subspan(i * kDifSequenceSize, kDifSequenceSize);
}

// Compares every sequence past its first kMetadataBytes, where picture and audio lie, so only head
// blocks may differ.
void ExpectPictureAndSoundKept(const Frame& before, const Frame& after) {
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size() / kDifSequenceSize; ++i) {
    const auto a = Sequence(before, i).subspan(kMetadataBytes);
    const auto b = Sequence(after, i).subspan(kMetadataBytes);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << "sequence " << i;
  }
}

void ExpectDateInEverySequence(const Frame& frame, const TDatecodeFields& expected) {
  for (std::size_t i = 0; i < frame.size() / kDifSequenceSize; ++i)
    EXPECT_EQ(ReadDatecode(Sequence(frame, i)), expected) << "sequence " << i;
}

class DvHeaderTest : public ::testing::Test {
 protected:
  // A new rewriter copies the detector's saved head blocks by default, but this detector has seen
  // no frame, so copying stays off unless a test turns it back on.
  DvHeaderTest() { rewriter.CopyHeads = false; }
  Tdv_sceneDetect detector;
  Tdv_DVheader rewriter{detector};
};

TEST_F(DvHeaderTest, ShiftMovesEveryDatecodeAcrossDayMonthAndYear) {
  struct Case {
    const char* name;
    TDatecodeFields from;
    double days;
    TDatecodeFields to;
  };
  // Worked cases: 23:30 plus an hour is 00:30 of the next year; 2004 is a leap year, so a day
  // before 1 March is 29 February; 10:20:30 plus 1.5 hours is 11:50:30; 0.9996 / 86400 days is
  // 0.9996 s, which rounds up to a whole second.
  const Case cases[] = {
      {"into the new year", {2004, 12, 31, 23, 30, 0}, 1.0 / 24, {2005, 1, 1, 0, 30, 0}},
      {"back over a leap day", {2004, 3, 1, 0, 0, 10}, -1, {2004, 2, 29, 0, 0, 10}},
      {"an hour and a half", {2025, 6, 14, 10, 20, 30}, 1.5 / 24, {2025, 6, 14, 11, 50, 30}},
      {"a second less a millisecond rounds up", {2010, 1, 1, 0, 0, 0}, 0.9996 / 86400, {2010, 1, 1, 0, 0, 1}},
  };
  // Both frame sizes, so the date must appear in all 10 sequences and in all 12.
  for (const bool ntsc : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (ntsc ? " ntsc" : " pal"));
      Frame frame = FirstFrame(ntsc);
      WriteDatecode(frame, c.from);
      const Frame before = frame;
      rewriter.SetDateShift(c.days);
      Rewrite(rewriter, frame);
      ExpectDateInEverySequence(frame, c.to);
      ExpectPictureAndSoundKept(before, frame);
    }
  }
}

TEST_F(DvHeaderTest, ShiftLeavesAnImpossibleOrMissingDateAlone) {
  rewriter.SetDateShift(1);
  Frame bad = FirstFrame(false);
  // Month 13 is no real date, so there is nothing to shift and every byte of the frame must stay.
  WriteDatecode(bad, {2004, 13, 1, 10, 0, 0});
  Frame before = bad;
  Rewrite(rewriter, bad);
  EXPECT_EQ(bad, before);

  // No date pack anywhere: nothing to shift, and no date is made up.
  Frame none = FirstFrame(false);
  for (std::size_t i = 0; i < none.size() / kDifSequenceSize; ++i)
    for (const std::uint16_t at : kDvPackOffsets) none[i * kDifSequenceSize + at] = 0x70;
  before = none;
  Rewrite(rewriter, none);
  EXPECT_EQ(none, before);
}

TEST_F(DvHeaderTest, OverwriteClockAdvancesOneFrameDurationPerFrame) {
  struct Case {
    bool ntsc;
    int frames;
    // The frame and the seconds after 12:00:00 it must carry.
    std::vector<std::pair<int, int>> expected;
  };
  // At 25 frames a second, frame 24 is 0.96 s and frame 25 exactly 1 s; at 30000/1001, frame 29 is
  // 0.968 s and frame 30 is 1.001 s. In the long runs, frame 29999 is 1000.967 s and frame 89999
  // is 3599.96 s, each still short of the next second.
  const Case cases[] = {
      {false, 26, {{0, 0}, {24, 0}, {25, 1}}},
      {true, 31, {{0, 0}, {29, 0}, {30, 1}}},
      // 30000 frames of 1001/30000 s make 1001 s, to the frame, however
      // long the run.
      {true, 30001, {{29999, 1000}, {30000, 1001}}},
      {false, 90001, {{89999, 3599}, {90000, 3600}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ntsc ? "ntsc " : "pal ") + std::to_string(c.frames));
    // Each case sets the overwrite start again, so its clock begins at 12:00:00 and not where the
    // last case stopped.
    rewriter.Overwrite = true;
    rewriter.SetOverwriteDatecode(*EncodeDateTime(2006, 7, 14, 12, 0, 0));
    const Frame source = FirstFrame(c.ntsc);
    Frame frame;
    std::size_t next = 0;
    // Stops once the last expected frame is checked, so the long cases do not run past it.
    for (int n = 0; n < c.frames && next < c.expected.size(); ++n) {
      frame = source;
      Rewrite(rewriter, frame);
      // Every frame is rewritten, since each one moves the clock, but only the listed frames are
      // checked.
      if (n != c.expected[next].first) continue;
      const int s = c.expected[next++].second;
      // Seconds after 12:00:00 become hour, minute and second: 3600 gives 13:00:00 and 1001 gives
      // 12:16:41.
      ExpectDateInEverySequence(frame, {2006, 7, 14, std::uint8_t(12 + s / 3600), std::uint8_t(s / 60 % 60),
                                        std::uint8_t(s % 60)});
    }
    // Fails if the run ended before all listed frames were reached.
    EXPECT_EQ(next, c.expected.size());
    ExpectPictureAndSoundKept(source, frame);
  }
}

TEST_F(DvHeaderTest, AspectIsWrittenInEverySequence) {
  for (const bool wide : {true, false}) {
    Frame frame = FirstFrame(false);
    // Starts from the other aspect, so the written flag cannot be left over from the source.
    SetWideScreen(frame, !wide);
    const Frame before = frame;
    rewriter.SetAspect = true;
    rewriter.AspectWide = wide;
    Rewrite(rewriter, frame);
    for (std::size_t i = 0; i < frame.size() / kDifSequenceSize; ++i)
      EXPECT_EQ(ReadWideScreen(Sequence(frame, i)), wide) << "sequence " << i;
    ExpectPictureAndSoundKept(before, frame);
  }
}

TEST_F(DvHeaderTest, LaterStepsWinForTheDatecode) {
  Frame frame = FirstFrame(false);
  WriteDatecode(frame, {2001, 1, 1, 0, 0, 0});
  // Shift and overwrite are both on and the overwrite date wins; the shift alone would have given
  // 2001-01-02.
  rewriter.SetDateShift(1);
  rewriter.Overwrite = true;
  rewriter.SetOverwriteDatecode(*EncodeDateTime(2020, 2, 2, 2, 2, 2));
  Rewrite(rewriter, frame);
  ExpectDateInEverySequence(frame, {2020, 2, 2, 2, 2, 2});
}

// A 625/50 frame re-encoded from a 525/60 source gets the source's blocks:
// sequences 10 and 11, which the source lacks, those of sequence 0.
TEST_F(DvHeaderTest, CopyModePutsTheSourceBlocksIntoTheReencodedFrame) {
  // Pushes one 525/60 frame through a scene detector so it saves that frame's head blocks for the
  // copier below.
  const MediaType dv = DvVideoType(DvSystem::System525_60, std::nullopt);
  Graph g;
  auto source = std::make_shared<media::test::PushSource>(dv, std::int32_t(kFrame525));
  auto detector = std::make_shared<Tdv_sceneDetect>();
  auto sink = std::make_shared<media::test::RecordingSink>();
  g.AddFilter(source, QStringLiteral("source"));
  g.AddFilter(detector, QStringLiteral("scenedetect"));
  g.AddFilter(sink, QStringLiteral("sink"));
  ASSERT_EQ(g.ConnectDirect(source->Output(), detector->Input()), S_OK);
  ASSERT_EQ(g.ConnectDirect(detector->Output(), sink->Input()), S_OK);
  const Frame ntsc = FirstFrame(true);
  ASSERT_EQ(g.Pause(), S_OK);
  ASSERT_EQ(source->Push([&](MediaSample& s) { std::copy(ntsc.begin(), ntsc.end(), s.GetPointer()); }), S_OK);
  ASSERT_EQ(g.Stop(), S_OK);

  Tdv_DVheader copier(*detector);
  // A new rewriter has copy mode on.
  EXPECT_TRUE(copier.CopyHeads);
  for (const bool toPal : {true, false}) {
    SCOPED_TRACE(toPal ? "to 625/50" : "to 525/60");
    Frame frame = FirstFrame(!toPal);
    // The 525/60 target is the very source frame, so its first 480 bytes are zeroed to make the
    // copy visible.
    if (!toPal) std::fill(frame.begin(), frame.begin() + kMetadataBytes, 0);
    const Frame before = frame;
    Rewrite(copier, frame);
    for (std::size_t i = 0; i < frame.size() / kDifSequenceSize; ++i) {
      const auto got = Sequence(frame, i).first(kMetadataBytes);
      // The 625/50 frame has 12 sequences but the source only 10, so sequences 10 and 11 must
      // carry the blocks of sequence 0.
      const auto want = Sequence(ntsc, i < 10 ? i : 0).first(kMetadataBytes);
      // Header byte 3 keeps the target frame's system value; bytes 0 to 2 and 4 to 479 come from
      // the source.
      EXPECT_EQ(got[3], toPal ? 0xBF : 0x3F) << "sequence " << i;
      EXPECT_TRUE(std::equal(got.begin() + 4, got.end(), want.begin() + 4)) << "sequence " << i;
      EXPECT_TRUE(std::equal(got.begin(), got.begin() + 3, want.begin())) << "sequence " << i;
    }
    EXPECT_EQ(ReadDatecode(frame), ReadDatecode(ntsc));
    EXPECT_EQ(ReadTimecode(frame), ReadTimecode(ntsc));
    ExpectPictureAndSoundKept(before, frame);
  }
}

TEST_F(DvHeaderTest, SamplesOfOtherSizesPassUntouched) {
  rewriter.CopyHeads = true;
  rewriter.SetDateShift(1);
  rewriter.SetAspect = true;
  rewriter.AspectWide = true;
  rewriter.Overwrite = true;
  rewriter.SetOverwriteDatecode(*EncodeDateTime(2020, 1, 1, 0, 0, 0));
  const Frame pal = FirstFrame(false);
  // Lengths one byte off either DV frame size, plus a short one; with every step turned on, none
  // may change a byte.
  for (const std::size_t length : {std::size_t(1000), kFrame525 - 1, kFrame525 + 1, kFrame625 - 1, kFrame625 + 1}) {
    Frame frame(pal.begin(), pal.begin() + qsizetype(std::min(length, pal.size())));
    // Pads past the PAL prefix with 0x11 up to the wanted length.
    frame.resize(length, 0x11);
    const Frame before = frame;
    Rewrite(rewriter, frame);
    EXPECT_EQ(frame, before) << length;
  }
  // The overwrite clock does not move for them.
  EXPECT_EQ(rewriter.OverwriteDatecode(), *EncodeDateTime(2020, 1, 1, 0, 0, 0));
}

TEST_F(DvHeaderTest, IdentityAndAcceptedTypes) {
  // Accepts DV video and any interleaved stream; rejects RGB pictures and PCM audio.
  EXPECT_EQ(rewriter.ClassId(), kDvHeaderIdentity.classId);
  EXPECT_TRUE(rewriter.ModifiesData());
  EXPECT_EQ(rewriter.CheckInputType(DvVideoType(DvSystem::System625_50, std::nullopt)), S_OK);
  MediaType iavs = MediaType::Major(MEDIATYPE_Interleaved);
  EXPECT_EQ(rewriter.CheckInputType(iavs), S_OK);
  EXPECT_EQ(rewriter.CheckInputType(RgbVideoType(MEDIASUBTYPE_RGB24, 720, 576, 400000)), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(rewriter.CheckInputType(PcmAudioType(48000, 2, 16)), VFW_E_TYPE_NOT_ACCEPTED);
}

}  // namespace
}  // namespace tavrin::filters
