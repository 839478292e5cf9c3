/*
 * Tests the .scn scene files. TwriteScene writes next to the video under the .scn name.
 * ReadScnFile fills a SceneList from a path or a MemorySource and returns whether the file was
 * complete. LoadVideoScenes also adds an error item or makes one whole-video scene. The cases
 * check exact bytes, caption round trips and limits, damaged and truncated files, the scene count
 * limit, replacement on save, and a writer killed part-way through.
 */
#include "SceneTestSupport.h"
#include "base/ByteSource.h"
#include "scenes/ReadScnFile.h"
#include "scenes/WriteScene.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrin {
namespace {

using test::MakeScenes;
using test::PalContext;
using test::ReadBytes;

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

// UTF-16 code units, low byte first, as the writer stores wide text.
QByteArray Wide(const QString& text) {
  QByteArray b;
  for (const QChar c : text) {
    b.append(char(c.unicode() & 0xFF));
    b.append(char(c.unicode() >> 8));
  }
  return b;
}

// The wide counted form FF FE FF, then a one-byte unit count, then the units; char(text.size())
// holds only counts up to 255.
QByteArray CountedWide(const QString& text) { return Hex("FFFEFF") + QByteArray(1, char(text.size())) + Wide(text); }

// The writer goes out of scope on return. ASSERT_TRUE here returns only from this helper.
void WriteScenes(const QString& videoPath, const SceneList& list) {
  TwriteScene writer(videoPath);
  ASSERT_TRUE(writer.Ok()) << writer.ErrorText().toStdString();
  for (const SceneItem& item : list) ASSERT_TRUE(writer.AddScene(*item.Scene));
}

struct ReadBack {
  bool complete = false;
  SceneList list;
};

// complete is ReadScnFile's result; list holds whatever scenes were read even when it is false.
ReadBack Read(const QString& scnPath, const SceneContext& context = PalContext()) {
  ReadBack r;
  r.complete = ReadScnFile(scnPath, r.list, context);
  return r;
}

ReadBack ReadMemory(const QByteArray& bytes, const SceneContext& context = PalContext()) {
  ReadBack r;
  MemorySource source(bytes);
  r.complete = ReadScnFile(source, r.list, context);
  return r;
}

// The file name the worked example stores is "D:\v\a.avi": on Linux an
// ordinary name with backslashes, made in the temporary folder.
class CurrentFolder {
 public:
  // Restores the old current folder on destruction, so later tests do not run inside a deleted
  // temporary folder.
  explicit CurrentFolder(const QString& folder) : old_(QDir::currentPath()) { QDir::setCurrent(folder); }
  ~CurrentFolder() { QDir::setCurrent(old_); }

 private:
  QString old_;
};

// The relative name "D:\v\a.avi" is resolved in the current folder, so the scene file lands in dir
// as a single file named D:\v\a.scn.
TEST(ScnFile, WorkedExampleIsWrittenByteForByteAndReadBack) {
  QTemporaryDir dir;
  CurrentFolder here(dir.path());
  const QString video = QStringLiteral("D:\\v\\a.avi");
  const SceneContext context = PalContext();
  WriteScenes(video, MakeScenes({{0, 100}, {100, 250}}, context));

  const QByteArray path = CountedWide(video);
  const QByteArray expected =
      Hex("63260100040000 00FFFF03000A00") + "SourceTape" + path + Hex("00000000 00000C00") + Hex("0200") +
      // first scene: Clip, flags 00 00, Scene, empty 8-bit string, 0, 100
      Hex("FFFF01000400") + "Clip" + Hex("50 00 00 00") + Hex("FFFF01000500") + "Scene" + Hex("00") +
      Hex("00000000 64000000 000000000180") + path + Hex("00000000 00000000 64000000") +
      // second scene [100, 250)
      Hex("0380F0 00 00 00 0580 FFFEFF00 64000000 96000000 000000000700 64000000 96000000 64000000");
  // Comparing hex with spaces makes a mismatch show readable bytes rather than raw text.
  EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("D:\\v\\a.scn"))).toHex(' '), expected.toHex(' '));

  const ReadBack r = Read(dir.filePath(QStringLiteral("D:\\v\\a.scn")));
  EXPECT_TRUE(r.complete);
  ASSERT_EQ(r.list.size(), 2u);
  EXPECT_EQ(r.list[0].Text, "Scene 1: ");
  EXPECT_EQ(r.list[1].Text, "Scene 2: ");
  EXPECT_EQ(r.list[0].Scene->FirstFrame, 0u);
  EXPECT_EQ(r.list[0].Scene->EndFrame, 100u);
  EXPECT_EQ(r.list[1].Scene->FirstFrame, 100u);
  EXPECT_EQ(r.list[1].Scene->EndFrame, 250u);
  EXPECT_EQ(r.list[1].Scene->Number, 2);
  // 150 frames at 25 per second is 6 s 0 fr.
  EXPECT_EQ(r.list[1].Scene->DurationText, "06.00");  // 150 frames at 25 per second
  // Reading does not compute details; that waits until a scene is looked at.
  EXPECT_FALSE(r.list[1].Scene->Computed);
}

