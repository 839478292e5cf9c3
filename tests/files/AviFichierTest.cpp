#include "base/ByteSource.h"
#include "base/FormatSettings.h"
#include "base/IoError.h"
#include "dv/DvPacks.h"
#include "files/AviFichier.h"
#include "avi/AviReader.h"
#include "files/MediaProbe.h"
#include "files/VideoSceneContext.h"
#include "avi/DisplayFormats.h"
#include "scenes/SceneTimeTexts.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tavrin {
namespace {

using namespace test;

class AviFichierTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentFormatSettings(FormatSettings::Classic()); }
};

struct RecordCase {
  const char* clip;
  int dvType;
  bool iavsType2;
  const char* image;
  const char* aspect;
  int height;
  double frameRate;
  int frameCount;
  int standard;
  const char* datecodeText;
  const char* datecodeKey;
  const char* timecodeText;
  const char* audioText;
};

// What each clip was made with (tests/support/make_clips.sh): the datecodes
// and timecodes given to ffmpeg's DV muxer, 48 kHz stereo sound.
TEST_F(AviFichierTest, DvClipsOfBothLayoutsAndSystems) {
  const RecordCase cases[] = {
      {"type1_pal.avi", 1, false, "720 x 576 (Pal", " 4x3)", 540, 25.0, 25, 0, " 14/06/2025 10:20:30",
       "20250614102030", "01.02.03.04", "48000Hz 16 bits  stereo"},
      {"type2_pal.avi", 2, false, "720 x 576 (Pal", " 4x3)", 540, 25.0, 25, 0, " 14/06/2025 10:20:30",
       "20250614102030", "01.02.03.04", "48000Hz 16 bits  stereo"},
      {"type1_ntsc.avi", 1, false, "720 x 480 (NTSC", " 4x3)", 540, 30000.0 / 1001, 29, 1, " 31/12/1999 23:59:50",
       "19991231235950", "00.10.20.05", "48000Hz 16 bits  stereo"},
      {"type2_ntsc.avi", 2, false, "720 x 480 (NTSC", " 4x3)", 540, 29.97, 29, 1, " 31/12/1999 23:59:50",
       "19991231235950", "00.10.20.05", "48000Hz 16 bits  stereo"},
      // No date packs; 32 kHz 16-bit is shown as 12-bit sound stored in 16.
      {"nodate_pal.avi", 2, false, "720 x 576 (Pal", " 4x3)", 540, 25.0, 10, 0, "N/A", "N/A", "N/A",
       "32000Hz 12(16) bits  stereo"},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.clip);
    const QString path = ClipPath(c.clip);
    const QByteArray before = ReadBytes(path);
    const TaviFichier r(path);
    EXPECT_EQ(ReadBytes(path), before);  // building a record never writes
    EXPECT_TRUE(r.IsDv);
    EXPECT_EQ(r.DvType, c.dvType);
    EXPECT_EQ(r.IavsType2, c.iavsType2);
    EXPECT_EQ(r.Codec, "dvsd");
    EXPECT_EQ(r.ImageText, c.image);
    EXPECT_EQ(r.AspectText, c.aspect);
    EXPECT_EQ(r.Width, 720);
    EXPECT_EQ(r.Height, c.height);
    EXPECT_DOUBLE_EQ(r.FrameRate, c.frameRate);
    EXPECT_EQ(r.FrameCount, c.frameCount);
    EXPECT_EQ(r.Standard, c.standard);
    EXPECT_EQ(r.DatecodeText, c.datecodeText);
    EXPECT_EQ(r.DatecodeKey, c.datecodeKey);
    EXPECT_EQ(r.TimecodeText, c.timecodeText);
    EXPECT_EQ(r.AudioText, c.audioText);
    EXPECT_EQ(r.AudioFormatText.left(4), "PCM ");
    EXPECT_EQ(r.DatecodeSortKey, QString(r.Datecode > 0 ? "0" : "1") + c.datecodeKey + (r.Name + r.FullName).toLower());
    EXPECT_FALSE(r.HasScn);
  }
}

