// DV audio checked against ffmpeg, which we did not write: it decodes the
// sound of its own clips (tests/support/make_clips.sh) as we do, and decodes
// the sound we put into those clips' frames as we put it in.
#include "DvAudioTestSupport.h"
#include "dv/DvAudio.h"
#include "dv/DvSystem.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavrin {
namespace {

struct Clip {
  const char* name;
  DvSystem system;
};
const Clip kClips[] = {{"raw_pal.dv", DvSystem::System625_50}, {"raw_ntsc.dv", DvSystem::System525_60}};

std::span<std::uint8_t> FrameOf(QByteArray& bytes, std::size_t frameSize, std::size_t n) {
  return {reinterpret_cast<std::uint8_t*>(bytes.data()) + n * frameSize, frameSize};
}

// ffmpeg's decode of one audio stream of a DV file as interleaved samples.
std::vector<std::int16_t> FfmpegPcm(const QString& dvFile, int stream, const QString& folder) {
  const QString out = QDir(folder).filePath(QString("stream%1.raw").arg(stream));
  const auto run = test::RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", dvFile, "-map",
                                               QString("0:a:%1").arg(stream), "-f", "s16le", "-acodec",
                                               "pcm_s16le", out});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QByteArray bytes = test::ReadBytes(out);
  std::vector<std::int16_t> pcm(std::size_t(bytes.size()) / 2);
  std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);  // s16le on a little-endian host
  return pcm;
}

// Our decode of every frame of a raw DV file.
struct OurDecode {
  std::vector<std::int16_t> pcm;
  std::vector<DvAudioFrame> frames;
};
OurDecode DecodeAll(QByteArray& bytes, DvSystem system) {
  OurDecode result;
  std::vector<std::int16_t> buffer(DvAudioMaxValues());
  const std::size_t frameSize = DvSystemFacts(system).frameSize;
  for (std::size_t n = 0; n < std::size_t(bytes.size()) / frameSize; ++n) {
    const DvAudioFrame frame = DecodeDvAudio(FrameOf(bytes, frameSize, n), buffer);
    EXPECT_EQ(frame.status, DvAudioStatus::Ok) << "frame " << n;
    result.frames.push_back(frame);
    result.pcm.insert(result.pcm.end(), buffer.begin(), buffer.begin() + frame.samples * frame.format.channels);
  }
  return result;
}

// One pair of channels out of interleaved four-channel sound.
std::vector<std::int16_t> Pair(const std::vector<std::int16_t>& pcm, std::uint32_t channels, std::uint32_t pair) {
  std::vector<std::int16_t> out;
  for (std::size_t i = 0; i < pcm.size(); i += channels) {
    out.push_back(pcm[i + 2 * pair]);
    out.push_back(pcm[i + 2 * pair + 1]);
  }
  return out;
}

void ExpectSamePcm(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& theirs) {
  ASSERT_EQ(ours.size(), theirs.size());
  for (std::size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i], theirs[i]) << "value " << i;
}

TEST(DvAudioFfmpeg, DecodesFfmpegClipsLikeFfmpeg) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto& clip : kClips) {
    SCOPED_TRACE(clip.name);
    QByteArray bytes = test::ReadBytes(test::ClipPath(clip.name));
    const OurDecode ours = DecodeAll(bytes, clip.system);
    ASSERT_FALSE(ours.frames.empty());
    for (std::size_t n = 0; n < ours.frames.size(); ++n) {
      // ffmpeg writes the locked pattern's counts but flags them unlocked.
      EXPECT_EQ(ours.frames[n].format, (DvAudioFormat{48000, 16, 2, false}));
      EXPECT_EQ(ours.frames[n].samples, DvLocked48kSamples(clip.system, n)) << "frame " << n;
    }
    ExpectSamePcm(ours.pcm, FfmpegPcm(test::ClipPath(clip.name), 0, dir.path()));
  }
}

