/*
 * Tests the in-place edits of an AVI's video header. The codec edit writes the stream header's
 * handler and, where one is located, the format's compression field, and it can be read back. The
 * frame-rate edit writes a scale and a rate of 1000000. Each edit first locates its fields, and
 * each test checks exactly which bytes changed. A ReadFault makes the locating fail partway, and
 * ffprobe confirms a written rate from outside.
 */
#include "ReadFault.h"
#include "avi/VideoHeaderFields.h"
#include "base/IoError.h"
#include "support/RiffBuilder.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tavrin {
namespace {

using namespace test;

// Consecutive offsets from `from`: Range(10, 4) gives 10, 11, 12, 13.
std::vector<qint64> Range(qint64 from, int count) {
  std::vector<qint64> r;
  for (int i = 0; i < count; ++i) r.push_back(from + i);
  return r;
}

TEST(WriteCodecFourCC, ChangesExactlyTheLocatedBytes) {
  QTemporaryDir dir;
  for (const char* clip : {"type2_pal.avi", "type1_pal.avi"}) {
    SCOPED_TRACE(clip);
    const QString path = CopyClip(clip, dir.path());
    const QByteArray before = ReadBytes(path);
    const VideoHeaderLocations at = LocateVideoHeaderFields(path);
    ASSERT_GE(at.HandlerPos, 0);

    ASSERT_TRUE(WriteCodecFourCC(path, FourCCFromText("CDVC")));
    const QByteArray after = ReadBytes(path);
    std::vector<qint64> expected = Range(at.HandlerPos, 4);
    // A type 1 file has no located compression field, so only the handler's four bytes are
    // expected to change.
    if (at.CompressionPos >= 0) {
      const auto more = Range(at.CompressionPos, 4);
      expected.insert(expected.end(), more.begin(), more.end());
    }
    EXPECT_EQ(ChangedBytes(before, after), expected);
    EXPECT_EQ(after.mid(at.HandlerPos, 4), "CDVC");
    EXPECT_EQ(ReadCodecFourCC(path), FourCCFromText("CDVC"));

    ASSERT_TRUE(WriteCodecFourCC(path, FourCCFromText("dvsd")));
    // Writing "dvsd" back restores every byte, so both fields held "dvsd" before the edit.
    EXPECT_EQ(ReadBytes(path), before);  // "dvsd" everywhere, as the writer had it
  }
}

TEST(WriteVideoFrameRate, WritesScaleAndRateThatFfprobeReads) {
  QTemporaryDir dir;
  const QString path = CopyClip("type2_pal.avi", dir.path());
  const QByteArray before = ReadBytes(path);
  const VideoHeaderLocations at = LocateVideoHeaderFields(path);

  WriteVideoFrameRate(path, 29.97);
  const QByteArray after = ReadBytes(path);
  // The scale is 1e6 divided by the rate, rounded: 33366.7 becomes 33367, over a rate of 1000000.
  EXPECT_EQ(after.mid(at.ScalePos, 8), Le32(33367) + Le32(1000000));  // 1e6 / 29.97 = 33366.7
  // Every changed byte lies within the eight bytes of scale and rate.
  for (qint64 i : ChangedBytes(before, after)) EXPECT_TRUE(i >= at.ScalePos && i < at.ScalePos + 8) << i;

  const ProcessResult probe = RunProgram("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                              "stream=avg_frame_rate", "-of", "default=nw=1:nk=1", path});
  EXPECT_EQ(probe.exitCode, 0) << probe.err.toStdString();
  EXPECT_EQ(probe.out.trimmed(), "1000000/33367");
}

TEST(WriteVideoFrameRate, RoundsTheScaleHalfToEven) {
  QTemporaryDir dir;
  const QString path = CopyClip("type1_pal.avi", dir.path());
  const qint64 scalePos = LocateVideoHeaderFields(path).ScalePos;
  struct RateCase {
    double fps;
    std::uint32_t scale;
  };
  const RateCase cases[] = {
      {25, 40000}, {29.97, 33367}, {30, 33333}, {23.976, 41708},  // 41708.375
      {400000, 2},                                                // 2.5 goes to the even 2
      {1000000.0 / 1.5, 2},                                       // 1.5 goes to the even 2
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.fps);
    WriteVideoFrameRate(path, c.fps);
    EXPECT_EQ(ReadBytes(path).mid(scalePos, 8), Le32(c.scale) + Le32(1000000));
  }
  const QByteArray unchanged = ReadBytes(path);
  // Each rejected rate throws before any byte is written, as the unchanged file checks.
  for (double bad : {0.0, -25.0, 3e6, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_THROW(WriteVideoFrameRate(path, bad), std::invalid_argument) << bad;
  EXPECT_EQ(ReadBytes(path), unchanged);
}

TEST(VideoHeaderFields, FilesWithoutVideoHeaderAreNeverWritten) {
  QTemporaryDir dir;
  const QString wave = dir.filePath("sound.wav");
  const QByteArray bytes = Riff("WAVE", {Chunk("fmt ", PcmFormat(2, 48000, 16)), Chunk("data", QByteArray(64, 'x'))});
  WriteBytes(wave, bytes);
  // A file with no video header is not an error for the codec edit: it returns true and writes
  // nothing.
  EXPECT_TRUE(WriteCodecFourCC(wave, FourCCFromText("dvsd")));  // nothing to do is no error
  WriteVideoFrameRate(wave, 25);
  EXPECT_EQ(ReadCodecFourCC(wave), 0u);
  EXPECT_EQ(ReadBytes(wave), bytes);
}

// A disk that fails while the fields are being found: each edit reports the
// file and the system's reason, and the file is left as it was.
TEST(VideoHeaderFields, AReadErrorWhileLocatingIsReportedAndNothingIsWritten) {
  QTemporaryDir dir;
  const QString path = CopyClip("type2_pal.avi", dir.path());
  const QByteArray before = ReadBytes(path);
  const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
  {
    // The video's stream header reads; its format, past it, does not.
    ReadFault fault(path, before.indexOf("strf"));
    QString error;
    EXPECT_FALSE(WriteCodecFourCC(path, FourCCFromText("CDVC"), &error));
    EXPECT_EQ(error, path + ": " + eio);
    try {
      WriteVideoFrameRate(path, 29.97);
      ADD_FAILURE() << "the frame rate edit returned";
    } catch (const IoError& e) {
      EXPECT_EQ(e.Path(), path);
      EXPECT_EQ(e.Reason(), eio);
    }
    EXPECT_THROW(ReadCodecFourCC(path), IoError);
    // At least three failed reads are expected, one for each of the three calls above.
    EXPECT_GE(fault.Failures(), 3);
  }
  EXPECT_EQ(ReadBytes(path), before);

  // Once the disk reads again, the same edits are done.
  QString error;
  // Once the fault is gone, the same edit succeeds and leaves the error text empty.
  EXPECT_TRUE(WriteCodecFourCC(path, FourCCFromText("CDVC"), &error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadCodecFourCC(path), FourCCFromText("CDVC"));
  WriteVideoFrameRate(path, 29.97);
  EXPECT_NE(ReadBytes(path), before);
}

TEST(VideoHeaderFields, MissingFilesAndFolders) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing.avi");
  EXPECT_FALSE(WriteCodecFourCC(missing, FourCCFromText("dvsd")));
  // A folder fails the same way as a missing file; given an error string, the message begins with
  // the path and ": ".
  EXPECT_FALSE(WriteCodecFourCC(dir.path(), FourCCFromText("dvsd")));
  QString error;
  EXPECT_FALSE(WriteCodecFourCC(dir.path(), FourCCFromText("dvsd"), &error));
  EXPECT_TRUE(error.startsWith(dir.path() + ": ")) << error.toStdString();
  EXPECT_THROW(ReadCodecFourCC(missing), IoError);
  EXPECT_THROW(WriteVideoFrameRate(missing, 25), IoError);
  // None of the failed edits creates the missing file.
  EXPECT_FALSE(QFile::exists(missing));  // never created by a write
}

}  // namespace
}  // namespace tavrin
