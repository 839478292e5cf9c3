/*
 * Gives tests the paths of clips and data fixed at build time, reads and writes whole files, makes
 * altered copies of clips, and runs outside tools such as ffmpeg, ffprobe and the clip generator.
 * Failures are reported through GoogleTest's non-fatal checks, so each helper still returns
 * something the test can go on with, such as an empty array, the target path or -1. RunProgram is
 * the one place processes are started, and DecodedFrames, MakeRgbAvi and GenerateClip build on it.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <unistd.h>

namespace tavrin::test {

QString ClipPath(const QString& name) {
  // The folder comes from a build-time macro; an empty macro or an absent file fails the test, yet
  // the path is still returned so the caller goes on.
  const QString folder = QStringLiteral(TAVRIN_CLIP_DIR);
  const QString path = QDir(folder).filePath(name);
  EXPECT_TRUE(!folder.isEmpty() && QFileInfo::exists(path))
      << "missing test clip " << path.toStdString() << " (run tests through ctest)";
  return path;
}

QString DataPath(const QString& relative) {
  return QDir(QStringLiteral(TAVRIN_DATA_DIR)).filePath(relative);
}

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << path.toStdString();
    return {};
  }
  return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // Truncate drops any longer old content, and a short write counts as a failure just as a failed
  // open does.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
    ADD_FAILURE() << "cannot write " << path.toStdString();
}

QString CopyClip(const QString& name, const QString& folder) {
  const QString target = QDir(folder).filePath(name);
  // An existing target is removed first, because QFile::copy does not overwrite; the owner
  // read/write permissions then let the test change the copy whatever the clip's own mode.
  QFile::remove(target);
  EXPECT_TRUE(QFile::copy(ClipPath(name), target));
  QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  return target;
}

std::vector<qint64> ChangedBytes(const QByteArray& a, const QByteArray& b) {
  EXPECT_EQ(a.size(), b.size());
  std::vector<qint64> changed;
  // Only the common length is compared, so on a size mismatch the differing offsets of the shared
  // prefix are still listed.
  for (qint64 i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) changed.push_back(i);
  return changed;
}

QString CopyAsFourCC(const QString& path, const QString& folder, const char* fourcc) {
  QByteArray bytes = ReadBytes(path);
  // The first strh and strf found are taken to be the video stream's, which the check on "vids"
  // confirms.
  const qsizetype strh = bytes.indexOf("strh"), strf = bytes.indexOf("strf");
  EXPECT_TRUE(strh > 0 && strf > strh && bytes.mid(strh + 8, 4) == "vids") << path.toStdString();
  if (strh > 0 && strf > 0) {
    // Past each 8-byte chunk header, fccHandler sits 4 bytes after fccType, and biCompression sits
    // 16 bytes into BITMAPINFOHEADER, after biSize, biWidth, biHeight, biPlanes and biBitCount.
    bytes.replace(strh + 8 + 4, 4, QByteArray(fourcc, 4));
    bytes.replace(strf + 8 + 16, 4, QByteArray(fourcc, 4));
  }
  const QString target = QDir(folder).filePath(QString::fromLatin1(fourcc, 4) + u'_' + QFileInfo(path).fileName());
  WriteBytes(target, bytes);
  return target;
}

QString CopyClipAsFourCC(const QString& name, const QString& folder, const char* fourcc) {
  return CopyAsFourCC(ClipPath(name), folder, fourcc);
}

QString MakeRgbAvi(const QString& folder) {
  const QString target = QDir(folder).filePath(QStringLiteral("rgb200.avi"));
  // Five bgr24 frames of 200 x 200 x 3 = 120000 bytes each.
  const ProcessResult r =
      RunProgram(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            "testsrc=size=200x200:rate=25", "-frames:v", "5", "-pix_fmt", "bgr24",
                                            "-c:v", "rawvideo", "-f", "avi", target});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return target;
}

ProcessResult RunProgram(const QString& program, const QStringList& args, const QStringList& environment) {
  QProcess p;
  if (!environment.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each entry splits at its first '=', so "A=b=c" sets A to "b=c".
    for (const QString& entry : environment) env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    p.setProcessEnvironment(env);
  }
  p.start(program, args);
  ProcessResult r;
  if (!p.waitForStarted(30000)) {
    r.err = "cannot start " + program.toUtf8();
    return r;
  }
  // Closing stdin lets a tool that reads its input see the end at once instead of waiting for
  // more.
  p.closeWriteChannel();
  if (!p.waitForFinished(120000)) {
    // A tool that never ends is stopped, never left running behind the test.
    p.kill();
    p.waitForFinished(5000);
  }
  // A crash or the kill above gives -1; a start failure has already returned with -1 and a message
  // in err.
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

int DecodedFrames(const QString& path) {
  const ProcessResult r = RunProgram(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-count_frames",
                                                                 "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
  bool ok = false;
  // With csv=p=0 ffprobe prints the bare count; output that is not a number, or a failing run,
  // gives -1.
  const int n = r.out.trimmed().toInt(&ok);
  return r.exitCode == 0 && ok ? n : -1;
}

void LetOthersIn(const QString& folder) {
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup);
}

std::optional<QStringList> AsUnprivileged(const QStringList& command, const QStringList& environment) {
  // Runs that are not root need no change; root without setpriv gives none.
  if (::geteuid() != 0) return command;
  const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
  if (setpriv.isEmpty()) return std::nullopt;
  // setpriv switches to fixed unprivileged user and group ids and drops supplementary groups, then
  // env sets the NAME=VALUE entries before running the command.
  return QStringList{setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "env"} + environment + command;
}

QString CliPath() { return QStringLiteral(TAVRIN_CLI_PATH); }

QStringList FramesColumn(const QByteArray& framesOutput, const char* column) {
  QList<QByteArray> lines = framesOutput.split('\n');
  // A trailing newline leaves an empty last piece, which is dropped so it is not read as a row.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  if (lines.isEmpty()) return {};
  const qsizetype index = lines.first().split('\t').indexOf(column);
  EXPECT_GE(index, 0) << "no column " << column << " in " << lines.first().toStdString();
  QStringList cells;
  // value() gives an empty cell for a short row or for a missing column (index -1).
  for (qsizetype i = 1; i < lines.size(); ++i) cells += QString::fromUtf8(lines[i].split('\t').value(index));
  return cells;
}
QString DvgenPath() { return QStringLiteral(TAVRIN_DVGEN_PATH); }

QString GenerateClip(const QString& path, const QStringList& options) {
  // The path goes after the options, as the generator's last argument.
  const ProcessResult r = RunProgram(DvgenPath(), QStringList(options) << path);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return path;
}

}  // namespace tavrin::test
