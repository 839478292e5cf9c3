// The sound of a video as a WAV file, checked against what ffmpeg decodes.
#include "commands/AudioGraph.h"
#include "commands/PipelineRun.h"
#include "filters/Tdv_WaveDest.h"
#include "media/Graph.h"
#include "media/PipelineTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace tavrin::commands {
namespace {

using namespace tavrin::media;

class AudioGraphTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_{media::test::PipelineScratch()};
  QString Out(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
};

// Without video the sound runs through the tee, one copy to the WAV writer.
TEST_F(AudioGraphTest, AFileWithSoundOnlyIsWrittenThroughTheTee) {
  const QString source = Out("sound.avi");
  const tavrin::test::ProcessResult made = tavrin::test::RunProgram(
      QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
                                 "-t", "1", "-ac", "2", "-c:a", "pcm_s16le", "-f", "avi", source});
  ASSERT_EQ(made.exitCode, 0) << made.err.constData();
  const std::unique_ptr<Graph> g = NewGraph();
  const QString wav = Out("sound.wav");
  const DvSourceHead head = BuildAudioGraph(*g, source, wav, std::make_shared<filters::Tdv_WaveDest>());
  ASSERT_TRUE(head) << head.failure.text.toStdString();
  EXPECT_NE(g->FindFilterByName(u"infinite"), nullptr);
  const StageFailure failure = RunToEnd(*g, {wav});
  EXPECT_FALSE(failure) << failure.text.toStdString() << " " << failure.detail.toStdString();
  const QByteArray want = media::test::DecodedSound(source);
  ASSERT_FALSE(want.isEmpty());
  EXPECT_TRUE(media::test::DecodedSound(wav) == want);
}

TEST_F(AudioGraphTest, AVideoWithoutSoundGivesNoGraphAndNoFile) {
  const QString source = Out("silent.avi");
  const tavrin::test::ProcessResult made = tavrin::test::RunProgram(
      QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-t",
                                 "1", "-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-an", "-f", "avi", source});
  ASSERT_EQ(made.exitCode, 0) << made.err.constData();
  const std::unique_ptr<Graph> g = NewGraph();
  const QString wav = Out("silent.wav");
  const DvSourceHead head = BuildAudioGraph(*g, source, wav, std::make_shared<filters::Tdv_WaveDest>());
  EXPECT_FALSE(head);
  EXPECT_EQ(head.failure.text, source + QStringLiteral(": the file has no sound"));
  EXPECT_FALSE(QFile::exists(wav));
}

// The WAV writer's file cannot be made: the run names it and the reason.
TEST_F(AudioGraphTest, AnOutputThatCannotBeMadeFailsTheRunWithItsPathAndReason) {
  const std::unique_ptr<Graph> g = NewGraph();
  const QString wav = Out("missing/sound.wav");
  ASSERT_TRUE(BuildAudioGraph(*g, tavrin::test::ClipPath(QStringLiteral("type2_pal.avi")), wav,
                              std::make_shared<filters::Tdv_WaveDest>()));
  const StageFailure failure = RunToEnd(*g, {wav});
  EXPECT_EQ(failure.text, wav + QStringLiteral(": No such file or directory"));
  EXPECT_EQ(failure.detail, QStringLiteral("file writer: creating the file"));
}

}  // namespace
}  // namespace tavrin::commands
