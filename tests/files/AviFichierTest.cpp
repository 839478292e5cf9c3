#include "base/ByteSource.h"
#include "base/FormatSettings.h"
#include "base/IoError.h"
#include "dv/DvPacks.h"
#include "files/AviFichier.h"
#include "avi/AviReader.h"
#include "files/MediaProbe.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
