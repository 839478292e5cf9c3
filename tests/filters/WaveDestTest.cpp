// The WAV writer: header bytes and sample placement checked against an
// in-memory byte stream, and whole extractions of the shared clips judged
// by ffprobe and ffmpeg.
#include "commands/AudioGraph.h"
#include "commands/PipelineRun.h"
#include "filters/FilterIdentity.h"
#include "filters/Tdv_WaveDest.h"
#include "media/PipelineTestSupport.h"
#include "media/TestFilters.h"

#include <QtEndian>
#include <set>

namespace tavrin::filters {
namespace {

using namespace tavrin::media;
using namespace tavrin::media::test;

// The end of an extraction kept in memory: samples land at their start
// offsets, the header comes through the byte stream; the samples listed in
// `fail` are refused.
class MemoryFileSink final : public RendererBase, public ByteStream {
 public:
  // `fail` holds the indexes of received samples, counted from 0, that RenderSample refuses with
  // E_FAIL; a refused sample still advances the count.
  MemoryFileSink() : RendererBase(QStringLiteral("in"), false) {}
  std::set<int> fail;
  // Grows to cover the highest byte written; any gap is zero-filled until something is written
  // there.
  QByteArray file;
  // Start times of the accepted samples, in arrival order; refused samples are not recorded.
  std::vector<std::int64_t> starts;

  // Only moves the write position, with no bounds check; the file grows on the next Write.
  HRESULT Seek(std::int64_t offset) override {
    pos_ = offset;
    return S_OK;
  }
  HRESULT Write(std::span<const std::uint8_t> bytes) override {
    // Resizing zero-fills the bytes between the old end and pos_. Samples placed at the header
    // offset first leave zeros at the front, which the header written at stop then overwrites.
    if (file.size() < pos_ + qsizetype(bytes.size())) file.resize(pos_ + qsizetype(bytes.size()), '\0');
    std::copy(bytes.begin(), bytes.end(), file.begin() + pos_);
    pos_ += qsizetype(bytes.size());
    return S_OK;
  }

 protected:
  HRESULT CheckMediaType(const MediaType&) override { return S_OK; }
  HRESULT RenderSample(MediaSample& s) override {
    // The post-increment counts every sample, so `fail = {1}` refuses the second sample pushed.
    if (fail.count(received_++)) return E_FAIL;
    std::int64_t start = 0, stop = 0;
    // Sample times must be byte offsets: stop minus start has to equal the data length, otherwise
    // the sample is rejected with E_UNEXPECTED.
    if (s.GetTime(&start, &stop) != S_OK || stop - start != s.GetActualDataLength()) return E_UNEXPECTED;
    starts.push_back(start);
    // The start time is used directly as the file offset.
    Seek(start);
    return Write(s.Data());
  }
  // Hands out this object, so the upstream filter's Seek and Write calls land in `file`.
  ByteStream* PinByteStream(InputPin&) override { return this; }