// Only the last scene gets captions. Title and subtitle are stored together with a CRLF between
// them. For example, 125 + 2 + 125 = 252 units fits the 254-unit limit, while 253 x's plus a
// two-unit emoji would make 255 units, so the cut falls before the pair.
TEST(ScnFile, ScenesComeBackAsTheyWereWritten) {
  const QString tab = QStringLiteral("a\tb") + QChar(1) + QChar(0) + QStringLiteral("c");  // control characters
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");                                  // a surrogate pair
  const QString summer = QString::fromUtf8("Été ") + emoji;
  const QString x125(125, u'x');
  const QString y125(125, u'y');
  struct Case {
    const char* name;
    std::vector<test::SceneSpec> in;
    std::vector<test::SceneSpec> out;  // as read back
    QString title, subTitle;           // of the last scene, when set
    QString readTitle, readSubTitle;
  };
  const Case cases[] = {
      {"first scene later than frame 0 starts at 0", {{40, 100}, {100, 250}}, {{0, 100}, {100, 250}}},
      {"title only", {{0, 10}}, {{0, 10}}, "Sea", "", "Sea", ""},
      {"subtitle only", {{0, 10}, {10, 20}}, {{0, 10}, {10, 20}}, "", "Waves", "", "Waves"},
      {"non-ASCII", {{0, 10}}, {{0, 10}}, summer, "ß", summer, "ß"},
      {"control characters", {{0, 10}, {10, 20}}, {{0, 10}, {10, 20}}, tab, tab, tab, tab},
      {"line breaks inside a title become spaces", {{0, 10}}, {{0, 10}}, "a\r\nb", "c\nd", "a  b", "c d"},
      {"a caption of 252 units fits", {{0, 10}}, {{0, 10}}, x125, y125, x125, y125},
      {"a caption over 254 units is cut", {{0, 10}}, {{0, 10}}, QString(300, u'x'), "lost", QString(254, u'x')},
      {"a cut never splits a surrogate pair", {{0, 10}}, {{0, 10}}, QString(253, u'x') + emoji, "",
       QString(253, u'x')},
      {"picture offsets",
       {{0, 100, "", "", 25}, {100, 200, "", "", -3}},
       {{0, 100, "", "", 25}, {100, 200, "", "", -3}}},
  };
  const SceneContext context = PalContext();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("clip.avi"));
    SceneList list;
    // The list is built directly, with empty texts, so each case can set captions and offsets on
    // scenes the writer sees unchanged.
    for (const auto& s : c.in) list.push_back({QString(), std::make_unique<TSceneClass>(s.first, s.end, context)});
    for (std::size_t i = 0; i < list.size(); ++i) list[i].Scene->ThumbOffset = c.in[i].thumbOffset;
    list.back().Scene->Title = c.title;
    list.back().Scene->SubTitle = c.subTitle;
    WriteScenes(video, list);

    const ReadBack r = Read(dir.filePath(QStringLiteral("clip.scn")));
    EXPECT_TRUE(r.complete);
    ASSERT_EQ(r.list.size(), c.out.size());
    for (std::size_t i = 0; i < c.out.size(); ++i) {
      const TSceneClass& s = *r.list[i].Scene;
      EXPECT_EQ(s.FirstFrame, c.out[i].first);
      EXPECT_EQ(s.EndFrame, c.out[i].end);
      EXPECT_EQ(s.ThumbOffset, c.out[i].thumbOffset);
      EXPECT_EQ(s.Number, int(i) + 1);
    }
    EXPECT_EQ(r.list.back().Scene->Title, c.readTitle);
    EXPECT_EQ(r.list.back().Scene->SubTitle, c.readSubTitle);
    // The list text is rebuilt on reading from the number and the title.
    EXPECT_EQ(r.list.back().Text, "Scene " + QString::number(c.out.size()) + ": " + c.readTitle);
  }
}

