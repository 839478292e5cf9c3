// "Convert in NTSC", "Convert in Pal" and "Inlay in the video", run by the
// engine on clips ffmpeg and dvgrab wrote: every frame of the result is
// read back and set beside the source frame it shows; ffprobe and ffmpeg
// judge the pictures and the sound.
#include "CommandTestSupport.h"
#include "avi/AviReader.h"
#include "commands/CommandCatalogue.h"
#include "commands/StandardGraphs.h"
#include "dv/DvFrame.h"
#include "dv/DvPacks.h"
#include "dv/DvSegments.h"
#include "filters/Tdv_DVheader.h"
#include "filters/Tdv_Superposer.h"
#include "media/Graph.h"
#include "stages/FrameRateConverter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <iostream>
#include <set>

namespace tavrin::commands {
namespace {

using test::CommandFixture;
using tavrin::test::ClipPath;
using tavrin::test::ProcessResult;
using tavrin::test::RunProgram;
using Frame = std::vector<std::uint8_t>;

// The frames of the first stream (type 1's interleaved, type 2's video).
std::vector<Frame> DvFrames(const QString& path) {
  AviReader reader;
  EXPECT_FALSE(reader.Open(path)) << path.toStdString();
  std::vector<Frame> frames;
  for (std::int64_t n = 0; n < reader.SampleCount(0); ++n) {
    Frame bytes(reader.MaxSampleSize(0));
    const AviSampleRead read = reader.ReadSample(0, n, bytes);
    EXPECT_FALSE(read.error);
    bytes.resize(std::size_t(read.size));
    frames.push_back(std::move(bytes));
  }
  return frames;
}

QString Probe(const QString& path, const QString& entries) {
  const ProcessResult r = RunProgram("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                                 "-show_entries", entries, "-of", "csv=p=0", path});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QString::fromUtf8(r.out.trimmed());
}

QByteArray Decoded(const QString& path, const QStringList& how) {
  const ProcessResult r = RunProgram("ffmpeg", QStringList{"-nostdin", "-v", "error", "-i", path} + how + QStringList{"-"});
  EXPECT_EQ(r.exitCode, 0) << path.toStdString() << ": " << r.err.toStdString();
  return r.out;
}
QByteArray Sound(const QString& path) { return Decoded(path, {"-map", "0:a:0", "-f", "s16le"}); }
QByteArray GreyPictures(const QString& path) { return Decoded(path, {"-map", "0:v:0", "-f", "rawvideo", "-pix_fmt", "gray"}); }

// The 50/60 bit of every VAUX SOURCE pack of the frame: true for 50.
std::vector<bool> VauxSourceFifty(const Frame& frame) {
  std::vector<bool> bits;
  for (std::size_t s = 0; s < DifSequenceCount(frame); ++s)
    for (std::size_t i = kSubcodePacksPerSequence; i < kDvPackOffsets.size(); ++i) {
      const std::uint8_t* pack = frame.data() + s * kDifSequenceSize + kDvPackOffsets[i];
      if (pack[0] == 0x60) bits.push_back((pack[3] & 0x20) != 0);
    }
  return bits;
}

// The overlay draws its text with Qt's fonts, which need the GUI
// application, made before the fixture would make a plain one.
struct GuiApplication {
  GuiApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_commands";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }
};

class StandardGraphsTest : public ::testing::Test, public GuiApplication, public CommandFixture {
 protected:
  // Runs `command` on a copy of `clip`; the written file's path.
  QString Run(const char* clip, const char* command) {
    const QString copy = Path(QLatin1String(clip));
    if (!QFile::exists(copy)) {
      EXPECT_TRUE(QFile::copy(ClipPath(QLatin1String(clip)), copy));
    }
    TaviFichier* file = AddExisting(copy);
    list.SelectAll(false);
    for (int i = 0; i < list.Count(); ++i) list.SetSelected(i, list.Record(i) == file);
    EXPECT_TRUE(RunCommand(*catalogue.Find(QLatin1String(command))));
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
    return catalogue.Get<TGraphCmd>(QLatin1String(command)).Destination;
  }
  // The burn-in of `clip` written twice: as the command writes it, and
  // with every segment of the new pictures kept (the source's put back
  // nowhere), each read back as DV frames and as ffmpeg's pictures in the
  // system's own sampling.
  struct BurnIn {
    std::vector<Frame> source, spliced, full;
    QByteArray sourcePictures, splicedPictures, fullPictures;
  };
  BurnIn BurnBothWays(const char* clip, const char* pixelFormat) {
    BurnIn b;
    const QString spliced = Path(QStringLiteral("spliced_%1").arg(QLatin1String(clip)));
    EXPECT_TRUE(QFile::rename(Run(clip, "Incruster"), spliced));
    TGraphCmd& command = catalogue.Get<TGraphCmd>(QStringLiteral("Incruster"));
    const TGraphCmd::TBuildGraphEvent splicing = command.OnBuildGraph;
    command.OnBuildGraph = [&](TaviFichier* f, const QString& dest, const Params& params, int pass) {
      std::optional<PipelineJob> job = splicing(f, dest, params, pass);
      catalogue.Cdm.DVHeader->KeepSourceVideo = nullptr;
      catalogue.Cdm.Superposer->SetBlankUntouched(false);
      return job;
    };
    const QString full = Run(clip, "Incruster");
    command.OnBuildGraph = splicing;
    const QString source = Path(QLatin1String(clip));
    const QStringList native = {"-map", "0:v:0", "-f", "rawvideo", "-pix_fmt", QLatin1String(pixelFormat)};
    b.source = DvFrames(source);
    b.spliced = DvFrames(spliced);
    b.full = DvFrames(full);
    b.sourcePictures = Decoded(source, native);
    b.splicedPictures = Decoded(spliced, native);
    b.fullPictures = Decoded(full, native);
    return b;
  }
  CommandCatalogue catalogue;
};

// Both directions, both layouts, files of ffmpeg and of dvgrab: the result
// has the target's frames, as many as the source's duration holds at the
// target's rate, and each carries the datecode and timecode of the source
// frame whose time it shows, marked as a frame of its own system; the sound
// is whole.
TEST_F(StandardGraphsTest, ConversionKeepsTheDurationThePacksOfEachFrameAndTheSound) {
  const struct {
    const char* clip;
    const char* command;
    int height;
    const char* rate;
  } cases[] = {
      {"type1_pal.avi", "ConvertirNTSC", 480, "30000/1001"}, {"type2_pal.avi", "ConvertirNTSC", 480, "30000/1001"},
      {"type2_pal_odml.avi", "ConvertirNTSC", 480, "30000/1001"}, {"type1_ntsc.avi", "ConvertirPal", 576, "25/1"},
      {"type2_ntsc.avi", "ConvertirPal", 576, "25/1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clip);
    const QString source = Path(QLatin1String(c.clip));
    const QString out = Run(c.clip, c.command);
    ASSERT_TRUE(QFileInfo::exists(out));
    const bool toNtsc = c.height == 480;
    EXPECT_EQ(Probe(out, "stream=codec_name,width,height,r_frame_rate"),
              QStringLiteral("dvvideo,720,%1,%2").arg(c.height).arg(QLatin1String(c.rate)));

    const std::vector<Frame> from = DvFrames(source), to = DvFrames(out);
    ASSERT_FALSE(from.empty());
    // Frame durations in 1/30000 s.
    const std::int64_t in = toNtsc ? 1200 : 1001, step = toNtsc ? 1001 : 1200;
    const std::int64_t frames = (std::int64_t(from.size()) * in + step - 1) / step;
    EXPECT_EQ(std::int64_t(to.size()), frames);
    EXPECT_EQ(Probe(out, "stream=nb_read_frames").toLongLong(), frames);
    for (std::size_t n = 0; n < to.size(); ++n) {
      const Frame& shown = from[std::size_t(std::int64_t(n) * step / in)];
      ASSERT_EQ(DvFrameSystem(to[n]), toNtsc ? DvSystem::System525_60 : DvSystem::System625_50) << n;
      ASSERT_TRUE(ReadDatecode(shown)) << "the source has a datecode";
      EXPECT_EQ(ReadDatecode(to[n]), ReadDatecode(shown)) << "frame " << n;
      // The timecode of the frame shown, its frames counted in the new
      // system's second.
      std::optional<TTimecodeFields> timecode = ReadTimecode(shown);
      ASSERT_TRUE(timecode);
      timecode->Frames = std::uint8_t(toNtsc ? timecode->Frames * 30 / 25 : timecode->Frames * 25 / 30);
      EXPECT_EQ(ReadTimecode(to[n]), timecode) << "frame " << n;
      const std::vector<bool> fifty = VauxSourceFifty(to[n]);
      EXPECT_FALSE(fifty.empty());
      EXPECT_EQ(std::count(fifty.begin(), fifty.end(), !toNtsc), std::ptrdiff_t(fifty.size())) << "frame " << n;
    }

    // The sound of the source, then silence up to the last frame's end.
    const QByteArray before = Sound(source), after = Sound(out);
    ASSERT_GE(after.size(), before.size());
    EXPECT_TRUE(after.startsWith(before));
    EXPECT_EQ(after.mid(before.size()).count('\0'), after.size() - before.size());
  }
}

// The conversion to NTSC writes the time difference last confirmed into the
// datecodes it copies.
TEST_F(StandardGraphsTest, ConversionToNtscShiftsTheDatecodesByTheConfirmedDifference) {
  catalogue.Settings.ConfirmedTimeShift = 1.5 / 24;
  const QString out = Run("type2_pal.avi", "ConvertirNTSC");
  const std::optional<TDatecodeFields> date = ReadDatecode(DvFrames(out).front());
  ASSERT_TRUE(date);
  EXPECT_EQ(*date, (TDatecodeFields{2025, 6, 14, 11, 50, 30}));
}

// The burn-in: the pictures change only where the inlay is drawn, every
// frame keeps its datecode and timecode, the sound stays; in the file's
// own system.
TEST_F(StandardGraphsTest, BurnInChangesThePicturesOnlyAroundTheInlay) {
  catalogue.Settings.Inlay.IncrustX = 500;
  catalogue.Settings.Inlay.IncrustY = 900;
  catalogue.Settings.Inlay.Alignment = 1;
  catalogue.Settings.Inlay.Font.Size = 16;
  for (const char* clip : {"type1_pal.avi", "type2_ntsc.avi"}) {
    SCOPED_TRACE(clip);
    const QString source = Path(QLatin1String(clip));
    const QString out = Run(clip, "Incruster");
    ASSERT_TRUE(out.endsWith(u"_in.avi"));
    const int width = 720, height = QLatin1String(clip).contains(u"pal") ? 576 : 480;
    EXPECT_EQ(Probe(out, "stream=codec_name,width,height").toStdString(),
              QStringLiteral("dvvideo,720,%1").arg(height).toStdString());

    const std::vector<Frame> from = DvFrames(source), to = DvFrames(out);
    ASSERT_EQ(to.size(), from.size());
    for (std::size_t n = 0; n < to.size(); ++n) {
      EXPECT_EQ(ReadDatecode(to[n]), ReadDatecode(from[n])) << n;
      EXPECT_EQ(ReadTimecode(to[n]), ReadTimecode(from[n])) << n;
    }
    EXPECT_EQ(Sound(out), Sound(source));

    // The two lines sit above the anchor (360, 0.9 x height), centred on it.
    // Decoding and encoding again moves sharp colour edges by up to about
    // 30 grey levels; the letters differ by far more.
    const QByteArray a = GreyPictures(source), b = GreyPictures(out);
    ASSERT_EQ(a.size(), b.size());
    const int anchorY = height * 900 / 1000;
    qsizetype inside = 0, outside = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
      if (std::abs(int(quint8(a[i])) - int(quint8(b[i]))) <= 40) continue;
      const int x = int(i % width), y = int(i / width % height);
      (std::abs(x - 360) < 200 && y > anchorY - 90 && y < anchorY + 16 ? inside : outside)++;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, qsizetype(to.size()) * 100) << "the inlay is drawn on every frame";
  }
}

struct SpliceFigures {
  std::size_t fewestKeptBlocks = SIZE_MAX, mostKeptBlocks = 0;
  std::set<std::vector<int>> touchedSets;
  int framesWithoutCaption = 0;
};

// Checks each frame of a burn-in against its source and the burn-in that
// keeps every new segment. The touched segments are those whose bytes are
// not the source's: there the frame holds the full burn-in's bytes, and
// everywhere else (packs and sound included) the two burn-ins agree;
// ffmpeg decodes the frame exactly as the source outside the touched
// segments' macroblocks, and every letter the full burn-in drew lies
// inside them.
SpliceFigures CheckSplice(const std::vector<Frame>& source, const std::vector<Frame>& spliced,
                          const std::vector<Frame>& full, const QByteArray& sourcePictures,
                          const QByteArray& splicedPictures, const QByteArray& fullPictures, DvSystem system) {
  SpliceFigures figures;
  const DvSegmentMap& map = DvSegments(system);
  const int w = map.width, h = map.height;
  const int shiftX = system == DvSystem::System625_50 ? 1 : 2, shiftY = system == DvSystem::System625_50 ? 1 : 0;
  const int cw = w >> shiftX, ch = h >> shiftY;
  const qsizetype pictureBytes = qsizetype(w) * h + 2 * qsizetype(cw) * ch;
  EXPECT_EQ(spliced.size(), source.size());
  EXPECT_EQ(full.size(), source.size());
  EXPECT_EQ(sourcePictures.size(), pictureBytes * qsizetype(source.size()));
  EXPECT_EQ(splicedPictures.size(), sourcePictures.size());
  EXPECT_EQ(fullPictures.size(), sourcePictures.size());
  if (spliced.size() != source.size() || full.size() != source.size() || splicedPictures.size() != sourcePictures.size() ||
      fullPictures.size() != sourcePictures.size() || sourcePictures.size() != pictureBytes * qsizetype(source.size()))
    return figures;
  std::vector<bool> touchedPixel(std::size_t(w) * h);
  for (std::size_t n = 0; n < source.size(); ++n) {
    SCOPED_TRACE(n);
    const Frame &from = source[n], &to = spliced[n], &whole = full[n];
    const std::size_t frameSize = DvSystemFacts(system).frameSize;
    if (from.size() != frameSize || to.size() != frameSize || whole.size() != frameSize) {
      ADD_FAILURE() << "frame sizes " << from.size() << ", " << to.size() << ", " << whole.size();
      return figures;
    }
    Frame expected = whole;
    std::vector<int> touched;
    std::fill(touchedPixel.begin(), touchedPixel.end(), false);
    for (int s = 0; s < map.segments; ++s) {
      const std::size_t at = DvSegmentOffset(s);
      if (std::equal(from.begin() + std::ptrdiff_t(at), from.begin() + std::ptrdiff_t(at + kDvSegmentBytes),
                     to.begin() + std::ptrdiff_t(at))) {
        std::copy_n(from.begin() + std::ptrdiff_t(at), kDvSegmentBytes, expected.begin() + std::ptrdiff_t(at));
        continue;
      }
      touched.push_back(s);
      for (const DvMacroblock& mb : map.Segment(s))
        for (int y = mb.y; y < mb.y + mb.height; ++y)
          std::fill_n(touchedPixel.begin() + std::ptrdiff_t(y) * w + mb.x, mb.width, true);
    }
    EXPECT_TRUE(to == expected) << "the frame is the full burn-in's but for the untouched segments";
    EXPECT_LE(touched.size(), std::size_t(map.segments) / 6) << "the caption touches a corner";

    std::size_t keptBlocks = 0;
    for (int s = 0; s < map.segments; ++s)
      for (std::size_t b = 0; b < 5; ++b) {
        const std::size_t at = DvSegmentOffset(s) + b * kDifBlockSize;
        keptBlocks += std::equal(from.begin() + std::ptrdiff_t(at), from.begin() + std::ptrdiff_t(at + kDifBlockSize),
                                 to.begin() + std::ptrdiff_t(at));
      }
    figures.fewestKeptBlocks = std::min(figures.fewestKeptBlocks, keptBlocks);
    figures.mostKeptBlocks = std::max(figures.mostKeptBlocks, keptBlocks);
    figures.framesWithoutCaption += touched.empty();
    figures.touchedSets.insert(touched);

    const qsizetype base = qsizetype(n) * pictureBytes;
    const auto sample = [&](const QByteArray& pictures, qsizetype at) { return int(quint8(pictures[base + at])); };
    qsizetype changedOutside = 0, lettersOutside = 0, letters = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const qsizetype at = qsizetype(y) * w + x;
        const bool inside = touchedPixel[std::size_t(at)];
        if (!inside && sample(splicedPictures, at) != sample(sourcePictures, at)) ++changedOutside;
        if (std::abs(sample(fullPictures, at) - sample(sourcePictures, at)) > 40) {
          ++letters;
          lettersOutside += !inside;
        }
      }
    for (int plane = 0; plane < 2; ++plane)
      for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
          const qsizetype at = qsizetype(w) * h + qsizetype(plane) * cw * ch + qsizetype(y) * cw + x;
          if (!touchedPixel[std::size_t(y << shiftY) * std::size_t(w) + std::size_t(x << shiftX)] &&
              sample(splicedPictures, at) != sample(sourcePictures, at))
            ++changedOutside;
        }
    EXPECT_EQ(changedOutside, 0) << "samples changed outside the touched macroblocks";
    EXPECT_EQ(lettersOutside, 0) << "of " << letters << " letter pixels";
    EXPECT_EQ(letters > 0, !touched.empty());
  }
  return figures;
}

// The burn-in of the datecode in its usual corner keeps the source's video
// segments wherever the caption is not, in both systems and layouts, and
// from raw DV.
TEST_F(StandardGraphsTest, BurnInKeepsTheSourceSegmentsTheCaptionDoesNotTouch) {
  catalogue.Settings.Inlay = filters::TInlaySettings{};
  const struct {
    const char* clip;
    DvSystem system;
    const char* pixelFormat;
  } cases[] = {{"type2_pal.avi", DvSystem::System625_50, "yuv420p"},
               {"type1_ntsc.avi", DvSystem::System525_60, "yuv411p"},
               {"raw_ntsc.dv", DvSystem::System525_60, "yuv411p"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clip);
    const BurnIn b = BurnBothWays(c.clip, c.pixelFormat);
    const SpliceFigures f = CheckSplice(b.source, b.spliced, b.full, b.sourcePictures, b.splicedPictures,
                                        b.fullPictures, c.system);
    EXPECT_EQ(f.framesWithoutCaption, 0);
    // Header, subcode and VAUX blocks of every sequence are the source's.
    for (std::size_t n = 0; n < std::min(b.source.size(), b.spliced.size()); ++n)
      for (std::size_t at = 0; at < b.source[n].size(); at += kDifSequenceSize)
        EXPECT_TRUE(std::equal(b.source[n].begin() + std::ptrdiff_t(at), b.source[n].begin() + std::ptrdiff_t(at + 480),
                               b.spliced[n].begin() + std::ptrdiff_t(at)))
            << "frame " << n << " sequence " << at / kDifSequenceSize;
    const std::size_t videoBlocks = std::size_t(DvSegments(c.system).segments) * 5;
    EXPECT_GE(f.fewestKeptBlocks, videoBlocks * 85 / 100);
    std::cout << c.clip << ": video blocks kept per frame " << f.fewestKeptBlocks << " to " << f.mostKeptBlocks
              << " of " << videoBlocks << "\n";
  }
}

// A caption that changes every second, disappears (frames without a date:
// those are the source's frames, bit for bit) and comes back as other,
// longer dates: the touched segments follow it.
TEST_F(StandardGraphsTest, BurnInSegmentsFollowACaptionThatChanges) {
  catalogue.Settings.Inlay = filters::TInlaySettings{};
  catalogue.Settings.Inlay.FormatDatecode1 = QStringLiteral("dddd d mmmm yyyy");
  const struct {
    const char* clip;
    const char* system;
    const char* type;
    DvSystem dvSystem;
    const char* pixelFormat;
  } cases[] = {{"changing_pal.avi", "pal", "2", DvSystem::System625_50, "yuv420p"},
               {"changing_ntsc.avi", "ntsc", "1", DvSystem::System525_60, "yuv411p"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clip);
    media::test::GenerateClip(dir.path(), QLatin1String(c.clip),
                              {"--system", c.system, "--type", c.type, "--frames", "100", "--start",
                               "2005-06-14 10:20:57", "--nodate", "40-49", "--jump", "60=2031-12-31 23:59:59"});
    const BurnIn b = BurnBothWays(c.clip, c.pixelFormat);
    const SpliceFigures f = CheckSplice(b.source, b.spliced, b.full, b.sourcePictures, b.splicedPictures,
                                        b.fullPictures, c.dvSystem);
    EXPECT_EQ(f.framesWithoutCaption, 10);
    // Tuesday's date, none, Wednesday's, Thursday's.
    EXPECT_GE(f.touchedSets.size(), 4u) << "the caption's segments change with its text";
  }
}

// With the settings as they start, the caption near the lower right corner
// ends inside the picture: lines aligned on the right, so that a date longer
// than its time is not cut by the picture's edge.
TEST_F(StandardGraphsTest, TheDefaultInlayEndsInsideThePicture) {
  catalogue.Settings.Inlay = filters::TInlaySettings{};
  catalogue.Settings.Inlay.Font.Size = -30;  // large letters, long lines
  const QString source = Path("type2_pal.avi");
  const QString out = Run("type2_pal.avi", "Incruster");
  const QByteArray a = GreyPictures(source), b = GreyPictures(out);
  ASSERT_EQ(a.size(), b.size());
  constexpr int width = 720;
  int right = -1, left = width;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (std::abs(int(quint8(a[i])) - int(quint8(b[i]))) <= 40) continue;
    right = std::max(right, int(i % width));
    left = std::min(left, int(i % width));
  }
  ASSERT_GE(right, 0) << "nothing drawn";
  EXPECT_LT(right, width - 4);
  EXPECT_GT(left, width / 2);
}

