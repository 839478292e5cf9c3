// The sound of a video as a WAV file, checked against what ffmpeg decodes.
#include "CommandTestSupport.h"
#include "commands/AudioGraph.h"
#include "commands/CommandCatalogue.h"
#include "commands/ConversionModule.h"
#include "commands/PipelineRun.h"
#include "stages/AudioConverter.h"
#include "filters/Tdv_WaveDest.h"
#include "media/Graph.h"
#include "media/PipelineTestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

namespace tavrin::commands {
namespace {

using namespace tavrin::media;

// Each test gets a scratch folder from PipelineScratch; Out builds paths inside it.
class AudioGraphTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_{media::test::PipelineScratch()};
  QString Out(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
};

// Without video the sound runs through the tee, one copy to the WAV writer.
TEST_F(AudioGraphTest, AFileWithSoundOnlyIsWrittenThroughTheTee) {
  // A one-second, 48 kHz stereo 16-bit AVI with sound and no video.
  const QString source = Out("sound.avi");
  const tavrin::test::ProcessResult made = tavrin::test::RunProgram(
      QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
                                 "-t", "1", "-ac", "2", "-c:a", "pcm_s16le", "-f", "avi", source});
  ASSERT_EQ(made.exitCode, 0) << made.err.constData();
  const std::unique_ptr<Graph> g = NewGraph();
  const QString wav = Out("sound.wav");
  // The returned head converts to false on failure and carries the message in failure.text.
  const DvSourceHead head = BuildAudioGraph(*g, source, wav, std::make_shared<filters::Tdv_WaveDest>());
  ASSERT_TRUE(head) << head.failure.text.toStdString();
  // The graph must hold the filter named "infinite", which this test takes as the tee.
  EXPECT_NE(g->FindFilterByName(u"infinite"), nullptr);
  // RunToEnd runs the graph to its end over the listed outputs; an empty StageFailure means
  // success.
  const StageFailure failure = RunToEnd(*g, {wav});
  EXPECT_FALSE(failure) << failure.text.toStdString() << " " << failure.detail.toStdString();
  const QByteArray want = media::test::DecodedSound(source);
  ASSERT_FALSE(want.isEmpty());
  // The WAV's decoded samples must match the source's byte for byte.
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
  // A file without sound is refused while the graph is built, with "path: the file has no sound",
  // and no WAV is created.
  EXPECT_FALSE(head);
  EXPECT_EQ(head.failure.text, source + QStringLiteral(": the file has no sound"));
  EXPECT_FALSE(QFile::exists(wav));
}

// The WAV writer's file cannot be made: the run names it and the reason.
TEST_F(AudioGraphTest, AnOutputThatCannotBeMadeFailsTheRunWithItsPathAndReason) {
  const std::unique_ptr<Graph> g = NewGraph();
  // The subfolder does not exist, so building succeeds; the failure shows only when the writer
  // creates its file during the run.
  const QString wav = Out("missing/sound.wav");
  ASSERT_TRUE(BuildAudioGraph(*g, tavrin::test::ClipPath(QStringLiteral("type2_pal.avi")), wav,
                              std::make_shared<filters::Tdv_WaveDest>()));
  const StageFailure failure = RunToEnd(*g, {wav});
  EXPECT_EQ(failure.text, wav + QStringLiteral(": No such file or directory"));
  EXPECT_EQ(failure.detail, QStringLiteral("file writer: creating the file"));
}

// "Extract audio" through the engine: the first sound of each file, as
// ffmpeg decodes it, byte for byte (nothing is resampled).
class ExtractAudioTest : public ::testing::Test, public test::CommandFixture {
 protected:
  // -y lets ffmpeg overwrite an existing file of the same name; the clip's options come before the
  // AVI output path.
  QString Make(const char* name, const QStringList& args) {
    const QString path = Path(QLatin1String(name));
    const tavrin::test::ProcessResult r = tavrin::test::RunProgram(
        "ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + args + QStringList{"-f", "avi", path});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return path;
  }
  // Runs the command over `path` alone; the WAV's path.
  QString Extract(const QString& path) {
    // Only the new record is selected, so the command works on this file alone.
    list.SelectAll(false);
    TaviFichier* f = AddExisting(path);
    list.SetSelected(list.IndexOf(f), true);
    // Four Yes answers are queued for whatever the command asks.
    host.answers.assign(4, Answer::Yes);
    EXPECT_TRUE(RunCommand(catalogue.Get<TGraphCmd>(QStringLiteral("ExtraireAudio"))));
    // The WAV is expected beside the source, under the record's base name.
    return f->Folder + f->BaseName + QStringLiteral(".wav");
  }
  CommandCatalogue catalogue;
};

TEST_F(ExtractAudioTest, TheFirstSoundIsWrittenAsFfmpegDecodesIt) {
  // An MJPEG video with two sounds, 300 Hz at 44100 Hz and 900 Hz at 32000 Hz, each with two
  // channels.
  const QString two = Make("two.avi", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=10", "-f", "lavfi", "-i",
                                       "sine=frequency=300:sample_rate=44100", "-f", "lavfi", "-i",
                                       "sine=frequency=900:sample_rate=32000", "-t", "1", "-map", "0", "-map", "1",
                                       "-map", "2", "-c:v", "mjpeg", "-c:a", "pcm_s16le", "-ac", "2"});
  const QString soundOnly = Make("tee.avi", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "1",
                                             "-ac", "2", "-c:a", "pcm_s16le"});
  const QString type1 = tavrin::test::CopyClip(QStringLiteral("type1_pal.avi"), dir.path());
  const QString type2 = tavrin::test::CopyClip(QStringLiteral("type2_ntsc.avi"), dir.path());
  const QString mjpeg = tavrin::test::CopyClip(QStringLiteral("mjpeg.avi"), dir.path());
  for (const QString& source : {two, soundOnly, type1, type2, mjpeg}) {
    SCOPED_TRACE(source.toStdString());
    host.errors.clear();
    const QString wav = Extract(source);
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
    const QByteArray want = media::test::DecodedSound(source);
    ASSERT_FALSE(want.isEmpty());
    // Comparing MD5 digests keeps a failure message short instead of dumping the whole sound.
    EXPECT_EQ(QCryptographicHash::hash(media::test::DecodedSound(wav), QCryptographicHash::Md5).toHex(),
              QCryptographicHash::hash(want, QCryptographicHash::Md5).toHex());
  }
}