TEST(ScnFile, FlagsAndOptionalFieldsAreStoredOnlyWhenNeeded) {
  QTemporaryDir dir;
  const QString video = dir.filePath(QStringLiteral("c.avi"));
  const SceneContext context = PalContext();
  // The same offset as the scene count in the later count test; the checks below are relative to
  // it.
  const qsizetype head = 24 + 4 + 2 * video.size() + 8;

  WriteScenes(video, MakeScenes({{0, 10}}, context));
  const qsizetype plain = ReadBytes(dir.filePath("c.scn")).size();

  WriteScenes(video, MakeScenes({{0, 10, "", "", 25}}, context));
  QByteArray bytes = ReadBytes(dir.filePath("c.scn"));
  // A non-zero picture offset adds four bytes: 25 stored as 19 00 00 00 at the very end.
  EXPECT_EQ(bytes.size(), plain + 4);
  EXPECT_EQ(quint8(bytes[head + 2 + 10 + 2]), 0x40);  // picture flag of the first record
  EXPECT_EQ(bytes.right(4), Hex("19000000"));

  WriteScenes(video, MakeScenes({{0, 10, "Sea"}}, context));
  bytes = ReadBytes(dir.filePath("c.scn"));
  // A caption is stored as "Sea\r\n" in wide form: 4 + 5 × 2 = 14 bytes at the end.
  EXPECT_EQ(quint8(bytes[head + 2 + 10 + 1]), 0x80);  // caption flag
  EXPECT_EQ(bytes.right(14), CountedWide(QStringLiteral("Sea\r\n")));
}

TEST(ScnFile, ALongVideoPathIsCutTo254UnitsAndTheFileStillReads) {
  QTemporaryDir dir;
  QString folder = dir.path();
  while (folder.size() < 200) folder += QStringLiteral("/") + QString(40, u'f');
  ASSERT_TRUE(QDir().mkpath(folder));
  // The folder grows by 41-unit pieces to at least 200 units, and the file name fills the path to
  // exactly 300.
  const QString video = folder + QStringLiteral("/") + QString(300 - folder.size() - 5, u'v') + QStringLiteral(".avi");
  ASSERT_EQ(video.size(), 300);
  const SceneContext context = PalContext();
  WriteScenes(video, MakeScenes({{0, 10}, {10, 30, "T", "S"}}, context));

  const QString scn = folder + QStringLiteral("/") + QString(300 - folder.size() - 5, u'v') + QStringLiteral(".scn");
  const QByteArray bytes = ReadBytes(scn);
  // The header path is the first 254 units of the 300.
  EXPECT_EQ(bytes.mid(24, 4), Hex("FFFEFFFE"));  // 254 units
  EXPECT_EQ(bytes.mid(28, 2 * 254), Wide(video.left(254)));
  const ReadBack r = Read(scn);
  EXPECT_TRUE(r.complete);
  ASSERT_EQ(r.list.size(), 2u);
  EXPECT_EQ(r.list[1].Scene->EndFrame, 30u);
  EXPECT_EQ(r.list[1].Scene->Title, "T");
}