 private:
  qsizetype pos_ = 0;
  int received_ = 0;
};

// Reads the little-endian 32-bit value at byte offset `at`; callers must keep `at + 4` within the
// array.
std::uint32_t U32At(const QByteArray& b, qsizetype at) {
  return qFromLittleEndian<std::uint32_t>(b.constData() + at);
}

// A wave format block of `size` bytes (18 for a plain WAVEFORMATEX, more
// with extra bytes) describing 16-bit stereo at 48 kHz.
std::vector<std::uint8_t> WaveBlock(std::size_t size) {
  // The 0xA5 fill marks the extra bytes after the WAVEFORMATEX, so the test can check that they
  // are copied into the file verbatim.
  std::vector<std::uint8_t> block(size, 0xA5);
  avi::WaveFormatEx w;
  w.channels = 2;
  w.samplesPerSec = 48000;
  w.blockAlign = 4;
  w.avgBytesPerSec = 192000;
  w.bitsPerSample = 16;
  // cbSize counts the extra bytes past the plain structure; for a 22-byte block it is 22 - 18 = 4.
  w.cbSize = std::uint16_t(size - avi::WaveFormatEx::kSize);
  // Serialises the structure over the first kSize bytes, leaving the 0xA5 extras after it
  // untouched.
  w.Write(std::span<std::uint8_t, avi::WaveFormatEx::kSize>(block.data(), avi::WaveFormatEx::kSize));
  return block;
}

struct Chain {
  explicit Chain(std::size_t formatSize) : format(WaveBlock(formatSize)) {
    // 4096 is passed as the sample size; the tests here push at most 100 bytes.
    source = std::make_shared<PushSource>(WaveAudioType(format), 4096);
    g.AddFilter(source, QStringLiteral("source"));
    g.AddFilter(wave, QStringLiteral("dv_WaveDest"));
    g.AddFilter(sink, QStringLiteral("destination"));
  }
  // Both legs must connect; the second is not tried if the first fails.
  bool Connect() {
    return g.ConnectDirect(source->Output(), wave->Input()) == S_OK &&
           g.ConnectDirect(wave->Output(), sink->Input()) == S_OK;
  }
  // Fills `length` bytes with `fill`. The result is whatever the push returns, which in these
  // tests carries the sink's refusal back as E_FAIL.
  HRESULT Push(int length, char fill) {
    return source->Push([&](MediaSample& s) {
      s.SetActualDataLength(length);
      std::fill_n(s.GetPointer(), length, std::uint8_t(fill));
    });
  }
  std::vector<std::uint8_t> format;
  Graph g;
  std::shared_ptr<PushSource> source;
  std::shared_ptr<Tdv_WaveDest> wave = std::make_shared<Tdv_WaveDest>();
  std::shared_ptr<MemoryFileSink> sink = std::make_shared<MemoryFileSink>();
};

TEST(WaveDestTest, IdentityPinsAndTypes) {
  Tdv_WaveDest wave;
  EXPECT_EQ(wave.ClassId(), kWaveDestIdentity.classId);
  ASSERT_EQ(wave.PinCount(), 2);
  EXPECT_EQ(wave.GetPin(0)->Name(), QStringLiteral("In"));
  EXPECT_EQ(wave.GetPin(1)->Name(), QStringLiteral("Out"));

  // Any type with a wave format block, whatever its major type.
  MediaType odd = WaveAudioType(WaveBlock(18));
  // The major type is deliberately wrong; only the wave format block should decide acceptance.
  odd.majorType = MEDIATYPE_Video;
  EXPECT_EQ(wave.CheckInputType(odd), S_OK);
  // A type without a wave format block is refused with S_FALSE rather than an error code.
  EXPECT_EQ(wave.CheckInputType(RgbVideoType(MEDIASUBTYPE_RGB24, 8, 8, 400000)), S_FALSE);

  MediaType out;
  // Exactly one output type is offered, at index 0; negative indexes are invalid and index 1 ends
  // the list.
  EXPECT_EQ(wave.GetMediaType(-1, &out), E_INVALIDARG);
  EXPECT_EQ(wave.GetMediaType(1, &out), VFW_S_NO_MORE_ITEMS);
  ASSERT_EQ(wave.GetMediaType(0, &out), S_OK);
  EXPECT_EQ(out.majorType, MEDIATYPE_Stream);
  EXPECT_EQ(out.subtype, MEDIASUBTYPE_WAVE);
}

TEST(WaveDestTest, ANonWaveInputFailsToConnect) {
  Graph g;
  auto source = std::make_shared<PushSource>(RgbVideoType(MEDIASUBTYPE_RGB24, 8, 8, 400000), 8 * 8 * 3);
  auto wave = std::make_shared<Tdv_WaveDest>();
  g.AddFilter(source, QStringLiteral("source"));
  g.AddFilter(wave, QStringLiteral("wave"));
  EXPECT_TRUE(Failed(g.ConnectDirect(source->Output(), wave->Input())));
  EXPECT_FALSE(wave->Input()->IsConnected());
}

TEST(WaveDestTest, AnOutputOtherThanAWaveStreamIsRefused) {
  Chain c(18);
  ASSERT_EQ(c.g.ConnectDirect(c.source->Output(), c.wave->Input()), S_OK);
  MediaType other;
  other.majorType = MEDIATYPE_Stream;
  other.subtype = MEDIASUBTYPE_Avi;
  other.formatType = FORMAT_None;
  // Passing an explicit type forces the connection to that type, which the wave filter's output
  // must refuse.
  EXPECT_TRUE(Failed(c.g.ConnectDirect(c.wave->Output(), c.sink->Input(), &other)));
  EXPECT_FALSE(c.wave->Output()->IsConnected());
}

// Sound after the header room, the header at stop; a refused sample takes no
// room, so the next one goes where it would have gone. Odd format blocks get
// no pad byte.
TEST(WaveDestTest, PlacesTheSoundAfterTheHeaderAndWritesTheHeaderAtStop) {
  // 18 is a plain block, 19 an odd-sized one that must get no pad byte, and 22 one with four extra
  // bytes.
  for (const std::size_t n : {std::size_t(18), std::size_t(19), std::size_t(22)}) {
    SCOPED_TRACE(n);
    Chain c(n);
    c.sink->fail = {1};
    ASSERT_TRUE(c.Connect());
    ASSERT_EQ(c.g.Run(), S_OK);
    EXPECT_EQ(c.Push(100, 'a'), S_OK);
    EXPECT_EQ(c.Push(50, 'b'), E_FAIL);
    EXPECT_EQ(c.Push(60, 'c'), S_OK);
    ASSERT_EQ(c.g.Stop(), S_OK);

    // The header is 12 bytes of RIFF, size and WAVE, plus 8 for "fmt " and its size, the n format
    // bytes, and 8 for "data" and its size: n + 28, e.g. 46 for n = 18.
    const qsizetype h = qsizetype(n) + 28;
    EXPECT_EQ(c.wave->HeaderSize(), std::uint32_t(h));
    // The refused 50-byte sample took no room, so the 'c' bytes start at h + 100, right after the
    // 'a' bytes.
    EXPECT_EQ(c.sink->starts, (std::vector<std::int64_t>{h, h + 100}));
    const QByteArray& f = c.sink->file;
    ASSERT_EQ(f.size(), h + 160);
    EXPECT_EQ(f.left(4), "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 160 + h - 8.
    EXPECT_EQ(U32At(f, 4), std::uint32_t(160 + h - 8));
    EXPECT_EQ(f.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32At(f, 16), std::uint32_t(n));
    EXPECT_EQ(f.mid(20, qsizetype(n)), QByteArray(reinterpret_cast<const char*>(c.format.data()), qsizetype(n)));
    EXPECT_EQ(f.mid(20 + qsizetype(n), 4), "data");
    // The data size counts only accepted sound: 100 + 60.
    EXPECT_EQ(U32At(f, 24 + qsizetype(n)), 160u);
    EXPECT_EQ(f.mid(h), QByteArray(100, 'a') + QByteArray(60, 'c'));
  }
}

// Each run starts counting afresh; a run without sound still leaves a
// valid, empty WAV header.
TEST(WaveDestTest, ARunWithoutSoundWritesAnEmptyWave) {
  Chain c(18);
  ASSERT_TRUE(c.Connect());
  ASSERT_EQ(c.g.Run(), S_OK);
  EXPECT_EQ(c.Push(40, 'x'), S_OK);
  ASSERT_EQ(c.g.Stop(), S_OK);
  // Clearing the file leaves only the second run's output. If the count carried over from the
  // first run, the data size would read 40, not 0.
  c.sink->file.clear();
  ASSERT_EQ(c.g.Run(), S_OK);
  ASSERT_EQ(c.g.Stop(), S_OK);
  const QByteArray& f = c.sink->file;
  // 46 bytes is the bare header for an 18-byte format: 18 + 28.
  ASSERT_EQ(f.size(), 46);
  EXPECT_EQ(U32At(f, 4), 38u);
  EXPECT_EQ(U32At(f, 42), 0u);
}

TEST(WaveDestTest, StopFailsWithoutAByteStreamDownTheStream) {
  Chain c(18);
  // The recording sink replaces the memory sink downstream, so the header cannot be written at
  // stop.
  auto sink = std::make_shared<RecordingSink>();
  c.g.AddFilter(sink, QStringLiteral("recorder"));
  ASSERT_EQ(c.g.ConnectDirect(c.source->Output(), c.wave->Input()), S_OK);
  ASSERT_EQ(c.g.ConnectDirect(c.wave->Output(), sink->Input()), S_OK);
  ASSERT_EQ(c.g.Run(), S_OK);
  EXPECT_EQ(c.Push(40, 'x'), S_OK);
  EXPECT_TRUE(Failed(c.g.Stop()));
  ASSERT_EQ(sink->Samples().size(), 1u);
  // The sample was still placed after the 46-byte header room before Stop failed.
  EXPECT_EQ(sink->Samples()[0].start, 46);
}

// The sound of the first audio stream of a clip, through the audio graph:
// type 1 through the DV splitter, type 2 straight from the AVI splitter.
struct ClipCase {
  const char* clip;
  int rate;
  int channels;
};

// Names each parameter by its clip file in test output.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.clip; }

class WaveDestClipTest : public ::testing::TestWithParam<ClipCase> {};

QString ProbeEntry(const QString& path, const char* entry) {
  // `csv=p=0` prints bare values, e.g. "48000,2", which the caller compares as text.
  const tavrin::test::ProcessResult r = RunProgram(
      QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", entry, "-of", "csv=p=0", path});
  return QString::fromLatin1(r.out.trimmed());
}

TEST_P(WaveDestClipTest, ExtractsTheSoundFfmpegDecodes) {
  const QString source = ClipPath(QString::fromLatin1(GetParam().clip));
  QTemporaryDir dir(PipelineScratch());
  const QString wav = dir.filePath(QStringLiteral("sound.wav"));
  const std::unique_ptr<Graph> g = commands::NewGraph();
  auto wave = std::make_shared<Tdv_WaveDest>();
  const commands::DvSourceHead head = commands::BuildAudioGraph(*g, source, wav, wave);
  ASSERT_TRUE(head) << head.failure.text.toStdString();
  // RunToEnd is given the output path and must report no failure.
  EXPECT_FALSE(commands::RunToEnd(*g, {wav}));

  EXPECT_EQ(ProbeEntry(wav, "stream=sample_rate,channels"),
            QStringLiteral("%1,%2").arg(GetParam().rate).arg(GetParam().channels));
  const double expected = ProbeEntry(source, "format=duration").toDouble();
  // The extracted sound must last within 0.05 s of the source clip.
  EXPECT_NEAR(ProbeEntry(wav, "format=duration").toDouble(), expected, 0.05);
  const QByteArray want = DecodedSound(source);
  // Checked first so that two empty decodes cannot pass the comparison below.
  ASSERT_FALSE(want.isEmpty());
  const QByteArray got = DecodedSound(wav);
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
}

INSTANTIATE_TEST_SUITE_P(Clips, WaveDestClipTest,
                         ::testing::Values(ClipCase{"type1_pal.avi", 48000, 2}, ClipCase{"type2_pal.avi", 48000, 2},
                                           ClipCase{"type1_ntsc.avi", 48000, 2}),
                         [](const auto& info) {
                           std::string name = info.param.clip;
                           // The test name is the clip name up to its first dot, e.g. "type1_pal".
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace tavrin::filters
