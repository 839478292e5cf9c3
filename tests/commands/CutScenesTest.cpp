// "Split in scenes": one pass per scene of the video's scene file, each
// writing that scene's frames, unchanged, into a file of the source's
// layout; checked against ffmpeg's reading of the pieces and against
// dvgrab's own split of the same tape.
#include "CommandTestSupport.h"
#include "commands/CommandCatalogue.h"
#include "commands/CutGraphs.h"
#include "commands/PipelineRun.h"
#include "media/Graph.h"
#include "scenes/SceneClass.h"
#include "scenes/WriteScene.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavrin::commands {
namespace {

using tavrin::test::DecodedFrames;
using tavrin::test::ProcessResult;
using tavrin::test::RunProgram;
using Span = std::pair<std::uint32_t, std::uint32_t>;

// The DV frames of a file as ffmpeg reads them, byte for byte.
QByteArray DvFrames(const QString& path) {
  const ProcessResult r = RunProgram(
      "ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-map", "0:v", "-c", "copy", "-f", "rawvideo", "-"});
  EXPECT_EQ(r.exitCode, 0) << path.toStdString() << ": " << r.err.toStdString();
  return r.out;
}

// The frames with their sound blocks blanked: a type 2 piece's frames get
// their sound again from the file's sound stream, through the DV muxer.
QByteArray WithoutSound(QByteArray frames) {
  constexpr qsizetype kBlock = 80;
  for (qsizetype at = 0; at + kBlock <= frames.size(); at += kBlock)
    if ((std::uint8_t(frames[at]) >> 5) == 3) std::fill_n(frames.data() + at + 3, kBlock - 3, '\0');
  return frames;
}

// Whether `piece` holds `count` frames from `first` of `source`: byte for
// byte for type 1, the sound blocks aside for type 2.
void ExpectSameFrames(const QString& source, const QString& piece, qsizetype first, qsizetype count, bool type1) {
  const QByteArray frames = DvFrames(source);
  const qsizetype frameSize = frames.size() / DecodedFrames(source);
  const QByteArray span = frames.mid(first * frameSize, count * frameSize);
  const QByteArray cut = DvFrames(piece);
  EXPECT_EQ(cut.size(), span.size());
  if (type1)
    EXPECT_TRUE(cut == span);
  else
    EXPECT_TRUE(WithoutSound(cut) == WithoutSound(span));
}

void WriteScenes(const QString& video, const std::vector<Span>& scenes) {
  TwriteScene writer(video);
  for (const auto& [first, end] : scenes) writer.AddScene(TSceneClass(first, end, SceneContext{}));
  writer.Close();
  ASSERT_TRUE(writer.Ok()) << writer.ErrorText().toStdString();
}

class CutScenesTest : public ::testing::Test, public test::CommandFixture {
 protected:
  // A generated clip with its scene file, listed.
  TaviFichier* AddWithScenes(const QString& name, const QStringList& options, const std::vector<Span>& scenes) {
    const QString path = media::test::GenerateClip(dir.path(), name, options);
    WriteScenes(path, scenes);
    return AddExisting(path);
  }
  QString Piece(const QString& video, int n) const {
    return Path(QFileInfo(video).completeBaseName() + QStringLiteral("_scene_%1.avi").arg(n));
  }
  // Every piece holds its scene's frames as the source has them.
  void ExpectPieces(const QString& video, const std::vector<Span>& scenes, bool type1) {
    for (std::size_t i = 0; i < scenes.size(); ++i) {
      const QString piece = Piece(video, int(i) + 1);
      const auto [first, end] = scenes[i];
      SCOPED_TRACE(piece.toStdString());
      EXPECT_EQ(DecodedFrames(piece), int(end - first));
      ExpectSameFrames(video, piece, first, end - first, type1);
    }
    EXPECT_FALSE(QFile::exists(Piece(video, int(scenes.size()) + 1)));
  }
  tAbstractCmd& Cutter() { return *catalogue.Find(QStringLiteral("CutScenes")); }

  CommandCatalogue catalogue;
};

const QStringList kJumps{"--frames", "60", "--jump", "20=2005-06-14 11:00:00", "--jump", "45=2005-06-15 09:00:00"};