// What cannot be extracted is reported with the reason and leaves no WAV:
// a video without sound, a copy cut short, a folder that cannot be written.
TEST_F(ExtractAudioTest, FailuresAreReportedAndLeaveNoFile) {
  const QString silent = Make("silent.avi", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=10", "-t", "1", "-an",
                                             "-c:v", "mjpeg"});
  const QString cut = tavrin::test::CopyClip(QStringLiteral("type2_pal.avi"), dir.path());
  QByteArray bytes = tavrin::test::ReadBytes(cut);
  // Drops the last third of the bytes, so the copy is cut short.
  bytes.chop(bytes.size() / 3);
  tavrin::test::WriteBytes(cut, bytes);
  const QString whole = tavrin::test::CopyClip(QStringLiteral("type2_ntsc.avi"), dir.path());
  const struct {
    QString source;
    bool sameFolder;
    const char* reason;
  } cases[] = {
      {silent, true, ": the file has no sound"},
      {cut, true, ": it was cut short"},
      {whole, false, "No such file or directory"},
  };
  // The output folder does not exist; only the case with the same-folder setting off writes there,
  // and it fails with "No such file or directory".
  catalogue.Settings.DossierSave = Path("missing/");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.toStdString());
    catalogue.Settings.SameFolder = c.sameFolder;
    host.errors.clear();
    // The command is offered for a video without sound only when its record
    // says it has some; the handler is what answers for it here.
    TGraphCmd& extract = catalogue.Get<TGraphCmd>(QStringLiteral("ExtraireAudio"));
    TaviFichier* f = AddExisting(c.source);
    const QString wav = (c.sameFolder ? f->Folder : Path("missing/")) + f->BaseName + QStringLiteral(".wav");
    // A failure may be thrown while the graph is built (CommandFailure) or returned by the run;
    // either way its text must contain the reason.
    try {
      std::optional<PipelineJob> job = extract.OnBuildGraph(f, wav, {}, 1);
      ASSERT_TRUE(job && job->graph);
      const media::StageFailure failure = RunToEnd(*job->graph, job->outputs);
      ASSERT_TRUE(failure);
      EXPECT_TRUE(failure.Report().contains(QLatin1String(c.reason))) << failure.Report().toStdString();
    } catch (const CommandFailure& failure) {
      EXPECT_TRUE(failure.Reason().contains(QLatin1String(c.reason))) << failure.Reason().toStdString();
    }
    EXPECT_FALSE(QFile::exists(wav));
  }
}

