// tavrin-cli --frames: one line per DV frame with what the date detector
// reads and the scene it gives the frame; --breaks keeps each scene's first.
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace test;

class FramesCommand : public ::testing::Test {
 protected:
  QString Generate(const QString& name, const QStringList& options) {
    return GenerateClip(dir_.filePath(name), options);
  }
  static QList<QByteArray> Lines(const ProcessResult& r) {
    QList<QByteArray> lines = r.out.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
  }
  // Each row's frame, datecode, timecode, aspect, audio and scene, joined by
  // tabs.
  static QList<QByteArray> Rows(const ProcessResult& r) {
    QList<QStringList> columns;
    for (const char* c : {"frame", "datecode", "timecode", "aspect", "audio", "scene"})
      columns.append(FramesColumn(r.out, c));
    QList<QByteArray> rows;
    for (qsizetype i = 0; i < columns.first().size(); ++i) {
      QStringList cells;
      for (const QStringList& column : columns) cells.append(column.value(i));
      rows.append(cells.join(u'\t').toUtf8());
    }
    return rows;
  }
  QTemporaryDir dir_;
};

constexpr const char* kHeader =
    "frame\toffset\tdatecode\ttimecode\taspect\taudio\tscene\trec_start\ttc_break\tdate_break\tno_aaux";

TEST_F(FramesCommand, PrintsEveryFrameWithItsScene) {
  // An hour's jump at 30, no datecode on 45..59 (a break at 45).
  for (const char* type : {"1", "2"}) {
    const QString clip = Generate(QStringLiteral("jumps%1.avi").arg(type),
                                  {"--type", type, "--frames", "60", "--jump", "30=2005-06-14 11:20:30", "--nodate", "45-59"});
    const ProcessResult r = RunProgram(CliPath(), {"--frames", clip});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(Lines(r).size(), 61) << type;
    EXPECT_EQ(Lines(r)[0], kHeader);
    const QList<QByteArray> rows = Rows(r);
    EXPECT_EQ(rows[0], "0\t2005-06-14 10:20:30\t00:00:00:00\t4:3\t48000/16/2\t1");
    EXPECT_EQ(rows[29], "29\t2005-06-14 10:20:31\t00:00:01:04\t4:3\t48000/16/2\t1");
    EXPECT_EQ(rows[30], "30\t2005-06-14 11:20:30\t00:00:01:05\t4:3\t48000/16/2\t2");
    EXPECT_EQ(rows[45], "45\t\t00:00:01:20\t4:3\t48000/16/2\t3");
    EXPECT_EQ(rows[59], "59\t\t00:00:02:09\t4:3\t48000/16/2\t3");
  }
}