TEST_F(CutScenesTest, OnePassAndOnePiecePerSceneInTheSourcesLayout) {
  const std::vector<Span> scenes{{0, 20}, {20, 45}, {45, 60}};
  for (const char* type : {"1", "2"}) {
    SCOPED_TRACE(type);
    list.Clear();
    host.events.clear();
    TaviFichier* f = AddWithScenes(QStringLiteral("clip%1.avi").arg(type), QStringList{"--type", type} + kJumps, scenes);
    const QString video = f->FullName;
    SelectAll();
    ASSERT_TRUE(RunCommand(Cutter()));
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
    const QString name = QFileInfo(video).fileName();
    EXPECT_EQ(host.FileEvents(), (QStringList{name + " 1", name + " 2", name + " 3"}));
    ExpectPieces(video, scenes, type[0] == '1');
    // Listed, and of the source's layout.
    const QStringList listed = list.FullNames();
    for (int n = 1; n <= 3; ++n) {
      const int at = int(listed.indexOf(Piece(video, n)));
      ASSERT_GE(at, 0) << n;
      EXPECT_EQ(static_cast<TaviFichier*>(list.Record(at))->DvType, QByteArray(type).toInt());
    }
  }
}

TEST_F(CutScenesTest, ASceneFileWithoutScenesWritesNothing) {
  TaviFichier* f = AddWithScenes("empty.avi", {"--frames", "10"}, {});
  SelectAll();
  ASSERT_TRUE(RunCommand(Cutter()));
  EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
  EXPECT_EQ(host.FileEvents(), QStringList{"empty.avi 1"});
  EXPECT_FALSE(host.events.contains(QStringLiteral("progress")));
  EXPECT_EQ(QDir(dir.path()).entryList({"*_scene_*"}).size(), 0);
  EXPECT_EQ(f->FullName, Path("empty.avi"));
}

// "Abort" in the second of three passes ends that file; the next file runs
// all of its own scenes, read from its own scene file.
TEST_F(CutScenesTest, AbortInTheSecondPassStopsTheFileAndTheNextRuns) {
  const std::vector<Span> bScenes{{0, 10}, {10, 30}, {30, 60}};
  AddWithScenes("a.avi", QStringList{"--type", "1"} + kJumps, {{0, 20}, {20, 45}, {45, 60}});
  AddWithScenes("b.avi", QStringList{"--type", "2"} + kJumps, bScenes);
  SelectAll();
  host.onProgress = [this] { host.onProgress = [this] { engine.AbortFile(); }; };
  ASSERT_TRUE(RunCommand(Cutter()));
  EXPECT_EQ(host.FileEvents(), (QStringList{"a.avi 1", "a.avi 2", "b.avi 1", "b.avi 2", "b.avi 3"}));
  EXPECT_TRUE(engine.Outcome().abortedFile);
  EXPECT_EQ(DecodedFrames(Path("a_scene_1.avi")), 20);
  const ProcessResult aborted = RunProgram("ffprobe", {"-v", "error", Path("a_scene_2.avi")});
  EXPECT_EQ(aborted.exitCode, 0) << "the aborted piece is a valid file: " << aborted.err.constData();
  EXPECT_FALSE(QFile::exists(Path("a_scene_3.avi")));
  ExpectPieces(Path("b.avi"), bScenes, false);
}