// The pictures of ffmpeg's clips with our sound in every format; ffmpeg gets
// back what we put in (16 bits) or what we decode ourselves (12 bits, which
// loses precision on the way in).
TEST(DvAudioFfmpeg, FfmpegDecodesTheSoundWeEncode) {
  struct Format {
    const char* name;
    DvAudioFormat format;
  };
  const Format formats[] = {
      {"48 kHz locked", {48000, 16, 2, true}},
      {"48 kHz", {48000, 16, 2, false}},
      {"44.1 kHz", {44100, 16, 2, false}},
      {"32 kHz", {32000, 16, 2, false}},
      {"32 kHz 12-bit", {32000, 12, 2, false}},
      {"32 kHz 12-bit four channels", {32000, 12, 4, false}},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto& clip : kClips) {
    const QByteArray original = test::ReadBytes(test::ClipPath(clip.name));
    const std::size_t frameSize = DvSystemFacts(clip.system).frameSize;
    const std::size_t frames = std::size_t(original.size()) / frameSize;
    ASSERT_GT(frames, 0u);
    for (const auto& f : formats) {
      SCOPED_TRACE(testing::Message() << clip.name << ", " << f.name);
      const std::uint32_t channels = f.format.channels;
      QByteArray bytes = original;
      std::vector<std::int16_t> sent;
      std::uint64_t instant = 0;
      for (std::size_t n = 0; n < frames; ++n) {
        const std::uint32_t samples = *DvAudioFrameSamples(clip.system, f.format, n);
        const auto pcm = test::Pattern(instant, samples, channels);
        instant += samples;
        ASSERT_EQ(EncodeDvAudio(FrameOf(bytes, frameSize, n), f.format, pcm), DvAudioStatus::Ok) << "frame " << n;
        sent.insert(sent.end(), pcm.begin(), pcm.end());
      }
      const QString path = QDir(dir.path()).filePath("sound.dv");
      test::WriteBytes(path, bytes);

      const OurDecode ours = DecodeAll(bytes, clip.system);
      for (const auto& frame : ours.frames) EXPECT_EQ(frame.format, f.format);
      if (f.format.bits == 16) {
        ExpectSamePcm(ours.pcm, sent);
        ExpectSamePcm(FfmpegPcm(path, 0, dir.path()), sent);
      } else {
        // Each value is within half a step of what was sent (the quantiser
        // tests check the rounding exactly); ffmpeg decodes our decode.
        ASSERT_EQ(ours.pcm.size(), sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i)
          ASSERT_EQ(ours.pcm[i], DvAudioExpand12(DvAudioCompress12(sent[i]))) << "value " << i;
        ExpectSamePcm(FfmpegPcm(path, 0, dir.path()), Pair(ours.pcm, channels, 0));
        if (channels == 4) ExpectSamePcm(FfmpegPcm(path, 1, dir.path()), Pair(ours.pcm, channels, 1));
      }

      // ffprobe's view: one stereo stream for 16 bits; at 32 kHz 12-bit
      // ffmpeg always opens the second pair as a second stereo stream, silent
      // when it was not recorded.
      const auto probe = test::RunProgram("ffprobe", {"-v", "error", "-select_streams", "a", "-show_entries",
                                                      "stream=sample_rate,channels", "-of", "csv=p=0", path});
      ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
      const QString stream = QString("%1,2\n").arg(f.format.sampleRate);
      EXPECT_EQ(QString::fromUtf8(probe.out), f.format.bits == 16 ? stream : stream + stream);
      if (f.format.bits == 12 && channels == 2) {
        const auto unused = FfmpegPcm(path, 1, dir.path());
        EXPECT_EQ(unused.size(), sent.size());
        EXPECT_EQ(std::count(unused.begin(), unused.end(), 0), std::ptrdiff_t(unused.size()));
      }
    }
  }
}

}  // namespace
}  // namespace tavrin