TEST_F(AviFichierTest, NotDvAndUnreadableFiles) {
  const TaviFichier mjpeg(ClipPath("mjpeg.avi"));
  EXPECT_FALSE(mjpeg.IsDv);
  EXPECT_EQ(mjpeg.DvType, 0);
  EXPECT_EQ(mjpeg.Codec, "MJPG");
  EXPECT_EQ(mjpeg.ImageText, "320 x 240");
  EXPECT_EQ(mjpeg.AspectText, "");
  EXPECT_EQ(mjpeg.DatecodeText, "-");
  EXPECT_EQ(mjpeg.TimecodeText, "-");
  EXPECT_EQ(mjpeg.DatecodeKey, QString(QChar(kKeyNotDv)));
  EXPECT_EQ(mjpeg.AudioText, "22050Hz 8 bits  mono");
  EXPECT_EQ(mjpeg.FrameCount, 10);

  QTemporaryDir dir;
  const QString junk = dir.filePath("junk.avi");
  WriteBytes(junk, QByteArray(5000, 'j'));
  const TaviFichier bad(junk);
  EXPECT_FALSE(bad.IsDv);
  EXPECT_EQ(bad.DatecodeText, "");
  EXPECT_EQ(bad.TimecodeText, "");
  EXPECT_EQ(bad.ImageText, "N/A");
  EXPECT_EQ(bad.AudioText, "N/A");
  EXPECT_EQ(bad.DatecodeKey, QString(QChar(kKeyUnreadable)));

  const TaviFichier missing(dir.filePath("missing.avi"));
  EXPECT_FALSE(missing.Found);
  EXPECT_EQ(missing.DatecodeText, "");
}

TEST_F(AviFichierTest, CompanionFilesAndSortKeys) {
  QTemporaryDir dir;
  const QString path = CopyClip("type2_ntsc.avi", dir.path());
  WriteBytes(dir.filePath("type2_ntsc.scn"), "x");
  WriteBytes(dir.filePath("type2_ntsc.srt"), "x");
  const TaviFichier r(path);
  EXPECT_TRUE(r.HasScn);
  EXPECT_TRUE(r.HasSrt);
  const QString nameKey = (r.Name + r.FullName).toLower();
  EXPECT_EQ(r.GetSortKey(SortOrder::Timecode), "00.10.20.05" + nameKey);
  // 29 frames of 1001/30000 s: 9676333 units, as the stream's scale and rate give it.
  EXPECT_EQ(r.GetSortKey(SortOrder::Duration), "000009676333" + nameKey);
  // 9676333 mod 10^7 over a frame length of 333667 is 28.99: the part of a
  // frame is not counted.
  EXPECT_EQ(r.DurationText, "28fr");
  EXPECT_EQ(r.GetSortKey(SortOrder::Alpha), r.AlphaKey);
}

// Other muxers name DV "DVSD" or "CDVC": the frames decide, not the FourCC.
// An uncompressed picture whose frames have a DV frame's size is no DV.
TEST_F(AviFichierTest, DvUnderOtherFourCCsAndPicturesOfADvFrameSize) {
  QTemporaryDir dir;
  const TaviFichier plain(ClipPath("type2_pal.avi"));
  for (const char* fourcc : {"DVSD", "CDVC"}) {
    SCOPED_TRACE(fourcc);
    const TaviFichier r(CopyClipAsFourCC("type2_pal.avi", dir.path(), fourcc));
    EXPECT_TRUE(r.IsDv);
    EXPECT_EQ(r.Codec, fourcc);
    EXPECT_EQ(r.DvType, 2);
    EXPECT_EQ(r.ImageText, plain.ImageText);
    EXPECT_EQ(r.AspectText, plain.AspectText);
    EXPECT_EQ(r.DatecodeText, " 14/06/2025 10:20:30");
    EXPECT_EQ(r.DatecodeKey, plain.DatecodeKey);
    EXPECT_EQ(r.TimecodeText, "01.02.03.04");
    EXPECT_EQ(r.FrameCount, 25);
  }

  const QString rgbPath = MakeRgbAvi(dir.path());
  const TaviFichier rgb(rgbPath);
  EXPECT_FALSE(rgb.IsDv);
  EXPECT_EQ(rgb.DvType, 0);
  EXPECT_EQ(rgb.Standard, 2);
  EXPECT_EQ(rgb.ImageText, "200 x 200");  // top-down: its header says -200
  EXPECT_EQ(rgb.Height, 200);
  EXPECT_EQ(rgb.AspectText, "");
  EXPECT_EQ(rgb.DatecodeText, "-");
  EXPECT_EQ(rgb.TimecodeText, "-");
  EXPECT_EQ(rgb.DatecodeKey, QString(QChar(kKeyNotDv)));
  EXPECT_EQ(rgb.FrameCount, 5);
  EXPECT_FALSE(MediaProbe(rgbPath).IsDv);
}