// dvgrab splits a tape where its recording date jumps; cutting the same
// tape along the scene file made from its dates gives the same pieces.
TEST_F(CutScenesTest, ThePiecesAreThoseDvgrabSplitsTheTapeInto) {
  const QString tape = media::test::GenerateClip(dir.path(), "tape.dv", kJumps);
  QDir(dir.path()).mkdir("dvgrab");
  QStringList grabbed;
  // Reading a file, dvgrab now and then sees its end before it starts, or
  // drops a frame as if the capture had lost it: such a run is repeated.
  const qint64 tapeSize = QFileInfo(tape).size();
  qint64 grabbedSize = 0;
  for (int attempt = 0; attempt < 8 && grabbedSize != tapeSize; ++attempt) {
    for (const QString& old : QDir(Path("dvgrab")).entryList({"piece_*"})) QFile::remove(Path("dvgrab/" + old));
    RunProgram("timeout", {"-k", "5", "30", "dvgrab", "-I", tape, "-autosplit=5", "-format", "raw", "-size", "0",
                           Path("dvgrab/piece_")});
    grabbed = QDir(Path("dvgrab")).entryList({"piece_*.dv"}, QDir::Files, QDir::Name);
    grabbedSize = 0;
    for (const QString& piece : grabbed) grabbedSize += QFileInfo(Path("dvgrab/" + piece)).size();
  }
  ASSERT_EQ(grabbedSize, tapeSize) << "dvgrab did not read the whole tape";
  ASSERT_EQ(grabbed.size(), 3) << grabbed.join(' ').toStdString();

  // The same tape as dvgrab writes it into a type 1 file.
  QString video;
  for (int attempt = 0; attempt < 8 && DecodedFrames(video) != 60; ++attempt) {
    QFile::remove(Path("tape_001.avi"));
    RunProgram("dvgrab", {"-I", tape, "-format", "dv1", "-size", "0", Path("tape_")});
    video = Path("tape_001.avi");
  }
  ASSERT_EQ(DecodedFrames(video), 60) << "dvgrab did not write the tape into an AVI file";
  AddExisting(video);
  SelectAll();
  ASSERT_TRUE(RunCommand(*catalogue.Find(QStringLiteral("CreerScnByDate"))));
  SelectAll();
  ASSERT_TRUE(RunCommand(Cutter()));
  EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const QByteArray theirs = tavrin::test::ReadBytes(Path("dvgrab/" + grabbed[n - 1]));
    const QByteArray ours = DvFrames(Piece(video, n));
    EXPECT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs);
  }
  EXPECT_FALSE(QFile::exists(Piece(video, 4)));
}

// The builder and the span on their own: exact frames in both systems, a
// file with a single stream cut without the tee, a span past the video.
TEST_F(CutScenesTest, TheSpanTakesExactlyTheScenesFrames) {
  const QString palVideoOnly = Path("pal_video_only.avi");
  const ProcessResult r = RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-i", tavrin::test::ClipPath("type2_pal.avi"),
                                                "-an", "-c", "copy", "-f", "avi", palVideoOnly});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  struct Case {
    QString source;
    std::uint32_t first, end;
    int frames;   // in the piece
    bool teed;
  } cases[] = {
      {tavrin::test::ClipPath("type2_ntsc.avi"), 3, 17, 14, true},
      {tavrin::test::ClipPath("type1_ntsc.avi"), 11, 29, 18, true},
      {tavrin::test::ClipPath("type1_pal.avi"), 0, 1, 1, true},
      {palVideoOnly, 5, 15, 10, false},
      {tavrin::test::ClipPath("type2_pal.avi"), 20, 1000, 5, true},  // to the end of the video
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.toStdString());
    const QString piece = Path(QStringLiteral("piece%1.avi").arg(++n));
    std::unique_ptr<media::Graph> graph = NewGraph();
    const WriterGraph built = BuildCutGraph(*graph, c.source, piece);
    ASSERT_TRUE(built) << built.failure.text.toStdString();
    EXPECT_EQ(graph->FindFilterByName(u"infinite") != nullptr, c.teed);
    const SceneSpan span = RestrictToFrames(*graph->Seeking(), c.first, c.end);
    ASSERT_FALSE(span.failure) << span.failure.text.toStdString();
    EXPECT_LT(span.start, span.stop);
    EXPECT_FALSE(RunToEnd(*graph, {piece}));
    EXPECT_EQ(DecodedFrames(piece), c.frames);
    ExpectSameFrames(c.source, piece, c.first, c.frames, built.head.layout == DvLayout::Type1);
  }

  std::unique_ptr<media::Graph> graph = NewGraph();
  ASSERT_TRUE(BuildCutGraph(*graph, tavrin::test::ClipPath("type2_pal.avi"), Path("none.avi")));
  for (const Span& s : {Span{25, 30}, Span{7, 7}}) {
    const SceneSpan span = RestrictToFrames(*graph->Seeking(), s.first, s.second);
    EXPECT_TRUE(span.failure.text.contains(QStringLiteral("holds no frame of the video's 25")))
        << span.failure.text.toStdString();
  }
  const WriterGraph mjpeg = BuildCutGraph(*NewGraph(), tavrin::test::ClipPath("mjpeg.avi"), Path("none.avi"));
  EXPECT_TRUE(mjpeg.failure.text.endsWith(QLatin1String("no DV stream"))) << mjpeg.failure.text.toStdString();
  EXPECT_FALSE(QFile::exists(Path("none.avi")));
}

}  // namespace
}  // namespace tavrin::commands