// A source cut short is refused before anything is written; the reason
// reaches the user.
TEST_F(StandardGraphsTest, ASourceCutShortWritesNothing) {
  const QByteArray whole = tavrin::test::ReadBytes(ClipPath("type1_pal.avi"));
  tavrin::test::WriteBytes(Path("half.avi"), whole.left(whole.size() / 2));
  TaviFichier* file = AddExisting(Path("half.avi"));
  list.SelectAll(false);
  for (int i = 0; i < list.Count(); ++i) list.SetSelected(i, list.Record(i) == file);
  for (const char* command : {"ConvertirNTSC", "Incruster"}) {
    host.errors.clear();
    ASSERT_TRUE(RunCommand(*catalogue.Find(QLatin1String(command))));
    ASSERT_EQ(host.errors.size(), 1) << command;
    EXPECT_TRUE(host.errors.front().contains(QStringLiteral("the file ends at byte %1").arg(whole.size() / 2)))
        << host.errors.front().toStdString();
    EXPECT_FALSE(QFileInfo::exists(catalogue.Get<TGraphCmd>(QLatin1String(command)).Destination)) << command;
  }
}

// The builders on their own: a video already in the target system, and a
// file that is no DV, are refused with the reason.
TEST_F(StandardGraphsTest, BuildersRefuseWhatTheyCannotConvert) {
  TCdm cdm;
  const QString out = Path("out.avi");
  ReencodeGraph built = BuildStandardGraph(cdm, ClipPath("type2_ntsc.avi"), out, DvSystem::System525_60);
  EXPECT_TRUE(built.failure.text.endsWith(u"the video is NTSC already")) << built.failure.text.toStdString();
  built = BuildOverlayGraph(cdm, ClipPath("mjpeg.avi"), out, 0);
  EXPECT_TRUE(built.failure.text.contains(u"no DV stream")) << built.failure.text.toStdString();
  // The burn-in of a file whose standard is not determined encodes NTSC.
  built = BuildOverlayGraph(cdm, ClipPath("type2_pal.avi"), out, 2);
  EXPECT_FALSE(built.failure) << built.failure.text.toStdString();
  EXPECT_EQ(built.target, DvSystem::System525_60);
  EXPECT_TRUE(built.rate) << "PAL pictures are taken at the NTSC rate";
  EXPECT_FALSE(QFileInfo::exists(out));
}

// Frames given for a count of frames taken, by time: as many as the
// input's span holds, the last one rounded up.
TEST(FrameRateConverter, OutputFramesKeepTheDuration) {
  const struct {
    std::int64_t inNum, inDen, outNum, outDen, input, output;
  } cases[] = {
      {25, 1, 30000, 1001, 25, 30},   {25, 1, 30000, 1001, 1, 2},       {25, 1, 30000, 1001, 125, 150},
      {30000, 1001, 25, 1, 29, 25},   {30000, 1001, 25, 1, 30, 26},     {30000, 1001, 25, 1, 30000, 25025},
      {25, 1, 25, 1, 7, 7},           {30000, 1001, 25, 1, 0, 0},
  };
  for (const auto& c : cases) {
    media::FrameRateConverter rate;
    ASSERT_EQ(rate.SetRates(c.inNum, c.inDen, c.outNum, c.outDen), media::S_OK);
    EXPECT_EQ(rate.OutputFramesFor(c.input), c.output) << c.inNum << "/" << c.inDen << " " << c.input;
  }
  media::FrameRateConverter rate;
  EXPECT_EQ(rate.SetRates(0, 1, 25, 1), media::E_INVALIDARG);
}

}  // namespace
}  // namespace tavrin::commands