TEST(ScnFile, ACountLargerThanTheRecordsKeepsTheRecordsAndFails) {
  QTemporaryDir dir;
  const QString video = dir.filePath(QStringLiteral("c.avi"));
  const SceneContext context = PalContext();
  WriteScenes(video, MakeScenes({{0, 100, "One"}, {100, 250, "Two"}}, context));
  QByteArray bytes = ReadBytes(dir.filePath("c.scn"));
  const qsizetype countAt = 24 + 4 + 2 * video.size() + 8;
  // Claims 5 scenes while only 2 records follow, so reading runs out of data.
  bytes[countAt] = 5;
  test::WriteBytes(dir.filePath("c.scn"), bytes);

  const ReadBack r = Read(dir.filePath("c.scn"));
  EXPECT_FALSE(r.complete);
  ASSERT_EQ(r.list.size(), 2u);
  EXPECT_EQ(r.list[1].Text, "Scene 2: Two");

  SceneList loaded;
  // The loader keeps the 2 scenes read and adds the error item [0,0) as a third.
  LoadVideoScenes(video, loaded, context);
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[2].Text, "1: Error in the scn file");
  EXPECT_EQ(loaded[2].Scene->FirstFrame, 0u);
  EXPECT_EQ(loaded[2].Scene->EndFrame, 0u);
}

TEST(ScnFile, AWriterWithoutScenesLeavesAFileThatReadsAsAnError) {
  QTemporaryDir dir;
  const QString video = dir.filePath(QStringLiteral("c.avi"));
  { TwriteScene writer(video); }
  // A writer that adds no scenes still leaves its 36 + 2n byte header, which reads as incomplete
  // with no scenes.
  EXPECT_EQ(ReadBytes(dir.filePath("c.scn")).size(), 36 + 2 * video.size());
  const ReadBack r = Read(dir.filePath("c.scn"));
  EXPECT_FALSE(r.complete);
  EXPECT_TRUE(r.list.empty());

  SceneList loaded;
  LoadVideoScenes(video, loaded, PalContext());
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].Text, "1: Error in the scn file");
}

TEST(ScnFile, AVideoWithoutSceneFileIsOneUniqueScene) {
  QTemporaryDir dir;
  // A list loaded before is replaced, and without a scene file the video becomes one scene over
  // all 250 frames.
  SceneList loaded = MakeScenes({{0, 5}}, PalContext());  // replaced, not added to
  LoadVideoScenes(dir.filePath(QStringLiteral("c.avi")), loaded, PalContext());
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].Text, "1: Unique Scene");
  const TSceneClass& s = *loaded[0].Scene;
  EXPECT_EQ(s.FirstFrame, 0u);
  EXPECT_EQ(s.EndFrame, 250u);  // the video's frame count
  EXPECT_EQ(s.Number, 1);
  EXPECT_EQ(s.SubTitle, "representing a video not yet analyzed");
}

// Both a missing file and a folder in its place make the read incomplete.
TEST(ScnFile, AMissingOrUnreadableFileReadsAsAnError) {
  QTemporaryDir dir;
  EXPECT_FALSE(Read(dir.filePath(QStringLiteral("none.scn"))).complete);
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.scn")));
  EXPECT_FALSE(Read(dir.filePath(QStringLiteral("folder.scn"))).complete);
}

TEST(ScnFile, AFolderThatCannotBeWrittenLeavesTheWriterFailed) {
  QTemporaryDir dir;
  // The folder "missing" does not exist, so the writer fails at once, and AddScene then refuses.
  const QString video = dir.filePath(QStringLiteral("missing/c.avi"));
  TwriteScene writer(video);
  EXPECT_FALSE(writer.Ok());
  EXPECT_FALSE(writer.ErrorText().isEmpty());
  EXPECT_FALSE(writer.AddScene(TSceneClass(0, 10, PalContext())));
}

