/*
 * Checks --scenes and --export-scenes against a video copied into a temporary folder, with a scene
 * file beside it that is built byte by byte. The fixture writes the scene file, and each test
 * either reads it back through the program or removes it first to see the no-scene-file path. It
 * also covers the export destination, the output-folder setting and the exits for unknown formats
 * and missing converters.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace test;

// A scene file as the scene builders write it, byte by byte: scenes
// [0, 10) captioned "Sea" / "Waves" and [10, 25) without a caption.
QByteArray SceneFile(const QString& videoPath) {
  QByteArray b;
  // Numbers are written little-endian; u32 is the low 16 bits followed by the high 16 bits.
  const auto u16 = [&](unsigned v) { b += char(v & 0xFF), b += char(v >> 8 & 0xFF); };
  const auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  const auto text = [&](const QString& s) {
    // A text is a three-byte marker, then a single byte holding the count of UTF-16 units, then
    // each unit little-endian; the count byte holds lengths up to 255 only.
    b += QByteArray("\xFF\xFE\xFF", 3);
    b += char(s.size());
    for (QChar c : s) u16(c.unicode());
  };
  // Each literal passes its size explicitly because it holds zero bytes, which would otherwise end
  // the array early.
  b += QByteArray("\x63\x26\x01\x00\x04\x00\x00\x00\xFF\xFF\x03\x00\x0A\x00SourceTape", 24);
  text(videoPath);
  b += QByteArray("\x00\x00\x00\x00\x00\x00\x0C\x00", 8);
  u16(2);
  b += QByteArray("\xFF\xFF\x01\x00\x04\x00" "Clip" "\x50\x80\x00\x00\xFF\xFF\x01\x00\x05\x00" "Scene" "\x00", 26);
  // First scene: start 0, length 10, so frames 0 to 9.
  u32(0), u32(10);
  b += QByteArray("\x00\x00\x00\x00\x01\x80", 6);
  text(videoPath);
  u32(0), u32(0), u32(10);
  text("Sea\r\nWaves");
  b += QByteArray("\x03\x80\xF0\x00\x00\x00\x05\x80\xFF\xFE\xFF\x00", 12);
  // Second scene: start 10, length 15, so it ends before frame 25, i.e. frames 10 to 24.
  u32(10), u32(15);
  b += QByteArray("\x00\x00\x00\x00\x07\x00", 6);
  u32(10), u32(15), u32(10);
  return b;
}

class SceneCommands : public testing::Test {
 protected:
  void SetUp() override {
    // The scene file is named after the video's base name in the same folder, which is how the
    // program finds it.
    video_ = CopyClip("type2_pal.avi", dir_.path());
    WriteBytes(dir_.filePath("type2_pal.scn"), SceneFile(video_));
  }

  QTemporaryDir dir_;
  QString video_;
};

TEST_F(SceneCommands, ScenesPrintsOneLinePerSceneWithItsDetails) {
  const ProcessResult r = RunProgram(CliPath(), {"--scenes", video_});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
  // Expect the video's path, then one line per scene.
  ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
  EXPECT_EQ(lines[0], video_);
  // The clip's first frame carries timecode 01:02:03:04 and a datecode on
  // 14 June 2025 (the date's form follows the locale).
  EXPECT_TRUE(QRegularExpression(R"(^  1, 0:00:00:00, 0:00:00:09, 00\.10,  .*2025.*, 01\.02\.03\.04, Sea, Waves$)")
                  .match(lines[1])
                  .hasMatch())
      << lines[1].toStdString();
  EXPECT_TRUE(QRegularExpression(R"(^  2, 0:00:00:10, 0:00:00:24, 00\.15,  .*2025.*, 01\.02\.03\.14, , $)")
                  .match(lines[2])
                  .hasMatch())
      << lines[2].toStdString();
}

TEST_F(SceneCommands, AVideoWithoutSceneFileIsOneUniqueScene) {
  QFile::remove(dir_.filePath("type2_pal.scn"));
  const ProcessResult r = RunProgram(CliPath(), {"--scenes", video_});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  // With no scene file, the single scene spans the whole clip, frames 0 to 24.
  EXPECT_TRUE(lines[1].startsWith("  1, 0:00:00:00, 0:00:00:24, "));
  EXPECT_TRUE(lines[1].endsWith(", Unique Scene, representing a video not yet analyzed"));
}

TEST_F(SceneCommands, ExportScenesWritesBesideTheVideo) {
  struct Case {
    const char* kind;
    const char* file;
  };
  // The txt export adds "_scn" to the file name, while ods and odt keep the video's base name.
  for (const Case c : {Case{"txt", "type2_pal_scn.txt"}, Case{"ods", "type2_pal.ods"}, Case{"odt", "type2_pal.odt"}}) {
    SCOPED_TRACE(c.kind);
    const QString destination = dir_.filePath(c.file);
    const ProcessResult r = RunProgram(CliPath(), {"--export-scenes", c.kind, video_});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out), destination + '\n');
    const QByteArray bytes = ReadBytes(destination);
    if (QByteArray(c.kind) == "txt") {
      EXPECT_TRUE(bytes.contains("\r\n  1, 0:00:00:00, 0:00:00:09, 00.10, "));
      EXPECT_TRUE(bytes.contains(", 01.02.03.14, , \r\n"));
    } else {
      // A package whose first entry is the stored mimetype.
      EXPECT_EQ(bytes.mid(30, 8), "mimetype");
      EXPECT_EQ(bytes.mid(38, 35), "application/vnd.oasis.opendocument.");
    }
  }
}

TEST_F(SceneCommands, ExportScenesFollowsTheOutputFolderSetting) {
  // The trailing slash matters: the printed path is this folder and the file name joined with
  // nothing between them.
  const QString out = dir_.filePath("out/");
  ASSERT_TRUE(QDir().mkdir(out));
  const ProcessResult r = RunProgram(
      CliPath(), {"--set", "SameFolder=False", "--set", "DossierSave=" + out, "--export-scenes", "txt", video_});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(QString::fromUtf8(r.out), out + "type2_pal_scn.txt\n");
  EXPECT_TRUE(QFile::exists(out + "type2_pal_scn.txt"));
  EXPECT_FALSE(QFile::exists(dir_.filePath("type2_pal_scn.txt")));
}

TEST_F(SceneCommands, ExportScenesFailuresAndSkips) {
  // An unknown format is a command-line error, exit 2.
  EXPECT_EQ(RunProgram(CliPath(), {"--export-scenes", "pdf", video_}).exitCode, 2);

  // Without LibreOffice the Microsoft formats fail with the command's
  // message and leave no file.
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // PATH then points only at the temporary folder, so no converter can be found.
  env.insert("PATH", dir_.path());
  process.setProcessEnvironment(env);
  process.start(CliPath(), {"--export-scenes", "xls", video_});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_TRUE(process.readAllStandardError().contains(
      ("Error while exporting the scenes of " + video_ + " in Excel").toUtf8()));
  EXPECT_FALSE(QFile::exists(dir_.filePath("type2_pal.xls")));

  // A video without a scene file is skipped, which counts as done.
  QFile::remove(dir_.filePath("type2_pal.scn"));
  const ProcessResult skipped = RunProgram(CliPath(), {"--export-scenes", "ods", video_});
  // A skipped video prints no path and writes no file, yet still exits 0.
  EXPECT_EQ(skipped.exitCode, 0);
  EXPECT_TRUE(skipped.out.isEmpty());
  EXPECT_FALSE(QFile::exists(dir_.filePath("type2_pal.ods")));
}

}  // namespace
}  // namespace tavrin
