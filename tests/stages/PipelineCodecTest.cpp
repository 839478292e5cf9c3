// DV decoded and encoded again through the pipeline, in both systems and in
// both layouts; ffprobe reads the results and ffmpeg's psnr filter measures
// what the round trip cost. Also the colour converter and the sound
// converter's forced rate.
#include <QRegularExpression>

#include "stages/ColourConverter.h"
#include "stages/DvEncoderFilter.h"
#include "stages/NullRenderer.h"
#include "media/PipelineTestSupport.h"
#include "media/TestFilters.h"
#include "stages/VideoDecoderFilter.h"

namespace tavrin::media::test {
namespace {

// Average PSNR of `result` against `source` (luma and chroma), by ffmpeg.
double Psnr(const QString& result, const QString& source) {
  // ffmpeg prints the psnr summary on stderr. The pattern takes the average figure; "inf"
  // (identical pictures) maps to 1000, and a missing summary gives -1.
  const tavrin::test::ProcessResult r = RunProgram(
      QStringLiteral("ffmpeg"),
      {"-nostdin", "-i", result, "-i", source, "-lavfi", "[0:v][1:v]psnr", "-f", "null", "-"});
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("PSNR .*average:([0-9.]+|inf)")).match(QString::fromUtf8(r.err));
  if (!m.hasMatch()) return -1;
  return m.captured(1) == QLatin1String("inf") ? 1000 : m.captured(1).toDouble();
}

// Reads the first video stream's entries as bare CSV, trimmed, for example "dvvideo,720,576".
QString Probe(const QString& path, const char* entries) {
  return QString::fromUtf8(RunProgram(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                                  QString::fromLatin1(entries), "-of", "csv=p=0", path})
                               .out.trimmed());
}

struct CodecCase {
  const char* name;
  const char* clip;
  // One of the DVENCODERVIDEOFORMAT values given to SetFormatResolution; it sets the system the
  // encoder writes.
  int videoFormat;       // of the encoder
  const char* size;      // what ffprobe must read
};

void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.name; }

class PipelineCodecTest : public ::testing::TestWithParam<CodecCase> {};