// An aborted extraction keeps a WAV file whose header covers exactly the
// sound written before the abort.
TEST_F(ExtractAudioTest, AnAbortedExtractionLeavesAWholeWavOfThePartWritten) {
  const QString source = Make("long.avi", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-f", "lavfi", "-i",
                                           "sine=frequency=440:sample_rate=48000", "-t", "60", "-c:v", "mjpeg",
                                           "-c:a", "pcm_s16le", "-ac", "2"});
  // The first progress report aborts the current file, well before the 60 seconds end.
  host.onProgress = [this] { engine.AbortFile(); };
  const QString wav = Extract(source);
  EXPECT_TRUE(engine.Outcome().abortedFile);
  const QByteArray bytes = tavrin::test::ReadBytes(wav);
  // 46 bytes of header: "RIFF", its size, "WAVE", "fmt " and its size (20 bytes), an 18-byte
  // format block (38), then "data" and its size (46).
  ASSERT_GE(bytes.size(), 46);
  auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
  EXPECT_EQ(bytes.left(4), "RIFF");
  // The RIFF size counts everything after its first 8 bytes.
  EXPECT_EQ(u32(4), quint32(bytes.size() - 8));
  EXPECT_EQ(u32(16), 18u) << "an 18-byte format block";
  EXPECT_EQ(bytes.mid(38, 4), "data");
  // The data size must match exactly the bytes that follow the header.
  EXPECT_EQ(u32(42), quint32(bytes.size() - 46));
  // The full sound would take 48000 * 4 * 60 = 11,520,000 bytes of data.
  EXPECT_LT(bytes.size(), 48000 * 4 * 60) << "stopped before the end";
  // The sound a decoder reads from the WAV must fill exactly the data chunk.
  EXPECT_EQ(media::test::DecodedSound(wav).size(), bytes.size() - 46);
}

// The rate of a converter in the current pipeline, with the channels, bits
// and format of its input kept.
TEST(SetAudioRate, KeepsTheInputsChannelsAndBits) {
  // averageBytes is rate * channels * bits / 8: 48000 * 2 * 2 = 192000, 32000 * 2 * 1 = 64000,
  // 44100 * 1 * 2 = 88200.
  const struct {
    std::uint16_t channels, bits;
    int rate;
    std::uint32_t averageBytes;
  } cases[] = {{2, 16, 48000, 192000}, {2, 8, 32000, 64000}, {1, 16, 44100, 88200}};
  for (const auto& c : cases) {
    // Each case uses a fresh TCdm; ResetGraph gives the graph that SetAudioRate looks in.
    TCdm cdm;
    media::Graph& graph = cdm.ResetGraph();
    QTemporaryDir dir{media::test::PipelineScratch()};
    const QString source = dir.filePath("s.avi");
    const tavrin::test::ProcessResult made = tavrin::test::RunProgram(
        "ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-f", "lavfi",
                   "-i", "sine=sample_rate=22050", "-t", "0.2", "-c:v", "mjpeg", "-ac", QString::number(c.channels),
                   "-c:a", c.bits == 8 ? "pcm_u8" : "pcm_s16le", "-f", "avi", source});
    ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    ASSERT_TRUE(BuildAudioGraph(graph, source, dir.filePath("s.wav"), cdm.WaveDest));
    // The converter named "acm1" in the built graph is the one whose rate gets set.
    auto* acm1 = dynamic_cast<media::AudioConverter*>(graph.FindFilterByName(u"acm1"));
    ASSERT_NE(acm1, nullptr);
    // SetAudioRate reports true and gives the converter an output format with the new rate.
    EXPECT_TRUE(cdm.SetAudioRate(*acm1, c.rate));
    ASSERT_TRUE(acm1->Format());
    const std::optional<avi::WaveFormatEx> w = acm1->Format()->WaveFormat();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->samplesPerSec, std::uint32_t(c.rate));
    EXPECT_EQ(w->avgBytesPerSec, c.averageBytes);
    EXPECT_EQ(w->channels, c.channels);
    EXPECT_EQ(w->bitsPerSample, c.bits);
  }
  // A converter the current pipeline does not hold is left alone.
  TCdm cdm;
  cdm.ResetGraph();
  media::AudioConverter outside;
  // For a converter outside the current graph, SetAudioRate reports false and gives it no format.
  EXPECT_FALSE(cdm.SetAudioRate(outside, 48000));
  EXPECT_FALSE(outside.Format());
}

}  // namespace
}  // namespace tavrin::commands
