#pragma once
// Shared helpers of the test programs: the clips made by independent tools,
// files as bytes, and running the tools we check our output against.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavrin::test {

// Full path of a clip made by tests/support/make_clips.sh (raw_pal.dv,
// type2_pal.avi, type1_pal.avi, type2_ntsc.avi, type1_ntsc.avi,
// type2_pal_odml.avi, raw_ntsc.dv, nodate_pal.avi: DV without any date or
// timecode pack and 32 kHz sound, mjpeg.avi: not DV). Fails the test when it is missing.
QString ClipPath(const QString& name);

// Full path of a file kept in the tests folder, e.g. "avi/data/x.txt".
QString DataPath(const QString& relative);

QByteArray ReadBytes(const QString& path);
// Offsets of every byte that differs between two files of equal size (a
// size that differs fails the test).
std::vector<qint64> ChangedBytes(const QByteArray& a, const QByteArray& b);
void WriteBytes(const QString& path, const QByteArray& bytes);
// Copies a clip into `folder` so a test may change it.
QString CopyClip(const QString& name, const QString& folder);
// A copy of a type 2 clip in `folder`, named `fourcc` + "_" + the clip's
// name, whose video stream declares another codec: the strh fccHandler and
// the strf biCompression rewritten by a plain byte search, as another
// muxer would have written them.
QString CopyClipAsFourCC(const QString& name, const QString& folder, const char* fourcc);
// The same for any AVI file with a video stream.
QString CopyAsFourCC(const QString& path, const QString& folder, const char* fourcc);
// An uncompressed AVI that ffmpeg makes in `folder`: five 200 x 200 BGR
// pictures, top-down, of 120000 bytes each (a 525/60 DV frame's size) whose
// bytes are no DV frame.
QString MakeRgbAvi(const QString& folder);

struct ProcessResult {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};
// Runs a program to its end (at most two minutes); `environment` holds
// NAME=VALUE entries set for it on top of the test's own.
ProcessResult RunProgram(const QString& program, const QStringList& args, const QStringList& environment = {});

// Video frames ffprobe decodes; -1 when it reads no video.
int DecodedFrames(const QString& path);

// Lets others read and enter `folder`, as runs under another user need.
void LetOthersIn(const QString& folder);
// `command` (program first) as the user "nobody" runs it, with `environment`
// (NAME=VALUE) set, when the tests run as root, for whom permissions do not
// hold; as it is otherwise. None when root cannot change user here.
std::optional<QStringList> AsUnprivileged(const QStringList& command, const QStringList& environment);

// The built headless front end.
QString CliPath();
// The cells of `column` (a header name of `tavrin-cli --frames`, such as
// "datecode") in the TSV rows of that command's output, one per frame; an
// absent value is an empty string.
QStringList FramesColumn(const QByteArray& framesOutput, const char* column);
// The built test-clip generator.
QString DvgenPath();
// Has the generator write `path` with `options`; the test fails when it
// cannot. Gives `path`.
QString GenerateClip(const QString& path, const QStringList& options);

}  // namespace tavrin::test
