// The header rewriting commands and the type 2 repair from the command
// line, read back by --frames and by tools we did not write: mediainfo,
// ffprobe and dvgrab.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace test;

// A folder others may read and enter, as the runs under another user need.
struct OpenFolder {
  OpenFolder() {
    LetOthersIn(dir.path());
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  QString Generate(const QString& name, const QStringList& options) const {
    return GenerateClip(Path(name), options);
  }
  QTemporaryDir dir;
};

ProcessResult Cli(const QStringList& args) {
  const ProcessResult r = RunProgram(CliPath(), QStringList{"--yes", "--quiet"} + args);
  return r;
}

// The datecode column of --frames, frame by frame.
QStringList Datecodes(const QString& path) {
  const ProcessResult r = RunProgram(CliPath(), {"--frames", path});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return FramesColumn(r.out, "datecode");
}

QString RecordedDate(const QString& path) {
  const ProcessResult r = RunProgram("mediainfo", {"--Inform=General;%Recorded_Date%", path});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QString::fromUtf8(r.out.trimmed().left(19));
}

QString Probe(const QString& path, const QStringList& what) {
  const ProcessResult r =
      RunProgram("ffprobe", QStringList{"-v", "error"} + what + QStringList{"-of", "default=nw=1:nk=1", path});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QString::fromUtf8(r.out.trimmed());
}

// Overwriting from noon: the 25th frame of 625/50 and the 30th of 525/60 are
// one second later (30 frames of 1001/30000 s make 1.001 s).
TEST(HeaderConversionsCommand, OverwriteCountsTheSecondsOfEachSystem) {
  OpenFolder f;
  const QString pal = f.Generate("pal.avi", {"--frames", "40"});
  const QString ntsc = f.Generate("ntsc.avi", {"--type", "1", "--system", "ntsc", "--frames", "40"});
  const ProcessResult r = Cli({pal, ntsc, "/od=1998-07-14T12:00:00"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const struct {
    const char* file;
    int firstLater;
  } cases[] = {{"pal_datecode.avi", 25}, {"ntsc_datecode.avi", 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString out = f.Path(QLatin1String(c.file));
    const QStringList dates = Datecodes(out);
    ASSERT_EQ(dates.size(), 40);
    for (int n = 0; n < dates.size(); ++n)
      EXPECT_EQ(dates[n], n < c.firstLater ? "1998-07-14 12:00:00" : "1998-07-14 12:00:01") << "frame " << n;
    EXPECT_EQ(RecordedDate(out), "1998-07-14 12:00:00");
    EXPECT_TRUE(Probe(out, {"-show_entries", "format_tags=IBRK"})
                    .startsWith("Datecode overwritten with Tavrin by Brisko at "));
  }
}

// dvgrab splits the raw DV of a shifted copy at its recording gap and names
// each piece after its first datecode: every frame was shifted.
TEST(HeaderConversionsCommand, DvgrabNamesThePiecesOfAShiftedCopyWithTheShiftedDates) {
  OpenFolder f;
  const QString source = f.Generate("j.avi", {"--type", "1", "--frames", "10", "--start", "2005-06-14 10:20:30",
                                              "--jump", "5=2005-06-14 18:00:00"});
  const ProcessResult r = Cli({source, "/e=0.0625", "/e=-0.0625"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const struct {
    const char* file;
    QStringList pieces;
  } cases[] = {{"j_(+1h30mn).avi", {"p-2005.06.14_11-50-30.dv", "p-2005.06.14_19-30-00.dv"}},
               {"j_(-1h30mn).avi", {"p-2005.06.14_08-50-30.dv", "p-2005.06.14_16-30-00.dv"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString shifted = f.Path(QLatin1String(c.file));
    ASSERT_TRUE(QFile::exists(shifted));
    // The DV frames byte for byte, which ffmpeg's dv muxer would rewrite.
    const QString raw = f.Path("raw.dv");
    const ProcessResult extract = RunProgram(
        "ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", shifted, "-map", "0:v", "-c", "copy", "-f", "rawvideo", raw});
    ASSERT_EQ(extract.exitCode, 0) << extract.err.toStdString();
    const QString grabs = f.Path(QString::fromLatin1(c.file).section('.', 0, 0) + "_pieces");
    ASSERT_TRUE(QDir().mkpath(grabs));
    QStringList pieces;
    // dvgrab now and then meets the end of its input before it starts, or
    // never ends: such a run is stopped and tried again.
    for (int attempt = 0; attempt < 5 && pieces.size() < 2; ++attempt) {
      for (const QString& old : QDir(grabs).entryList(QDir::Files)) QFile::remove(grabs + "/" + old);
      RunProgram("sh", {"-c", "cd \"$1\" && timeout -k 5 30 dvgrab -I \"$2\" -autosplit=3600 -timestamp -format raw "
                              "-size 0 p- >/dev/null 2>&1 </dev/null", "sh", grabs, raw});
      pieces = QDir(grabs).entryList({"p-*.dv"}, QDir::Files, QDir::Name);
    }
    EXPECT_EQ(pieces, c.pieces);
  }
}

// The repair of a type 2 file whose video says "iavs", end to end.
TEST(HeaderConversionsCommand, TheType2RepairGivesFfprobeADvVideoStream) {
  OpenFolder f;
  QByteArray bytes = ReadBytes(f.Generate("v.avi", {"--frames", "10"}));
  const qsizetype strh = bytes.indexOf("strh");
  ASSERT_EQ(bytes.mid(strh + 8, 4), "vids");
  bytes.replace(strh + 8, 4, "iavs");
  const QString iavs = f.Path("iavs.avi");
  WriteBytes(iavs, bytes);
  const QStringList proper{"dvvideo", "video", "pcm_s16le", "audio"};
  // ffprobe sees the interleaved stream's sound as a stream of its own.
  ASSERT_NE(Probe(iavs, {"-show_entries", "stream=codec_type,codec_name"}).split('\n'), proper);
  const ProcessResult r = Cli({iavs, "/ft"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(Probe(f.Path("iavs_fixed.avi"), {"-show_entries", "stream=codec_type,codec_name"}).split('\n'), proper);
}

// A source cut short, and an output folder that refuses writing: the error
// names the file and the reason, the source stays as it was, nothing is
// left behind.
TEST(HeaderConversionsCommand, BadInputIsReportedAndLeavesNoOutput) {
  OpenFolder f;
  const QByteArray whole = ReadBytes(f.Generate("whole.avi", {"--frames", "20"}));
  const QString cut = f.Path("cut.avi");
  WriteBytes(cut, whole.left(whole.size() / 2));
  ProcessResult r = Cli({cut, "/16x9"});
  EXPECT_EQ(r.exitCode, 1);
  QString err = QString::fromUtf8(r.err);
  EXPECT_TRUE(err.contains("An error occured while converting " + cut + " to 16x9")) << err.toStdString();
  EXPECT_TRUE(err.contains("it was cut short")) << err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(f.Path("cut_16x9.avi")));
  EXPECT_TRUE(ReadBytes(cut) == whole.left(whole.size() / 2));

  const QString source = f.Path("whole.avi");
  const QString locked = f.Path("locked");
  ASSERT_TRUE(QDir().mkdir(locked));
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
  QStringList command{CliPath(), "--yes", "--quiet", "--set", "SameFolder=false", "--set", "DossierSave=" + locked + "/",
                      source, "/e=0.0625"};
  const std::optional<QStringList> unprivileged = AsUnprivileged(command, {"HOME=" + f.dir.path()});
  if (!unprivileged) GTEST_SKIP() << "running as root without setpriv";
  command = *unprivileged;
  r = RunProgram(command.first(), command.mid(1));
  EXPECT_EQ(r.exitCode, 1);
  err = QString::fromUtf8(r.err);
  const QString out = locked + "/whole_(+1h30mn).avi";
  EXPECT_TRUE(err.contains("An eror occured while setting a time difference in " + source)) << err.toStdString();
  EXPECT_TRUE(err.contains(out + ": Permission denied")) << err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(out));
  EXPECT_TRUE(ReadBytes(source) == whole);
}

}  // namespace
}  // namespace tavrin