TEST_F(FramesCommand, BreaksPrintsTheFirstFrameOfEachScene) {
  const QString clip = Generate(QStringLiteral("breaks.avi"), {"--system", "ntsc", "--wide", "--audio", "32k", "--frames", "90",
                                                               "--jump", "20=2005-06-14 10:20:36", "--jump",
                                                               "50=2004-01-01 00:00:00", "--aspect", "70-89"});
  const ProcessResult r = RunProgram(CliPath(), {"--frames", clip, "--breaks"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The 6 s step at 20 from 10:20:30 (frame 19) breaks, the year back at 50
  // breaks, the aspect at 70 breaks.
  EXPECT_EQ(Lines(r).value(0), kHeader);
  EXPECT_EQ(Rows(r), (QList<QByteArray>{"0\t2005-06-14 10:20:30\t00:00:00:00\t16:9\t32000/16/2\t1",
                                       "20\t2005-06-14 10:20:36\t00:00:00:20\t16:9\t32000/16/2\t2",
                                       "50\t2004-01-01 00:00:00\t00:00:01:20\t16:9\t32000/16/2\t3",
                                       "70\t2004-01-01 00:00:00\t00:00:02:10\t4:3\t32000/16/2\t4"}));
  // A value never begins with "--": the file may follow the other option.
  const ProcessResult before = RunProgram(CliPath(), {"--frames", "--breaks", clip});
  ASSERT_EQ(before.exitCode, 0) << before.err.toStdString();
  EXPECT_EQ(before.out, r.out);
  const ProcessResult none = RunProgram(CliPath(), {"--frames", "--breaks"});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_TRUE(none.err.contains("--frames needs FILE")) << none.err.toStdString();
}

// dvgrab's own scene split of the same tape, as raw DV: its pieces begin
// where our date detector starts each scene.
TEST_F(FramesCommand, BreaksFallWhereDvgrabSplitsTheSameTape) {
  const QStringList program = {"--frames", "150", "--jump", "40=2005-06-14 15:00:00", "--jump", "95=2005-07-01 08:00:00"};
  const QString clip = Generate(QStringLiteral("tape.avi"), program);
  const QString raw = Generate(QStringLiteral("tape.dv"), program);

  // dvgrab writes to standard output unless that is a file, and now and then
  // sees the end of a file input before capture starts: such a run is repeated.
  const QString pieces = dir_.filePath(QStringLiteral("piece_"));
  const QString grab = QStringLiteral("rm -f '%1'*; timeout 60 dvgrab -I '%2' -autosplit=60 -format raw -size 0 '%1' "
                                      ">'%3' 2>&1 </dev/null")
                           .arg(pieces, raw, dir_.filePath(QStringLiteral("dvgrab.log")));
  QList<qint64> starts;
  for (int attempt = 0; attempt < 6; ++attempt) {
    RunProgram(QStringLiteral("/bin/sh"), {"-c", grab});
    starts.clear();
    qint64 frames = 0;
    for (const QFileInfo& piece : QDir(dir_.path()).entryInfoList({"piece_*.dv"}, QDir::Files, QDir::Name)) {
      starts.append(frames);
      frames += piece.size() / 144000;
    }
    if (frames == 150) break;
  }
  ASSERT_EQ(starts, (QList<qint64>{0, 40, 95})) << "dvgrab's pieces";

  const ProcessResult r = RunProgram(CliPath(), {"--frames", clip, "--breaks"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QList<qint64> breaks;
  for (const QByteArray& line : Lines(r).mid(1)) breaks.append(line.split('\t').first().toLongLong());
  EXPECT_EQ(breaks, starts);
}

// The line of a panel text that starts with `label`.
QByteArray InfoLine(const QByteArray& out, const char* label) {
  for (const QByteArray& line : out.split('\n'))
    if (line.startsWith(label)) return line;
  return {};
}

// Other muxers name DV "DVSD" or "CDVC": the frames decide, so the file reads
// as the one that says "dvsd". An uncompressed picture of a DV frame's size
// is no DV anywhere.
TEST_F(FramesCommand, ReadsDvWhateverItsFourCCAndRefusesPicturesOfADvFrameSize) {
  const ProcessResult plain = RunProgram(CliPath(), {"--frames", ClipPath("type2_pal.avi")});
  ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
  ASSERT_EQ(Lines(plain).size(), 26);
  const ProcessResult plainInfo = RunProgram(CliPath(), {"--info", ClipPath("type2_pal.avi")});
  ASSERT_EQ(plainInfo.exitCode, 0) << plainInfo.err.toStdString();
  const QByteArray datecode = InfoLine(plainInfo.out, "Datecode ");
  ASSERT_TRUE(datecode.contains("2025")) << datecode.toStdString();

  for (const char* fourcc : {"DVSD", "CDVC"}) {
    SCOPED_TRACE(fourcc);
    const QString clip = CopyClipAsFourCC("type2_pal.avi", dir_.path(), fourcc);
    const ProcessResult frames = RunProgram(CliPath(), {"--frames", clip});
    EXPECT_EQ(frames.exitCode, 0) << frames.err.toStdString();
    EXPECT_EQ(frames.out, plain.out);
    const ProcessResult info = RunProgram(CliPath(), {"--info", clip});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_EQ(InfoLine(info.out, "Datecode "), datecode);
    EXPECT_EQ(InfoLine(info.out, "Codec "), QByteArray("Codec      : ") + fourcc + " (type 2)");
  }

  const QString rgb = MakeRgbAvi(dir_.path());
  const ProcessResult frames = RunProgram(CliPath(), {"--frames", rgb});
  EXPECT_EQ(frames.exitCode, 1);
  EXPECT_TRUE(frames.err.contains("no DV stream")) << frames.err.toStdString();
  const ProcessResult info = RunProgram(CliPath(), {"--info", rgb});
  EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
  EXPECT_EQ(InfoLine(info.out, "Datecode "), "Datecode   : -");
  EXPECT_EQ(InfoLine(info.out, "Image "), "Image      : 200 x 200");
  EXPECT_FALSE(InfoLine(info.out, "Codec ").contains("(type")) << info.out.toStdString();

  // Nor is it DV when its header says "dvsd": every stage refuses it.
  const QString labelled = CopyAsFourCC(rgb, dir_.path(), "dvsd");
  const ProcessResult labelledFrames = RunProgram(CliPath(), {"--frames", labelled});
  EXPECT_EQ(labelledFrames.exitCode, 1);
  EXPECT_TRUE(labelledFrames.err.contains("no DV stream")) << labelledFrames.err.toStdString();
  const ProcessResult labelledInfo = RunProgram(CliPath(), {"--info", labelled});
  EXPECT_FALSE(InfoLine(labelledInfo.out, "Codec ").contains("(type")) << labelledInfo.out.toStdString();
  const ProcessResult snapshot = RunProgram(CliPath(), {"--snapshot", "0", dir_.filePath("x.png"), labelled});
  EXPECT_EQ(snapshot.exitCode, 1);
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath("x.png")));
}

TEST_F(FramesCommand, FailsForFilesWithoutDvFrames) {
  const ProcessResult missing = RunProgram(CliPath(), {"--frames", dir_.filePath("missing.avi")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains("missing.avi"));

  const ProcessResult mjpeg = RunProgram(CliPath(), {"--frames", ClipPath("mjpeg.avi")});
  EXPECT_EQ(mjpeg.exitCode, 1);
  EXPECT_TRUE(mjpeg.err.contains("no DV stream")) << mjpeg.err.toStdString();

  const QString junk = dir_.filePath("junk.avi");
  WriteBytes(junk, QByteArray(5000, 'x'));
  EXPECT_EQ(RunProgram(CliPath(), {"--frames", junk}).exitCode, 1);
  EXPECT_EQ(RunProgram(CliPath(), {"--frames"}).exitCode, 2);
}

}  // namespace
}  // namespace tavrin