// The 65536th AddScene fails and leaves the count at 65535; the file still reads complete with all
// of them. The context has no video, so no thumbnail size is worked out for each scene.
TEST(ScnFile, TheCountStopsAt65535Scenes) {
  QTemporaryDir dir;
  const QString video = dir.filePath(QStringLiteral("c.avi"));
  const SceneContext context;  // no video: no pictures to size
  {
    TwriteScene writer(video);
    TSceneClass scene(0, 1, context);
    for (std::uint32_t k = 0; k < 65535; ++k) {
      scene.FirstFrame = k;
      scene.EndFrame = k + 1;
      ASSERT_TRUE(writer.AddScene(scene));
    }
    EXPECT_FALSE(writer.AddScene(scene));
    EXPECT_EQ(writer.Count(), 65535u);
  }
  const ReadBack r = Read(dir.filePath("c.scn"), context);
  EXPECT_TRUE(r.complete);
  ASSERT_EQ(r.list.size(), 65535u);
  EXPECT_EQ(r.list.back().Scene->FirstFrame, 65534u);
}

// The scenes a stopped writer had added, with the frames and captions of
// scene k of a long run.
test::SceneSpec RunScene(std::uint32_t k) { return {k * 10, k * 10 + 10, k % 2 ? "odd" : "", "", std::int32_t(k % 3)}; }

// Scene k spans [10k, 10k+10), has the title "odd" when k is odd, and picture offset k % 3.
void ExpectRunScenes(const ReadBack& r, std::size_t count) {
  EXPECT_TRUE(r.complete);
  ASSERT_EQ(r.list.size(), count);
  for (std::size_t k = 0; k < count; ++k) {
    const test::SceneSpec s = RunScene(std::uint32_t(k));
    EXPECT_EQ(r.list[k].Scene->FirstFrame, s.first) << k;
    EXPECT_EQ(r.list[k].Scene->EndFrame, s.end) << k;
    EXPECT_EQ(r.list[k].Scene->Title, s.title) << k;
    EXPECT_EQ(r.list[k].Scene->ThumbOffset, s.thumbOffset) << k;
  }
}

// The file is read after each AddScene and must be complete with k+1 scenes every time, not only
// when the writer ends.
TEST(ScnFile, AFileCopiedBetweenTwoScenesIsCompleteUpToTheLastOne) {
  QTemporaryDir dir;
  const QString video = dir.filePath(QStringLiteral("c.avi"));
  const SceneContext context = PalContext();
  TwriteScene writer(video);
  for (std::uint32_t k = 0; k < 6; ++k) {
    const test::SceneSpec s = RunScene(k);
    TSceneClass scene(s.first, s.end, context);
    scene.Title = QString::fromUtf8(s.title);
    scene.ThumbOffset = s.thumbOffset;
    ASSERT_TRUE(writer.AddScene(scene));
    SCOPED_TRACE(k);
    ExpectRunScenes(ReadMemory(ReadBytes(dir.filePath("c.scn"))), k + 1);
  }
}

// A save replaces the scene file only once it is complete: a writer that
// stops before closing leaves the old file and no temporary one behind.
TEST(ScnFile, AReplacementTakesThePlaceOfTheOldFileOnlyWhenComplete) {
  // Replace::WhenComplete writes elsewhere until Close, so an unclosed writer leaves the old
  // 6-scene file and no other file in the folder.
  QTemporaryDir dir;
  const QString video = dir.filePath(QStringLiteral("c.avi"));
  const SceneContext context = PalContext();
  const auto add = [&](TwriteScene& writer, std::uint32_t scenes) {
    for (std::uint32_t k = 0; k < scenes; ++k) {
      const test::SceneSpec s = RunScene(k);
      TSceneClass scene(s.first, s.end, context);
      scene.Title = QString::fromUtf8(s.title);
      scene.ThumbOffset = s.thumbOffset;
      ASSERT_TRUE(writer.AddScene(scene));
    }
  };
  {
    TwriteScene writer(video);
    add(writer, 6);
  }
  const QByteArray old = ReadBytes(dir.filePath("c.scn"));
  {
    TwriteScene writer(video, TwriteScene::Replace::WhenComplete);
    ASSERT_TRUE(writer.Ok());
    add(writer, 2);
    EXPECT_EQ(ReadBytes(dir.filePath("c.scn")), old);
  }  // never closed: a save that failed
  EXPECT_EQ(ReadBytes(dir.filePath("c.scn")), old);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"c.scn"}));

  // Close puts the 2-scene file in place of the old one and leaves it as the only file.
  TwriteScene writer(video, TwriteScene::Replace::WhenComplete);
  add(writer, 2);
  writer.Close();
  EXPECT_TRUE(writer.Ok());
  ExpectRunScenes(ReadMemory(ReadBytes(dir.filePath("c.scn"))), 2);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"c.scn"}));
}

