// The header rewriter between the AVI splitter and the AVI mux, in the
// header graph the time-shift and aspect commands run, on clips made by ffmpeg and
// dvgrab and on generated ones; our readers, ffprobe and mediainfo judge the
// written file.
#include "commands/RemuxGraphs.h"
#include "dv/DvFrame.h"
#include "dv/DvPacks.h"
#include "filters/Tdv_DVheader.h"
#include "filters/Tdv_sceneDetect.h"
#include "avi/AviReader.h"
#include "media/PipelineTestSupport.h"

#include <QDateTime>

#include <vector>

namespace tavrin::filters {
namespace {

using namespace media;

// The first 480 bytes of each DIF sequence are six 80-byte blocks (header, subcode, VAUX) that the
// rewriter may change; every byte after them must match the source.
constexpr std::size_t kMetadataBytes = 480;

// The header graph: source, AVI splitter, rewriter on the DV stream, the
// sound through the converters, AVI mux, file.
bool BuildRewriteGraph(Graph& g, const std::shared_ptr<Tdv_DVheader>& rewriter, const QString& from,
                       const QString& to) {
  // A failed build fails the test with the graph's own failure text, and the caller gets false so
  // its ASSERT stops before anything runs.
  const commands::WriterGraph built = commands::BuildHeaderGraph(g, from, to, rewriter);
  EXPECT_FALSE(built.failure) << built.failure.text.toStdString();
  return bool(built);
}

// Reads every sample of one stream, in order, into its own byte vector; a stream index past the
// file's streams gives an empty list rather than a read error.
std::vector<std::vector<std::uint8_t>> Samples(const QString& path, int stream) {
  AviReader reader;
  EXPECT_FALSE(reader.Open(path));
  std::vector<std::vector<std::uint8_t>> out;
  if (stream >= int(reader.Streams().size())) return out;
  for (std::int64_t n = 0; n < reader.SampleCount(stream); ++n) {
    // Each buffer starts at the stream's largest sample size and is cut to the bytes the read
    // returned, so whole vectors can be compared by content.
    std::vector<std::uint8_t> bytes(reader.MaxSampleSize(stream));
    const AviSampleRead read = reader.ReadSample(stream, n, bytes);
    EXPECT_FALSE(read.error);
    bytes.resize(std::size_t(read.size));
    out.push_back(std::move(bytes));
  }
  return out;
}

int StreamCount(const QString& path) {
  AviReader reader;
  EXPECT_FALSE(reader.Open(path));
  return int(reader.Streams().size());
}

// Asks mediainfo for the general Recorded_Date and parses its first 19 characters as date and
// time; anything after them is dropped, and an answer that does not parse gives an invalid
// QDateTime, which the caller asserts against.
QDateTime RecordedDate(const QString& path) {
  const auto info = tavrin::test::RunProgram(QStringLiteral("mediainfo"), {"--Inform=General;%Recorded_Date%", path});
  EXPECT_EQ(info.exitCode, 0) << info.err.constData();
  return QDateTime::fromString(QString::fromLatin1(info.out.trimmed().left(19)), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// One source clip: a shared clip when generate is empty, otherwise the generator runs with these
// options and writes clip into the test's scratch directory.
struct ClipCase {
  const char* name;
  const char* clip;  // a shared clip, or the generator's output name with `generate`
  QStringList generate;
};

// Lets gtest print a parameter as its name instead of raw bytes.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class DvHeaderShiftTest : public ::testing::TestWithParam<ClipCase> {
 protected:
  QString Source() {
    const ClipCase& c = GetParam();
    if (c.generate.isEmpty()) return tavrin::test::ClipPath(QString::fromLatin1(c.clip));
    return media::test::GenerateClip(dir_.path(), QString::fromLatin1(c.clip), c.generate);
  }
  // Scratch directory for generated sources and written results; it lives as long as the fixture.
  QTemporaryDir dir_{media::test::PipelineScratch()};
};

TEST_P(DvHeaderShiftTest, MovesEveryDatecodeAndKeepsPictureAndSound) {
  // In days, as SetDateShift takes it: 1.5 / 24 days is 1.5 hours, the 5400 s checked against
  // mediainfo at the end.
  constexpr double kShift = 1.5 / 24;
  const QString source = Source();
  const QString result = dir_.filePath(QStringLiteral("shifted.avi"));
  Tdv_sceneDetect detector;
  auto rewriter = std::make_shared<Tdv_DVheader>(detector);
  // A new rewriter copies saved head blocks by default; that is turned off so the date shift is
  // the only change.
  rewriter->CopyHeads = false;
  rewriter->SetDateShift(kShift);
  {
    // The graph lives in its own scope, so it is destroyed before the written file is opened and
    // read back.
    Graph g;
    ASSERT_TRUE(BuildRewriteGraph(g, rewriter, source, result));
    EXPECT_EQ(media::test::RunToEnd(g), EC_COMPLETE);
  }

  const auto before = Samples(source, 0);
  const auto after = Samples(result, 0);
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t n = 0; n < before.size(); ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    ASSERT_EQ(after[n].size(), before[n].size());
    const auto date = ReadDatecode(before[n]);
    ASSERT_TRUE(date);
    // The expected date is the source datecode turned into a day count, moved by kShift and turned
    // back, so every carry into day, month or year comes out of that conversion.
    const auto moment = EncodeDateTime(date->Year, date->Month, date->Day, date->Hour, date->Minute, date->Second);
    ASSERT_TRUE(moment);
    const auto shifted = DecodeDateTime(*moment + kShift);
    EXPECT_EQ(ReadDatecode(after[n]),
              (TDatecodeFields{shifted->Date.Year, std::uint8_t(shifted->Date.Month), std::uint8_t(shifted->Date.Day),
                               std::uint8_t(shifted->Time.Hour), std::uint8_t(shifted->Time.Minute),
                               std::uint8_t(shifted->Time.Second)}));
    // Only the datecode moves; the timecode packs must read the same.
    EXPECT_EQ(ReadTimecode(after[n]), ReadTimecode(before[n]));
    // Walks the frame one DIF sequence at a time and compares everything past the first 480 bytes,
    // which holds picture and audio.
    for (std::size_t at = 0; at < before[n].size(); at += kDifSequenceSize)
      ASSERT_TRUE(std::equal(before[n].begin() + qsizetype(at + kMetadataBytes),
                             before[n].begin() + qsizetype(at + kDifSequenceSize),
                             after[n].begin() + qsizetype(at + kMetadataBytes)))
          << "picture or audio of the sequence at " << at;
  }
  // The separate sound streams of a type 2 file are the source's bytes.
  ASSERT_EQ(StreamCount(result), StreamCount(source));
  // Stream 0 is the DV stream checked above; every later stream, if any, must equal the source's
  // sample for sample.
  for (int stream = 1; stream < StreamCount(source); ++stream) EXPECT_EQ(Samples(result, stream), Samples(source, stream));

  // mediainfo reads the first frame's recorded date (a two-digit year it
  // puts in the 1900s: both sides alike).
  const QDateTime was = RecordedDate(source), is = RecordedDate(result);
  ASSERT_TRUE(was.isValid());
  ASSERT_TRUE(is.isValid());
  // 5400 s is kShift in seconds; using secsTo keeps mediainfo's 1900s year out of the comparison.
  EXPECT_EQ(was.secsTo(is), 5400);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, DvHeaderShiftTest,
    ::testing::Values(ClipCase{"ffmpeg_pal", "type2_pal.avi", {}}, ClipCase{"ffmpeg_ntsc", "type2_ntsc.avi", {}},
                      ClipCase{"dvgrab_type1", "type1_pal.avi", {}},
                      ClipCase{"generated_over_midnight", "midnight.avi",
                               {"--frames", "30", "--start", "2004-12-31 22:59:59", "--jump", "10=2004-12-31 23:00:30"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DvHeaderAspectTest, WrittenAspectIsWhatFfprobeReports) {
  QTemporaryDir dir(media::test::PipelineScratch());
  // Each pass starts from the opposite aspect: the 16:9 pass reads a clip made without --wide and
  // the 4:3 pass one made with it, so only a real rewrite passes the checks.
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "16:9" : "4:3");
    const QString source = media::test::GenerateClip(dir.path(), wide ? "narrow.avi" : "wide.avi",
                                                     wide ? QStringList{"--frames", "10"}
                                                          : QStringList{"--frames", "10", "--wide"});
    const QString result = dir.filePath(wide ? "to_wide.avi" : "to_narrow.avi");
    Tdv_sceneDetect detector;
    auto rewriter = std::make_shared<Tdv_DVheader>(detector);
    rewriter->CopyHeads = false;
    // SetAspect turns the aspect step on; AspectWide picks 16:9 when true and 4:3 when false.
    rewriter->SetAspect = true;
    rewriter->AspectWide = wide;
    Graph g;
    ASSERT_TRUE(BuildRewriteGraph(g, rewriter, source, result));
    EXPECT_EQ(media::test::RunToEnd(g), EC_COMPLETE);
    // ffprobe prints only the first video stream's display aspect ratio, with no key or section
    // name, so the trimmed output is just the ratio.
    const auto probe = tavrin::test::RunProgram(
        QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                    "stream=display_aspect_ratio", "-of", "default=nw=1:nk=1", result});
    ASSERT_EQ(probe.exitCode, 0) << probe.err.constData();
    EXPECT_EQ(probe.out.trimmed().toStdString(), wide ? "16:9" : "4:3");
    // Every written frame must carry the chosen aspect, not only the one ffprobe read.
    for (const auto& frame : Samples(result, 0)) EXPECT_EQ(ReadWideScreen(frame), wide);
  }
}

}  // namespace
}  // namespace tavrin::filters
