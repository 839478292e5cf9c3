// "Recompress into DV type 2" over real files: what ffprobe reads from the
// output, where the picture lands in the frame, and the files that cannot
// be recompressed.
#include "CommandTestSupport.h"
#include "commands/CommandCatalogue.h"
#include "commands/ConversionModule.h"
#include "commands/RecompressGraph.h"
#include "media/Graph.h"
#include "stages/AudioConverter.h"
#include "stages/PictureFitter.h"

#include <gtest/gtest.h>

#include <QFile>

namespace tavrin::commands {
namespace {

using test::CommandFixture;
using tavrin::test::RunProgram;

QString Probe(const QString& path, const char* select, const char* entries) {
  const tavrin::test::ProcessResult r = RunProgram(
      "ffprobe", {"-v", "error", "-select_streams", select, "-show_entries", entries, "-of", "csv=p=0", path});
  return QString::fromUtf8(r.out).trimmed();
}

double Duration(const QString& path) { return Probe(path, "v:0", "format=duration").toDouble(); }

class RecompressTest : public ::testing::Test, public CommandFixture {
 protected:
  // A file made by ffmpeg from its lavfi inputs, in the test's folder.
  QString Make(const char* name, const QStringList& args) {
    const QString path = Path(QLatin1String(name));
    const tavrin::test::ProcessResult r =
        RunProgram("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + args + QStringList{"-f", "avi", path});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return path;
  }
  // Runs the command over `path` alone; the output's path.
  QString Recompress(const QString& path) {
    list.SelectAll(false);
    TaviFichier* f = AddExisting(path);
    list.SetSelected(list.IndexOf(f), true);
    host.answers.assign(4, Answer::Yes);
    EXPECT_TRUE(RunCommand(catalogue.Get<TGraphCmd>(QStringLiteral("RecompresserDV2"))));
    return f->Folder + f->BaseName + QStringLiteral("_dvtype2.avi");
  }
  CommandCatalogue catalogue;
};

// The options decide the system, the aspect and the sound rate; the length
// stays the source's, whatever its rate and proportions.
TEST_F(RecompressTest, OutputIsDvOfTheChosenSystemAspectAndRate) {
  const QString mjpeg = tavrin::test::CopyClip(QStringLiteral("mjpeg.avi"), dir.path());
  // 3.2:1 at 24 frames a second, sound at 22050 Hz in 16 bits stereo.
  const QString wide = Make("wide.avi", {"-f", "lavfi", "-i", "testsrc=size=640x200:rate=24", "-f", "lavfi", "-i",
                                         "sine=frequency=500:sample_rate=22050", "-t", "2", "-c:v", "mpeg4",
                                         "-c:a", "pcm_s16le", "-ac", "2"});
  // Narrow, 15 frames a second, MP3-free compressed sound is rare in AVI:
  // 8-bit mono as the mjpeg clip has it, with a second audio stream.
  const QString tall = Make("tall.avi", {"-f", "lavfi", "-i", "testsrc=size=200x400:rate=15", "-f", "lavfi", "-i",
                                         "sine=frequency=300:sample_rate=44100", "-f", "lavfi", "-i",
                                         "sine=frequency=700:sample_rate=48000", "-t", "1.6", "-map", "0", "-map", "1",
                                         "-map", "2", "-c:v", "mpeg4", "-c:a", "pcm_u8", "-ac", "1"});
  const struct {
    QString source;
    int standard, ratio, frequency;
    const char* size;
    const char* rate;
    const char* aspect;
    const char* sampleRate;
    int soundStreams;
  } cases[] = {
      {mjpeg, 0, 0, 2, "720,576", "25/1", "4:3", "48000", 1},
      {wide, 1, 1, 1, "720,480", "30000/1001", "16:9", "44100", 1},
      {tall, 0, 1, 0, "720,576", "25/1", "16:9", "32000", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.toStdString());
    catalogue.Settings.StandardDV = c.standard;
    catalogue.Settings.RatioDV = c.ratio;
    catalogue.Settings.FrequenceDV = c.frequency;
    host.errors.clear();
    const QString out = Recompress(c.source);
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
    EXPECT_EQ(Probe(out, "v:0", "stream=codec_name,width,height"), QStringLiteral("dvvideo,%1").arg(c.size));
    EXPECT_EQ(Probe(out, "v:0", "stream=r_frame_rate"), QLatin1String(c.rate));
    EXPECT_EQ(Probe(out, "v:0", "stream=display_aspect_ratio"), QLatin1String(c.aspect));
    EXPECT_EQ(Probe(out, "a", "stream=sample_rate,channels").split('\n'),
              QStringList(c.soundStreams, QStringLiteral("%1,2").arg(c.sampleRate)));
    const double frame = c.standard == 0 ? 0.04 : 1001.0 / 30000.0;
    EXPECT_NEAR(Duration(out), Duration(c.source), frame);
    EXPECT_EQ(media::test::DecodedFrames(out), int(Duration(out) / frame + 0.5));
  }
}

// The picture keeps its proportions: a 3.2:1 picture in a 4:3 frame fills
// the width and a band 240 lines high in the middle, the rest black; a 1:2
// one in a 16:9 frame a column in the middle.
TEST_F(RecompressTest, ThePictureIsFittedWithItsProportionsOnBlack) {
  const QString wide = Make("white_wide.avi", {"-f", "lavfi", "-i", "color=c=white:size=640x200:rate=25", "-t", "0.2",
                                               "-c:v", "mpeg4", "-q:v", "2"});
  const QString tall = Make("white_tall.avi", {"-f", "lavfi", "-i", "color=c=white:size=200x400:rate=25", "-t", "0.2",
                                               "-c:v", "mpeg4", "-q:v", "2"});
  const struct {
    QString source;
    int ratio;
    // The luma of the middle row and column, sampled: where white ends.
    int top, bottom, left, right;
  } cases[] = {
      {wide, 0, 168, 408, 0, 720},
      // 1:2 on a frame of 16:9 display: 720 * (1/2) / (16/9) = 202.5 -> 202
      {tall, 1, 0, 576, 258, 460},
  };
  catalogue.Settings.StandardDV = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.toStdString());
    catalogue.Settings.RatioDV = c.ratio;
    const QString out = Recompress(c.source);
    const tavrin::test::ProcessResult r = RunProgram(
        "ffmpeg", {"-nostdin", "-v", "error", "-i", out, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    ASSERT_EQ(r.out.size(), 720 * 576) << r.err.constData();
    auto luma = [&](int x, int y) { return std::uint8_t(r.out[y * 720 + x]); };
    // A few lines away from each edge of the picture: DV's blocks blur the
    // edge itself.
    for (int y = 0; y < 576; y += 4) {
      const bool inside = y >= c.top + 8 && y < c.bottom - 8, outside = y < c.top - 8 || y >= c.bottom + 8;
      if (inside) {
        EXPECT_GT(luma(360, y), 200) << "row " << y;
      }
      if (outside) {
        EXPECT_LT(luma(360, y), 30) << "row " << y;
      }
    }
    for (int x = 0; x < 720; x += 4) {
      const bool inside = x >= c.left + 8 && x < c.right - 8, outside = x < c.left - 8 || x >= c.right + 8;
      if (inside) {
        EXPECT_GT(luma(x, 288), 200) << "column " << x;
      }
      if (outside) {
        EXPECT_LT(luma(x, 288), 30) << "column " << x;
      }
    }
  }
}

TEST(PictureFitterPlace, CentresOnEvenLinesAndColumns) {
  const struct {
    int w, h, frameHeight;
    bool wide;
    media::PictureFitter::Placement want;
  } cases[] = {
      {320, 240, 576, false, {0, 0, 720, 576}},    // 4:3 fills a 4:3 frame
      {640, 200, 576, false, {0, 168, 720, 240}},  // letterboxed
      {640, 360, 480, true, {0, 0, 720, 480}},     // 16:9 fills a 16:9 frame
      {640, 360, 480, false, {0, 60, 720, 360}},   // 16:9 in 4:3
      {320, 240, 576, true, {90, 0, 540, 576}},    // 4:3 in 16:9: pillarboxed
      {1, 4000, 576, false, {358, 0, 2, 576}},     // never narrower than a chroma sample
  };
  for (const auto& c : cases) {
    const media::PictureFitter::Placement p = media::PictureFitter::Place(c.w, c.h, 720, c.frameHeight, c.wide);
    EXPECT_EQ((std::array{p.x, p.y, p.width, p.height}),
              (std::array{c.want.x, c.want.y, c.want.width, c.want.height}))
        << c.w << "x" << c.h << (c.wide ? " in 16:9" : " in 4:3");
  }
}

// A file without sound gives DV video alone: no audio stream is invented.
TEST_F(RecompressTest, AVideoWithoutSoundGivesVideoAlone) {
  const QString silent = Make("silent.avi", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=10", "-t", "1", "-an",
                                             "-c:v", "mjpeg"});
  const QString out = Recompress(silent);
  EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
  EXPECT_EQ(Probe(out, "v:0", "stream=codec_name"), QStringLiteral("dvvideo"));
  EXPECT_EQ(media::test::SoundStreams(out), 0);
  EXPECT_EQ(media::test::DecodedFrames(out), 25);
}

// What cannot be recompressed is reported with the reason, and no output
// is left: nothing to decode into pictures, a copy cut short, a folder that
// cannot be written.
TEST_F(RecompressTest, FailuresAreReportedAndLeaveNoOutput) {
  // A picture no decoder reads: the mjpeg clip under a made-up FourCC.
  const QString unknown = tavrin::test::CopyAsFourCC(tavrin::test::ClipPath(QStringLiteral("mjpeg.avi")), dir.path(), "ZQXW");
  const QString whole = Make("cut.avi", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=10", "-t", "2", "-c:v", "mjpeg"});
  QByteArray bytes = tavrin::test::ReadBytes(whole);
  bytes.chop(bytes.size() / 3);
  tavrin::test::WriteBytes(whole, bytes);
  const QString mjpeg = tavrin::test::CopyClip(QStringLiteral("mjpeg.avi"), dir.path());

  struct Case {
    QString source;
    bool sameFolder;
    const char* reason;
  };
  const Case cases[] = {
      {unknown, true, ": no video stream that can be decoded"},
      {whole, true, ": it was cut short"},
      {mjpeg, false, "No such file or directory"},
  };
  catalogue.Settings.DossierSave = Path("missing/");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.toStdString());
    catalogue.Settings.SameFolder = c.sameFolder;
    host.errors.clear();
    const QString out = Recompress(c.source);
    const QString expected = c.sameFolder ? out : Path("missing/") + QFileInfo(out).fileName();
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(host.errors[0].startsWith(QStringLiteral("An error occured while compressing %1 in DV type 2\n")
                                              .arg(c.source)))
        << host.errors[0].toStdString();
    EXPECT_TRUE(host.errors[0].contains(QLatin1String(c.reason))) << host.errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(expected));
  }

  // Sound alone is not offered, and the pipeline refuses it too.
  const QString sound = Make("sound.avi", {"-f", "lavfi", "-i", "sine=sample_rate=48000", "-t", "1", "-c:a", "pcm_s16le"});
  bool visible = true, enabled = true;
  catalogue.Find(QStringLiteral("RecompresserDV2"))->FileCondition(*AddExisting(sound), visible, enabled);
  EXPECT_FALSE(visible && enabled);
  const RecompressGraph built = BuildRecompressGraph(catalogue.Cdm, sound, Path("sound_dv.avi"), {});
  EXPECT_EQ(built.failure.text, sound + QStringLiteral(": no video stream that can be decoded"));
  EXPECT_FALSE(QFile::exists(Path("sound_dv.avi")));
}

}  // namespace
}  // namespace tavrin::commands