TEST(ScnFile, AWriterKilledWhileAddingScenesLeavesACompleteFile) {
  QTemporaryDir dir;
  const QString video = dir.filePath(QStringLiteral("c.avi"));
  const QString scn = dir.filePath(QStringLiteral("c.scn"));
  // The child adds scenes 100 µs apart until it is killed; _exit stops it from running the test
  // framework's exit code in the child.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Adds scenes until it is killed, at whatever point that lands.
    const SceneContext context;
    TwriteScene writer(video);
    for (std::uint32_t k = 0;; ++k) {
      const test::SceneSpec s = RunScene(k);
      TSceneClass scene(s.first, s.end, context);
      scene.Title = QString::fromUtf8(s.title);
      scene.ThumbOffset = s.thumbOffset;
      if (!writer.AddScene(scene)) _exit(1);
      usleep(100);
    }
  }
  std::size_t seen = 0;
  // The parent polls every 10 ms, for up to 1000 rounds, until it has read at least 200 scenes, so
  // the kill lands while writing is under way.
  for (int wait = 0; wait < 1000 && seen < 200; ++wait) {
    usleep(10000);
    SceneList list;
    if (QFile::exists(scn)) {
      ReadScnFile(scn, list, SceneContext());
      seen = list.size();
    }
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const ReadBack r = Read(scn, SceneContext());
  ASSERT_GE(r.list.size(), 200u);
  ExpectRunScenes(r, r.list.size());
}

// Every prefix shorter than the file must read as incomplete. The scene count may only grow with
// the size, and each scene read must have the full frames and a leading part of each caption.
TEST(ScnFile, EveryTruncationKeepsTheScenesBeforeTheCut) {
  QTemporaryDir dir;
  const QString video = dir.filePath(QStringLiteral("c.avi"));
  const SceneContext context = PalContext();
  WriteScenes(video, MakeScenes({{0, 100, "One", "First", 7}, {100, 250, "Two"}, {250, 400, "", "Third", 1}}, context));
  const QByteArray bytes = ReadBytes(dir.filePath("c.scn"));
  const ReadBack whole = ReadMemory(bytes);
  ASSERT_TRUE(whole.complete);

  std::size_t previous = 0;
  for (qsizetype size = 0; size < bytes.size(); ++size) {
    SCOPED_TRACE(size);
    const ReadBack r = ReadMemory(bytes.left(size));
    EXPECT_FALSE(r.complete);
    ASSERT_LE(r.list.size(), 3u);
    EXPECT_GE(r.list.size(), previous);
    previous = r.list.size();
    for (std::size_t i = 0; i < r.list.size(); ++i) {
      const TSceneClass& got = *r.list[i].Scene;
      const TSceneClass& full = *whole.list[i].Scene;
      EXPECT_EQ(got.FirstFrame, full.FirstFrame);
      EXPECT_EQ(got.EndFrame, full.EndFrame);
      EXPECT_TRUE(full.Title.startsWith(got.Title));
      EXPECT_TRUE(full.SubTitle.startsWith(got.SubTitle));
    }
  }
  // One byte short, all 3 scenes are still there, with the last caption cut.
  EXPECT_EQ(previous, 3u);  // the last scene is kept with a cut caption
}

}  // namespace
}  // namespace tavrin