TEST_P(PipelineCodecTest, DecodeThenEncodeGivesDvFfprobeReads) {
  QTemporaryDir dir(PipelineScratch());
  const QString source = ClipPath(QString::fromLatin1(GetParam().clip));
  const QString result = dir.filePath(QStringLiteral("recoded.avi"));
  Graph g;
  Stages s;
  auto decoder = std::make_shared<VideoDecoderFilter>();
  auto encoder = std::make_shared<DvEncoderFilter>();
  ASSERT_TRUE(StartGraph(g, s, source, result));
  // Full display resolution hands the encoder whole pictures. A smaller display would change what
  // is encoded.
  ASSERT_EQ(decoder->SetDisplay(DVRESOLUTION_FULL), S_OK);
  ASSERT_EQ(encoder->SetFormatResolution(GetParam().videoFormat, DVENCODERFORMAT_DVSD, DVENCODERRESOLUTION_720x480, false),
            S_OK);
  g.AddFilter(decoder, QStringLiteral("DVdecoder"));
  g.AddFilter(encoder, QStringLiteral("DVenc"));
  g.AddFilter(s.avimux, QStringLiteral("avimux"));
  // A first stream of type kIavs marks a type 1 file, with video and sound interleaved in one
  // stream.
  const bool type1 = s.avisplitter->Reader().Streams()[0].Type() == avi::kIavs;
  if (type1) {
    // Type 1: the DV splitter's video through the codecs into the DV muxer
    // with the sound, which makes the interleaved frames again.
    g.AddFilter(s.dvsplitter, QStringLiteral("dvsplitter"));
    g.AddFilter(s.dvmuxer, QStringLiteral("dvmuxer"));
    ASSERT_EQ(g.ConnectDirect(Out(*s.avisplitter, 0), In(*s.dvsplitter, 0)), S_OK);
    ASSERT_EQ(g.ConnectDirect(Out(*s.dvsplitter, 1), decoder->Input()), S_OK);
    ASSERT_EQ(g.ConnectDirect(decoder->Output(), encoder->Input()), S_OK);
    ASSERT_EQ(g.ConnectDirect(encoder->Output(), In(*s.dvmuxer, 0)), S_OK);
    // Muxer input 1 is the "Audio 1" pin, which exists only because the video pin was connected on
    // the line before.
    ASSERT_EQ(g.ConnectDirect(Out(*s.dvsplitter, 2), In(*s.dvmuxer, 1)), S_OK);
    // The DV muxer's output is its last pin, since new inputs are inserted before it.
    ASSERT_EQ(g.ConnectDirect(Out(*s.dvmuxer, s.dvmuxer->PinCount() - 1), FreeInput(*s.avimux)), S_OK);
  } else {
    ASSERT_EQ(g.ConnectDirect(Out(*s.avisplitter, 0), decoder->Input()), S_OK);
    ASSERT_EQ(g.ConnectDirect(decoder->Output(), encoder->Input()), S_OK);
    ASSERT_EQ(g.ConnectDirect(encoder->Output(), FreeInput(*s.avimux)), S_OK);
    ASSERT_EQ(g.ConnectDirect(Out(*s.avisplitter, 1), FreeInput(*s.avimux)), S_OK);
  }
  EXPECT_EQ(decoder->Output()->ConnectionType().subtype, MEDIASUBTYPE_RGB24);
  // A positive bitmap height means the rows are stored bottom-up.
  EXPECT_GT(decoder->Output()->ConnectionType().VideoInfo()->bmi.height, 0);  // bottom-up
  ASSERT_EQ(g.ConnectDirect(Out(*s.avimux, 0), s.destination->Input()), S_OK);
  EXPECT_EQ(RunToEnd(g), EC_COMPLETE);

  EXPECT_EQ(DecodedFrames(result), DecodedFrames(source));
  EXPECT_EQ(Probe(result, "stream=codec_name,width,height"), QStringLiteral("dvvideo,") + GetParam().size);
  EXPECT_EQ(DecodedSound(result), DecodedSound(source));
  // The round trip's cost, where the picture keeps its size.
  if (QString::fromLatin1(GetParam().size) == Probe(source, "stream=width,height")) {
    const double psnr = Psnr(result, source);
    std::printf("PSNR %s: %.2f dB\n", GetParam().name, psnr);
    EXPECT_GT(psnr, 35.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, PipelineCodecTest,
    ::testing::Values(CodecCase{"pal_type2", "type2_pal.avi", DVENCODERVIDEOFORMAT_PAL, "720,576"},
                      CodecCase{"ntsc_type1", "type1_ntsc.avi", DVENCODERVIDEOFORMAT_NTSC, "720,480"},
                      CodecCase{"pal_to_ntsc", "type2_pal.avi", DVENCODERVIDEOFORMAT_NTSC, "720,480"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each call puts one out-of-range value in a different argument. Only the full DVSD 720x480
// setting is accepted, and NTSC then selects the 525/60 system.
TEST(PipelineCodecTest, EncoderSettingsOutsideDvsdFullResolutionAreRefused) {
  DvEncoderFilter encoder;
  EXPECT_EQ(encoder.SetFormatResolution(1999, DVENCODERFORMAT_DVSD, DVENCODERRESOLUTION_720x480, false), E_INVALIDARG);
  EXPECT_EQ(encoder.SetFormatResolution(DVENCODERVIDEOFORMAT_PAL, 2008, DVENCODERRESOLUTION_720x480, false), E_INVALIDARG);
  EXPECT_EQ(encoder.SetFormatResolution(DVENCODERVIDEOFORMAT_PAL, DVENCODERFORMAT_DVSD, 2013, false), E_INVALIDARG);
  EXPECT_EQ(encoder.SetFormatResolution(DVENCODERVIDEOFORMAT_NTSC, DVENCODERFORMAT_DVSD, DVENCODERRESOLUTION_720x480, false), S_OK);
  EXPECT_EQ(encoder.System(), DvSystem::System525_60);
  VideoDecoderFilter decoder;
  // 999 is not a display resolution and is refused; DVRESOLUTION_HALF is accepted.
  EXPECT_EQ(decoder.SetDisplay(999), E_INVALIDARG);
  EXPECT_EQ(decoder.SetDisplay(DVRESOLUTION_HALF), S_OK);
}

// At half display resolution each picture is 360 × 240. After conversion to RGB32 that is 4 bytes
// a pixel, or 345600 bytes, for each of the clip's 29 frames.
TEST(PipelineCodecTest, DecodedPicturesGoThroughTheColourConverter) {
  Graph g;
  Stages s;
  ASSERT_EQ(s.source->Load(ClipPath(QStringLiteral("type2_ntsc.avi"))), S_OK);
  auto decoder = std::make_shared<VideoDecoderFilter>();
  auto colour = std::make_shared<ColourConverter>();
  auto sink = std::make_shared<RecordingSink>();
  ASSERT_EQ(decoder->SetDisplay(DVRESOLUTION_HALF), S_OK);
  for (auto [f, name] : {std::pair<std::shared_ptr<Filter>, const char*>{s.source, "source"}, {s.avisplitter, "avisplitter"},
                         {decoder, "DVdecoder"}, {colour, "color"}, {sink, "sink"}})
    g.AddFilter(f, QString::fromLatin1(name));
  ASSERT_EQ(g.ConnectDirect(s.source->Output(), s.avisplitter->Input()), S_OK);
  ASSERT_EQ(g.ConnectDirect(Out(*s.avisplitter, 0), decoder->Input()), S_OK);
  ASSERT_EQ(g.ConnectDirect(decoder->Output(), colour->Input()), S_OK);
  ASSERT_EQ(g.ConnectDirect(colour->Output(), sink->Input()), S_OK);
  EXPECT_EQ(colour->Output()->ConnectionType().subtype, MEDIASUBTYPE_RGB32);
  EXPECT_EQ(RunToEnd(g), EC_COMPLETE);
  const auto seen = sink->Samples();
  EXPECT_EQ(seen.size(), 29u);
  for (const auto& one : seen) EXPECT_EQ(one.length, 360 * 240 * 4);
}

// Pictures of `clip` decoded at a display resolution, in order.
std::vector<std::vector<std::uint8_t>> DecodedPictures(const QString& clip, int display = DVRESOLUTION_HALF) {
  Graph g;
  Stages s;
  auto decoder = std::make_shared<VideoDecoderFilter>();
  auto sink = std::make_shared<RecordingSink>();
  EXPECT_EQ(s.source->Load(clip), S_OK);
  EXPECT_EQ(decoder->SetDisplay(display), S_OK);
  for (auto [f, name] : {std::pair<std::shared_ptr<Filter>, const char*>{s.source, "source"},
                         {s.avisplitter, "avisplitter"}, {decoder, "DVdecoder"}, {sink, "sink"}})
    g.AddFilter(f, QString::fromLatin1(name));
  EXPECT_EQ(g.ConnectDirect(s.source->Output(), s.avisplitter->Input()), S_OK);
  if (g.ConnectDirect(Out(*s.avisplitter, 0), decoder->Input()) != S_OK) return {};
  EXPECT_EQ(g.ConnectDirect(decoder->Output(), sink->Input()), S_OK);
  EXPECT_EQ(RunToEnd(g), EC_COMPLETE);
  std::vector<std::vector<std::uint8_t>> pictures;
  for (const auto& one : sink->Samples()) pictures.push_back(one.bytes);
  return pictures;
}

// Every display resolution gives, row for row, the pictures ffmpeg's own
// scaler makes of the same frames (libswscale, bicubic): no row reaches into
// its neighbour or past the picture, whatever its length in bytes.
TEST(PipelineCodecTest, EveryDisplayResolutionGivesFfmpegsPictures) {
  const QString clip = ClipPath(QStringLiteral("type2_ntsc.avi"));
  const struct {
    int display;
    int width, height;
  } cases[] = {{DVRESOLUTION_FULL, 720, 480}, {DVRESOLUTION_HALF, 360, 240}, {DVRESOLUTION_QUARTER, 180, 120},
               {DVRESOLUTION_DC, 90, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const auto ours = DecodedPictures(clip, c.display);
    const QString scale = QStringLiteral("scale=%1:%2:flags=bicubic").arg(c.width).arg(c.height);
    const tavrin::test::ProcessResult theirs = RunProgram(
        QStringLiteral("ffmpeg"), {"-v", "error", "-i", clip, "-vf", scale, "-pix_fmt", "bgr24", "-f", "rawvideo", "-"});
    // Our rows are padded to a multiple of 4 bytes while ffmpeg's raw output is not. At 90 wide, a
    // 270-byte row is stored in 272; the other widths give row == stride.
    const int row = c.width * 3, stride = (row + 3) & ~3;
    ASSERT_EQ(ours.size(), 29u);
    ASSERT_EQ(theirs.out.size(), qsizetype(29) * row * c.height) << theirs.err.toStdString();
    int differing = 0;
    for (std::size_t n = 0; n < ours.size(); ++n) {
      ASSERT_EQ(ours[n].size(), std::size_t(stride) * c.height);
      for (int y = 0; y < c.height; ++y) {
        const auto* bottomUp = reinterpret_cast<const char*>(ours[n].data());
        // Our rows are bottom-up, so picture row y is stored at height - 1 - y.
        const QByteArray line(bottomUp + std::size_t(c.height - 1 - y) * stride, row);
        if (line != theirs.out.mid((qsizetype(n) * c.height + y) * row, row)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

// A file whose header names DV "CDVC" or "DVSD" is decoded as DV: the same
// pictures as the file that says "dvsd".
TEST(PipelineCodecTest, DvIsDecodedAsDvWhateverItsFourCC) {
  QTemporaryDir dir(PipelineScratch());
  const auto plain = DecodedPictures(ClipPath(QStringLiteral("type2_ntsc.avi")));
  ASSERT_EQ(plain.size(), 29u);
  // The copies differ only in the FourCC named in their header. The splitter must still offer
  // MEDIASUBTYPE_dvsd, and decoding must match the plain clip byte for byte.
  for (const char* fourcc : {"CDVC", "DVSD"}) {
    SCOPED_TRACE(fourcc);
    const QString clip = tavrin::test::CopyClipAsFourCC(QStringLiteral("type2_ntsc.avi"), dir.path(), fourcc);
    Stages s;
    ASSERT_EQ(s.source->Load(clip), S_OK);
    Graph g;
    g.AddFilter(s.source, QStringLiteral("source"));
    g.AddFilter(s.avisplitter, QStringLiteral("avisplitter"));
    ASSERT_EQ(g.ConnectDirect(s.source->Output(), s.avisplitter->Input()), S_OK);
    MediaType offered;
    ASSERT_EQ(s.avisplitter->GetPinType(*Out(*s.avisplitter, 0), 0, &offered), S_OK);
    EXPECT_EQ(offered.subtype, MEDIASUBTYPE_dvsd);
    EXPECT_TRUE(DecodedPictures(clip) == plain);
  }
}

TEST(PipelineCodecTest, TheSoundConverterWritesTheRateItIsGiven) {
  QTemporaryDir dir(PipelineScratch());
  const QString result = dir.filePath(QStringLiteral("44k.avi"));
  Graph g;
  Stages s;
  ASSERT_TRUE(StartGraph(g, s, ClipPath(QStringLiteral("type2_pal.avi")), result));
  g.AddFilter(s.acm1, QStringLiteral("acm1"));
  g.AddFilter(s.avimux, QStringLiteral("avimux"));
  ASSERT_EQ(g.ConnectDirect(Out(*s.avisplitter, 1), s.acm1->Input()), S_OK);
  ASSERT_EQ(g.ConnectDirect(s.acm1->Output(), FreeInput(*s.avimux)), S_OK);
  // Forcing the format of a connected converter connects it again.
  ASSERT_EQ(s.acm1->SetFormat(PcmAudioType(44100, 2, 16)), S_OK);
  ASSERT_TRUE(s.acm1->Output()->IsConnected());
  // 44100 samples × 2 channels × 2 bytes = 176400 bytes a second.
  EXPECT_EQ(s.acm1->Output()->ConnectionType().WaveFormat()->avgBytesPerSec, 176400u);
  ASSERT_EQ(g.ConnectDirect(Out(*s.avimux, 0), s.destination->Input()), S_OK);
  EXPECT_EQ(RunToEnd(g), EC_COMPLETE);
  const QString rate = QString::fromUtf8(RunProgram(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0",
                                                                                "-show_entries", "stream=sample_rate",
                                                                                "-of", "csv=p=0", result})
                                             .out.trimmed());
  EXPECT_EQ(rate, QStringLiteral("44100"));
  // One second at 48 kHz is one second at 44.1 kHz, give or take the
  // resampler's edge.
  const qsizetype samples = DecodedSound(result).size() / 4;
  EXPECT_NEAR(double(samples), 44100.0, 64.0);
}

}  // namespace
}  // namespace tavrin::media::test