// A file is readable for the record exactly when the AVI reader, the one the
// splitter plays it with, opens it: a chunk that claims more than its list
// holds is cut to it, a file cut short keeps what it holds.
TEST_F(AviFichierTest, JudgesAFileAsTheReaderDoes) {
  QTemporaryDir dir;
  const auto overrun = [](QByteArray bytes) {
    bytes.replace(bytes.indexOf("strf") + 4, 4, QByteArray("\xA0\x86\x01\x00", 4));  // 100000 bytes
    return bytes;
  };
  const QByteArray dv = ReadBytes(ClipPath("type2_pal.avi"));
  const QByteArray mjpeg = ReadBytes(ClipPath("mjpeg.avi"));
  QByteArray noHeaderList = dv;
  noHeaderList.replace(noHeaderList.indexOf("hdrl"), 4, "hdrX");
  const struct {
    const char* what;
    QByteArray bytes;
    bool readable;
    const char* codec;
    const char* datecode;
  } cases[] = {
      {"DV, format past its list", overrun(dv), true, "dvsd", " 14/06/2025 10:20:30"},
      {"MJPEG, format past its list", overrun(mjpeg), true, "MJPG", "-"},
      {"MJPEG cut short", mjpeg.left(mjpeg.size() - 1000), true, "MJPG", "-"},
      {"garbage before the form", "garbage!" + dv, false, "", ""},
      {"no header list", noHeaderList, false, "", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = dir.filePath(QStringLiteral("case%1.avi").arg(++n));
    WriteBytes(path, c.bytes);
    AviReader reader;
    EXPECT_EQ(!reader.Open(path), c.readable);
    const TaviFichier r(path);
    EXPECT_EQ(r.DatecodeKey != QString(QChar(kKeyUnreadable)), c.readable);
    EXPECT_EQ(r.Codec, c.codec);
    EXPECT_EQ(r.DatecodeText, c.datecode);
  }
}

// A header frame rate of 0: a DV file still plays at its system's rate, and
// everything counted in frames or times comes out as for the unedited file.
TEST_F(AviFichierTest, DvWithoutAFrameRateInItsHeaderTakesItsSystemsRate) {
  QTemporaryDir dir;
  for (const char* clip : {"type2_pal.avi", "type2_ntsc.avi", "type1_pal.avi", "type1_ntsc.avi"}) {
    SCOPED_TRACE(clip);
    const TaviFichier plain(ClipPath(clip));
    const QString path = CopyClip(clip, dir.path());
    QByteArray bytes = ReadBytes(path);
    const qsizetype strh = bytes.indexOf("strh");  // the video stream's comes first
    bytes.replace(strh + 8 + 24, 4, QByteArray(4, '\0'));  // dwRate
    WriteBytes(path, bytes);

    const TaviFichier r(path);
    EXPECT_TRUE(r.IsDv);
    EXPECT_DOUBLE_EQ(r.FrameRate, plain.FrameRate);
    EXPECT_EQ(r.FrameCount, plain.FrameCount);
    EXPECT_EQ(r.DurationText, plain.DurationText);
    EXPECT_EQ(r.AudioDurationText, plain.AudioDurationText);
    EXPECT_EQ(r.ImageText, plain.ImageText);

    const CurrentVideo video = CurrentVideoOf(r);
    EXPECT_GT(video.FrameRate, 0);
    const int second = int(std::ceil(plain.FrameRate));
    EXPECT_EQ(FormatSrtTime(second, video.FrameRate), FormatSrtTime(second, plain.FrameRate));
    EXPECT_EQ(ScenePositionText(std::uint32_t(second), video.FrameRate),
              ScenePositionText(std::uint32_t(second), plain.FrameRate));
    EXPECT_EQ(SceneDurationText(std::uint32_t(r.FrameCount), SceneContextOf(r)),
              SceneDurationText(std::uint32_t(plain.FrameCount), SceneContextOf(plain)));
  }
}

// The aspect of a file whose frames we turn to 16:9 in place.
TEST_F(AviFichierTest, WideDvShowsItsDisplayHeight) {
  QTemporaryDir dir;
  const QString path = CopyClip("type2_pal.avi", dir.path());
  {
    AviReader reader;
    ASSERT_FALSE(reader.Open(path));
    const int video = reader.VideoStream();
    std::vector<std::uint8_t> frame(reader.MaxSampleSize(video));
    FilePatcher file(path);
    for (std::int64_t i = 0; i < reader.SampleCount(video); ++i) {
      const auto read = reader.ReadSample(video, i, frame);
      ASSERT_FALSE(read.error);
      SetWideScreen(std::span(frame).first(std::size_t(read.size)), true);
      file.WriteAt(reader.Samples(video)[std::size_t(i)].offset, frame.data(), read.size);
    }
  }
  const TaviFichier r(path);
  EXPECT_TRUE(r.Wide);
  EXPECT_EQ(r.AspectText, " 16x9)");
  EXPECT_EQ(r.Height, 405);
}

}  // namespace
}  // namespace tavrin
