// The pack readers and writers on raw DV made by ffmpeg's dv muxer (see
// tests/support/make_clips.sh for the recipe), and our edits read back by
// ffprobe and mediainfo.
#include "DvFrameBuilder.h"
#include "dv/DvFrame.h"
#include "dv/DvPacks.h"
#include "dv/DvSystem.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

struct ClipCase {
  const char* clip;
  DvSystem system;
  std::size_t frames;
  TDatecodeFields datecode;  // -metadata creation_time
  TTimecodeFields timecode;  // -timecode, first frame
};

const ClipCase kClips[] = {
    {"raw_pal.dv", DvSystem::System625_50, 25, {2025, 6, 14, 10, 20, 30}, {1, 2, 3, 4}},
    {"raw_ntsc.dv", DvSystem::System525_60, 29, {1999, 12, 31, 23, 59, 50}, {0, 10, 20, 5}},
};

std::span<std::uint8_t> FrameOf(QByteArray& bytes, std::size_t frameSize, std::size_t n) {
  return {reinterpret_cast<std::uint8_t*>(bytes.data()) + n * frameSize, frameSize};
}

// ffmpeg counts the timecode up by one frame per frame, in non-drop frames of
// the rounded-up frame rate (30 for 29.97).
TTimecodeFields AddFrames(TTimecodeFields t, std::size_t frames, int framesPerSecond) {
  std::size_t total = ((std::size_t(t.Hours) * 60 + t.Minutes) * 60 + t.Seconds) * framesPerSecond + t.Frames + frames;
  t.Frames = std::uint8_t(total % framesPerSecond);
  total /= framesPerSecond;
  t.Seconds = std::uint8_t(total % 60);
  total /= 60;
  t.Minutes = std::uint8_t(total % 60);
  t.Hours = std::uint8_t(total / 60);
  return t;
}

TEST(FfmpegClips, EveryFrameCarriesTheRecordedValues) {
  for (const auto& c : kClips) {
    SCOPED_TRACE(c.clip);
    QByteArray bytes = test::ReadBytes(test::ClipPath(c.clip));
    const DvSystemInfo& info = DvSystemFacts(c.system);
    ASSERT_EQ(std::size_t(bytes.size()), c.frames * info.frameSize);
    const int framesPerSecond = (info.frameRate.numerator + info.frameRate.denominator - 1) / info.frameRate.denominator;
    const DvAudioSampleRange samples48k = *DvAudioSamples(c.system, 48000);

    for (std::size_t n = 0; n < c.frames; ++n) {
      SCOPED_TRACE(testing::Message() << "frame " << n);
      const auto frame = FrameOf(bytes, info.frameSize, n);
      EXPECT_EQ(DifSequenceCount(frame), std::size_t(info.difSequences));
      EXPECT_EQ(ReadSystem525(frame), c.system == DvSystem::System525_60);
      EXPECT_EQ(ReadDatecode(frame), c.datecode);
      EXPECT_EQ(ReadTimecode(frame), AddFrames(c.timecode, n, framesPerSecond));
      EXPECT_EQ(ReadWideScreen(frame), false);
      EXPECT_EQ(ReadAudioInfo(frame), (TDvAudioInfo{48000, 16, 2}));
      // ffmpeg writes locked audio: the AAUX AF_SIZE field (PC1 bits 5..0)
      // added to the table's minimum gives the pattern's count for this frame.
      const auto block = FindAudioAuxBlock(frame, kPackAauxSource);
      ASSERT_TRUE(block.has_value());
      EXPECT_EQ(samples48k.min + ((*block)[4] & 0x3F), DvLocked48kSamples(c.system, n));
    }
  }
}

TEST(FfmpegClips, PackBytesAsFfmpegWritesThem) {
  QByteArray bytes = test::ReadBytes(test::ClipPath("raw_pal.dv"));
  ASSERT_GE(bytes.size(), 144000);
  const auto frame = FrameOf(bytes, 144000, 0);
  using test::PackAt;
  using test::PackBytes;
  // Sequence 0: timecode in every subcode slot, then VAUX 0x60..0x63 repeated;
  // the 0x50 AAUX pack in audio block 3.
  EXPECT_EQ(PackAt(frame, test::DvFrameBuilder::SubcodeOffset(0, 0)), (PackBytes{0x13, 0x04, 0x83, 0x82, 0xC1}));
  EXPECT_EQ(PackAt(frame, test::DvFrameBuilder::VauxOffset(0, 1)), (PackBytes{0x61, 0x3F, 0xC8, 0xFC, 0xFF}));
  EXPECT_EQ(PackAt(frame, test::DvFrameBuilder::VauxOffset(0, 2)), (PackBytes{0x62, 0xFF, 0xD4, 0x06, 0x25}));
  EXPECT_EQ(PackAt(frame, test::DvFrameBuilder::VauxOffset(0, 3)), (PackBytes{0x63, 0xFF, 0xB0, 0xA0, 0xD0}));
  EXPECT_EQ(FindAudioAuxBlock(frame, kPackAauxSource)->data(),
            frame.data() + test::DvFrameBuilder::AudioBlockOffset(0, 3));
  // The date pair at 458/463 of the first sequence is VAUX packs 11 and 12,
  // which ffmpeg fills with 0x62/0x63 as well.
  EXPECT_EQ(PackAt(frame, 458), (PackBytes{0x62, 0xFF, 0xD4, 0x06, 0x25}));
  EXPECT_EQ(PackAt(frame, 463), (PackBytes{0x63, 0xFF, 0xB0, 0xA0, 0xD0}));
}

// Rewrites every frame of a clip, then asks tools we did not write what they
// read from it.
TEST(FfmpegClips, OtherToolsReadOurAspectAndDate) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const TDatecodeFields date{1998, 3, 7, 4, 5, 6};
  for (const auto& c : kClips) {
    SCOPED_TRACE(c.clip);
    QByteArray bytes = test::ReadBytes(test::ClipPath(c.clip));
    const std::size_t frameSize = DvSystemFacts(c.system).frameSize;
    for (std::size_t n = 0; n < std::size_t(bytes.size()) / frameSize; ++n) {
      const auto frame = FrameOf(bytes, frameSize, n);
      SetWideScreen(frame, true);
      WriteDatecode(frame, date);
      ASSERT_EQ(ReadWideScreen(frame), true);
      ASSERT_EQ(ReadDatecode(frame), date);
    }
    const QString path = QDir(dir.path()).filePath(c.clip);
    test::WriteBytes(path, bytes);

    const auto probe = test::RunProgram("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                             "stream=display_aspect_ratio", "-of", "default=nw=1:nk=1", path});
    ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    EXPECT_EQ(probe.out.trimmed().toStdString(), "16:9");

    const auto info = test::RunProgram("mediainfo", {"--Inform=General;%Recorded_Date%", path});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.startsWith("1998-03-07 04:05:06")) << info.out.toStdString();
  }
}

}  // namespace
}  // namespace tavrin
