// "Convert in NTSC" (/n), "Convert in Pal" (/p) and "Inlay in the video"
// (/i) from the command line, on files ffmpeg and dvgrab wrote: ffprobe,
// mediainfo and our --frames read the results; the failures name the file
// and the reason and leave no output.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace test;

// A folder others may read, as the runs under another user need.
struct OpenFolder {
  // Opens the temporary folder to other users, so that a run under an unprivileged account can
  // reach the files in it.
  OpenFolder() {
    LetOthersIn(dir.path());
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  // The copy is readable by everyone but writable only by its owner, so an unprivileged run can
  // read it but cannot change it.
  QString Copy(const char* clip) const {
    const QString path = Path(QLatin1String(clip));
    EXPECT_TRUE(QFile::copy(ClipPath(QLatin1String(clip)), path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                    QFileDevice::ReadGroup);
    return path;
  }
  // HOME and XDG_CONFIG_HOME point inside the folder, so any settings the program reads or saves
  // belong to this test and not to the user running it.
  ProcessResult Cli(const QStringList& args) const {
    return RunProgram(CliPath(), args, {"HOME=" + dir.path(), "XDG_CONFIG_HOME=" + Path("config")});
  }
  // The only member, so it is constructed before the constructor body calls LetOthersIn on its
  // path.
  QTemporaryDir dir;
};

// -count_frames makes ffprobe decode the stream to fill nb_read_frames. csv=p=0 prints the values
// joined by commas without a section name, for example "dvvideo,720,480,30000/1001".
QString Probe(const QString& path, const char* entries) {
  const ProcessResult r = RunProgram("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                                 "-show_entries", entries, "-of", "csv=p=0", path});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QString::fromUtf8(r.out.trimmed());
}

// Returns the general section's Recorded_Date as mediainfo reports it, trimmed.
QString RecordedDate(const QString& path) {
  const ProcessResult r = RunProgram("mediainfo", {"--Inform=General;%Recorded_Date%", path});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QString::fromUtf8(r.out.trimmed());
}

// One column of --frames ("datecode", "timecode"), a cell a frame.
QStringList FramesColumn(const OpenFolder& f, const QString& path, const char* column) {
  // Runs --frames through the folder's own HOME, then picks one column out of its output.
  const ProcessResult r = f.Cli({"--frames", path});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return test::FramesColumn(r.out, column);
}

// Each frame of the result shows the datecode and timecode of a source
// frame, in the source's order, as many frames as the duration holds at the
// new rate.
TEST(StandardCommands, ConvertBothWaysKeepingDatecodesAndTimecodes) {
  OpenFolder f;
  // frames is both the expected frame count at the new rate and the exclusive upper limit of a
  // timecode's frame field: 30 for NTSC, 25 for PAL.
  const struct {
    const char* clip;
    const char* word;
    const char* suffix;
    const char* picture;
    int frames;
  } cases[] = {
      {"type1_pal.avi", "/n", "_ntsc.avi", "dvvideo,720,480,30000/1001", 30},
      {"type2_pal_odml.avi", "/n", "_ntsc.avi", "dvvideo,720,480,30000/1001", 30},
      {"type1_ntsc.avi", "/p", "_pal.avi", "dvvideo,720,576,25/1", 25},
      {"type2_ntsc.avi", "/p", "_pal.avi", "dvvideo,720,576,25/1", 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clip);
    const QString source = f.Copy(c.clip);
    const ProcessResult r = f.Cli({source, QLatin1String(c.word)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The output sits beside the source, named base name plus suffix: type1_pal.avi becomes
    // type1_pal_ntsc.avi.
    const QString out = f.Path(QFileInfo(source).completeBaseName() + QLatin1String(c.suffix));
    // The program prints the path of the file it wrote on stdout.
    EXPECT_EQ(r.out.trimmed(), out.toUtf8());
    EXPECT_EQ(Probe(out, "stream=codec_name,width,height,r_frame_rate"), QLatin1String(c.picture));
    EXPECT_EQ(Probe(out, "stream=nb_read_frames").toInt(), c.frames);
    EXPECT_EQ(RecordedDate(out), RecordedDate(source));

    const QStringList dates = FramesColumn(f, out, "datecode"), sourceDates = FramesColumn(f, source, "datecode");
    ASSERT_EQ(dates.size(), c.frames);
    // Counting the first source datecode across all output frames and getting every frame means
    // every frame carries that one datecode.
    EXPECT_EQ(dates.count(sourceDates.front()), c.frames) << dates.join(',').toStdString();
    // The timecodes run as the source's, in order, their frames counted in
    // the new system's second (0 to 24 for PAL, 0 to 29 for NTSC).
    const QStringList codes = FramesColumn(f, out, "timecode"), sourceCodes = FramesColumn(f, source, "timecode");
    for (qsizetype n = 0; n < codes.size(); ++n) {
      // section(':', 3) is the frame field of the timecode; it must stay below the new rate's
      // frames per second.
      ASSERT_LT(codes[n].section(':', 3).toInt(), c.frames) << codes[n].toStdString();
      // The timecodes are compared as strings and must never go down from one frame to the next.
      if (n > 0) EXPECT_LE(codes[n - 1], codes[n]) << "out of order";
    }
    // The hours, minutes and seconds of the first and last timecodes must match the source's.
    EXPECT_EQ(codes.front().section(':', 0, 2), sourceCodes.front().section(':', 0, 2));
    EXPECT_EQ(codes.back().section(':', 0, 2), sourceCodes.back().section(':', 0, 2));
  }
}

// The burn-in keeps the frames, their datecodes and the file's system.
TEST(StandardCommands, BurnInKeepsEveryFrameAndDatecode) {
  OpenFolder f;
  for (const char* clip : {"type1_ntsc.avi", "type2_pal.avi"}) {
    SCOPED_TRACE(clip);
    const QString source = f.Copy(clip);
    // IncrustX=500 is set for this run only.
    const ProcessResult r = f.Cli({"--set", "IncrustX=500", source, "/i"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = f.Path(QFileInfo(source).completeBaseName() + "_in.avi");
    // Codec, picture size, rate and decoded frame count must all be unchanged.
    EXPECT_EQ(Probe(out, "stream=codec_name,width,height,r_frame_rate,nb_read_frames"),
              Probe(source, "stream=codec_name,width,height,r_frame_rate,nb_read_frames"));
    EXPECT_EQ(FramesColumn(f, out, "datecode"), FramesColumn(f, source, "datecode"));
    EXPECT_EQ(FramesColumn(f, out, "timecode"), FramesColumn(f, source, "timecode"));
  }
}

// Expects exit code 1, an error naming "path: " and the reason, and no output file. With asNobody
// the command is wrapped to run as an unprivileged user. A command that still starts with the
// program's path runs through Cli; a wrapped one runs as given, with the folder's HOME already
// passed to AsUnprivileged.
void ExpectFailure(const OpenFolder& f, QStringList command, const QString& path, const QString& reason,
                   const QString& output, bool asNobody) {
  if (asNobody) {
    const std::optional<QStringList> unprivileged =
        AsUnprivileged(command, {"HOME=" + f.dir.path(), "XDG_CONFIG_HOME=" + f.Path("config")});
    // GTEST_SKIP leaves this helper and marks the test skipped: as root without setpriv, the
    // permission failure cannot be produced.
    if (!unprivileged) GTEST_SKIP() << "running as root without setpriv";
    command = *unprivileged;
  }
  const ProcessResult r = command.first() == CliPath() ? f.Cli(command.mid(1))
                                                      : RunProgram(command.first(), command.mid(1));
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  const QString err = QString::fromUtf8(r.err);
  EXPECT_TRUE(err.contains(path + QStringLiteral(": "))) << err.toStdString();
  EXPECT_TRUE(err.contains(reason)) << err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(output)) << output.toStdString();
}

// DV carries stereo: a mono sound reaches the converted file and the
// burn-in as stereo instead of being left out.
TEST(StandardCommands, AMonoSoundIsKeptAsStereo) {
  const OpenFolder f;
  const QString mono = f.Path("mono.avi");
  // One second of DV video with a 48 kHz mono 16-bit PCM track.
  ASSERT_EQ(RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-f",
                                  "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "1", "-c:v", "dvvideo",
                                  "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-ac", "1", "-f", "avi", mono})
                .exitCode,
            0);
  // --yes answers any question; /n and /i both run over the same file.
  const ProcessResult r = f.Cli({"--yes", mono, "/n", "/i"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  for (const char* name : {"mono_ntsc.avi", "mono_in.avi"}) {
    const ProcessResult sound = RunProgram("ffprobe", {"-v", "error", "-select_streams", "a", "-show_entries",
                                                       "stream=channels,sample_rate", "-of", "csv=p=0", f.Path(name)});
    // Each output must carry 48000 Hz with 2 channels.
    EXPECT_EQ(sound.out.trimmed(), "48000,2") << name;
  }
}

TEST(StandardCommands, ASourceCutShortIsRefusedAndNothingIsWritten) {
  OpenFolder f;
  const QByteArray whole = ReadBytes(ClipPath("type2_pal.avi"));
  const QString half = f.Path("half.avi");
  // Keeps the first two thirds of the bytes; the expected message names that length, so a
  // 300000-byte clip gives "the file ends at byte 200000".
  WriteBytes(half, whole.left(whole.size() * 2 / 3));
  const QString reason = QStringLiteral("the file ends at byte %1").arg(whole.size() * 2 / 3);
  // Both conversion and burn-in must refuse the short copy and write nothing.
  ExpectFailure(f, {CliPath(), half, "/n"}, half, reason, f.Path("half_ntsc.avi"), false);
  ExpectFailure(f, {CliPath(), half, "/i"}, half, reason, f.Path("half_in.avi"), false);
}

TEST(StandardCommands, AFolderThatRefusesWritingNamesTheOutputAndTheReason) {
  OpenFolder f;
  const QString locked = f.Path("locked");
  ASSERT_TRUE(QDir().mkdir(locked));
  const QString video = locked + "/clip.avi";
  ASSERT_TRUE(QFile::copy(ClipPath("type1_ntsc.avi"), video));
  // The video and its folder lose write permission. SameFolder=True sends the output into that
  // folder, and the run as another user keeps root's rights from getting round the permissions.
  QFile::setPermissions(video, QFileDevice::ReadOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup);
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
  for (const char* word : {"/p", "/i"}) {
    SCOPED_TRACE(word);
    // The path the program would have written, which must appear in the error and must not exist
    // afterwards.
    const QString out = locked + (word == QLatin1String("/p") ? "/clip_pal.avi" : "/clip_in.avi");
    ExpectFailure(f, {CliPath(), "--set", "SameFolder=True", video, QLatin1String(word)}, out,
                  QStringLiteral("Permission denied"), out, true);
  }
}

// Without FFmpeg's libraries nothing can be decoded: the message names the
// one missing, and nothing is written.
TEST(StandardCommands, WithoutFfmpegTheMissingLibraryIsNamed) {
  OpenFolder f;
  const QString video = f.Copy("type1_pal.avi");
  // Existing sanitizer options are kept, with ':' as the separator before the added one.
  QString asan = qEnvironmentVariable("ASAN_OPTIONS");
  if (!asan.isEmpty()) asan += u':';
  // TAVRIN_HIDE_FFMPEG is preloaded so that FFmpeg's libraries cannot be opened; the sanitizer's
  // link-order check is turned off because the preloaded library would come first.
  const QStringList hidden{QStringLiteral("LD_PRELOAD=") + QStringLiteral(TAVRIN_HIDE_FFMPEG),
                           QStringLiteral("ASAN_OPTIONS=") + asan + QStringLiteral("verify_asan_link_order=0"),
                           "HOME=" + f.dir.path(), "XDG_CONFIG_HOME=" + f.Path("config")};
  for (const char* word : {"/n", "/i"}) {
    const ProcessResult r = RunProgram(CliPath(), {video, QLatin1String(word)}, hidden);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // The message starts with the file path and names the library that could not be loaded.
    EXPECT_TRUE(r.err.contains(video.toUtf8() + ": no DV video that can be decoded (lib")) << r.err.toStdString();
  }
  // Neither /n nor /i may leave an output behind.
  EXPECT_FALSE(QFileInfo::exists(f.Path("type1_pal_ntsc.avi")));
  EXPECT_FALSE(QFileInfo::exists(f.Path("type1_pal_in.avi")));
}

}  // namespace
}  // namespace tavrin
