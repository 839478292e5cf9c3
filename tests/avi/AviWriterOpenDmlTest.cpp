// OpenDML files spread over several RIFF forms, runs that end early, write
// errors, and a file above 4 GiB: whatever happens, the file left behind is
// read whole by ffprobe, ffmpeg and the program's own readers.
#include "AviWriterTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sys/resource.h>

namespace tavrin::media::test {
namespace {

struct Form {
  QByteArray type;  // "AVI " or "AVIX"
  qint64 size = 0;  // header included
};

// The RIFF forms at the top of a file, read without loading the file.
std::vector<Form> Forms(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<Form> forms;
  for (qint64 at = 0; at + 12 <= file.size(); at += forms.back().size) {
    file.seek(at);
    const QByteArray head = file.read(12);
    EXPECT_EQ(Id(head, 0), "RIFF");
    forms.push_back({Id(head, 8), 8 + qint64(At32(head, 4))});
  }
  return forms;
}

// What the tools and our readers find in a file of which `expected` holds
// the first frames and the first bytes of each sound stream.
void ExpectReadWhole(const QString& path, const WrittenAvi& expected, std::size_t frames) {
  const std::vector<QByteArray> wantFrames(expected.frames.begin(), expected.frames.begin() + qsizetype(frames));
  const std::vector<ProbedStream> probed = Probe(path);
  ASSERT_FALSE(probed.empty());
  EXPECT_EQ(probed[0].packets, qint64(frames));
  if (frames > 0) {
    EXPECT_EQ(FfmpegVideo(path), Joined(wantFrames));
  }
  ExpectAviLayerReadsItWhole(path);

  AviReader reader;
  ASSERT_FALSE(reader.Open(path));
  EXPECT_TRUE(reader.Warnings().empty());
  EXPECT_EQ(reader.IndexSource(), AviIndexSource::OpenDml);
  EXPECT_EQ(reader.OdmlTotalFrames(), std::uint32_t(frames));
  EXPECT_EQ(ReadStream(reader, 0), wantFrames);
  for (std::size_t a = 0; a < expected.audio.size(); ++a) {
    // The sound of the last frame may have been lost with it, or kept.
    const QByteArray pcm = Joined(ReadStream(reader, int(a + 1)));
    EXPECT_EQ(pcm, expected.audio[a].left(pcm.size()));
    EXPECT_GE(reader.SampleCount(int(a + 1)), qint64(frames) - 1);
    EXPECT_LE(reader.SampleCount(int(a + 1)), qint64(frames));
    if (frames > 0) {
      EXPECT_EQ(FfmpegAudio(path, int(a)), pcm);
    }
  }
}

struct FormsCase {
  const char* name;
  DvClip clip;
  int audioStreams;
};
void PrintTo(const FormsCase& c, std::ostream* os) { *os << c.name; }

class AviWriterForms : public ::testing::TestWithParam<FormsCase> {};

TEST_P(AviWriterForms, ASmallFormLimitSpreadsTheFileOverAvixForms) {
  QTemporaryDir dir(ScratchTemplate());
  const QString path = dir.filePath("forms.avi");
  WriteRequest r;
  r.clip = GetParam().clip;
  r.audioStreams = GetParam().audioStreams;
  r.repeat = 4;
  r.options.formLimit = 1000000;
  const WrittenAvi written = WriteDvAvi(path, r);

  const std::vector<Form> forms = Forms(path);
  ASSERT_GT(forms.size(), 10u);
  EXPECT_EQ(forms[0].type, "AVI ");
  qint64 total = 0;
  for (std::size_t f = 0; f < forms.size(); ++f) {
    if (f > 0) {
      EXPECT_EQ(forms[f].type, "AVIX") << f;
    }
    EXPECT_LE(forms[f].size, r.options.formLimit) << f;
    total += forms[f].size;
  }
  EXPECT_EQ(total, QFileInfo(path).size());

  ExpectReadWhole(path, written, written.frames.size());
  AviReader reader;
  ASSERT_FALSE(reader.Open(path));
  // avih counts the frames of the first form only, strh and dmlh all.
  EXPECT_LT(reader.MainHeader().totalFrames, 10u);
  EXPECT_GT(reader.MainHeader().totalFrames, 0u);
  EXPECT_EQ(reader.Streams()[0].header.length, std::uint32_t(written.frames.size()));
}

INSTANTIATE_TEST_SUITE_P(, AviWriterForms,
                         ::testing::Values(FormsCase{"Type1Pal", kPalClip, 0},
                                           FormsCase{"Type2NtscTwoSoundStreams", kNtscClip, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AviWriterEarlyStop, AStoppedRunLeavesAFileOfTheFramesWritten) {
  struct Case {
    const char* name;
    int audioStreams;
    int frames;
    bool destroy;  // no Close: the writer goes out of scope as after an upstream error
    std::int64_t formLimit;
  };
  const Case cases[] = {
      {"closed after 7 frames", 1, 7, false, std::int64_t(1) << 30},
      {"destroyed after 7 frames", 1, 7, true, std::int64_t(1) << 30},
      {"closed before any frame", 1, 0, false, std::int64_t(1) << 30},
      {"destroyed before any frame", 0, 0, true, std::int64_t(1) << 30},
      {"destroyed in the fifth form", 0, 27, true, 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir(ScratchTemplate());
    const QString path = dir.filePath("stopped.avi");
    WriteRequest r;
    r.audioStreams = c.audioStreams;
    r.repeat = 2;
    r.closeAfter = c.frames;
    r.destroy = c.destroy;
    r.options.formLimit = c.formLimit;
    ExpectReadWhole(path, WriteDvAvi(path, r), std::size_t(c.frames));
  }
}

// Lowers the largest file this process may write, as a full disk would stop
// it, and makes the system's signal for that a plain error.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lower = old_;
    lower.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lower), 0);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

TEST(AviWriterWriteError, TheFileKeepsTheSamplesThatReachedTheDiskWithTheirIndexes) {
  struct Case {
    const char* name;
    rlim_t fileLimit;
    std::int64_t formLimit;
    std::size_t atLeastFrames;
  };
  const Case cases[] = {
      // 2.5 MB hold 16 frames with their sound; the 17th is cut short.
      {"disk full in the first form", 2500000, std::int64_t(1) << 30, 16},
      {"disk full in a later form", 5500000, 1000000, 30},
      // Room for the header only: the file ends up without a frame.
      {"disk full before the first frame", 120000, std::int64_t(1) << 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir(ScratchTemplate());
    const QString path = dir.filePath("full.avi");
    const std::vector<QByteArray> clip = DvFrames(kPalClip);
    WrittenAvi written;
    written.audio.resize(1);
    std::size_t kept = 0;
    {
      FileSizeLimit limit(c.fileLimit);
      AviWriterOptions options;
      options.formLimit = c.formLimit;
      AviWriter w(path, options);
      w.AddStream(DvType2VideoStream(DvSystem::System625_50, DvInfoFromFrame(Bytes(clip[0]))));
      w.AddStream(PcmAudioStream(48000, 2));
      bool failed = false;
      try {
        for (int n = 0; n < 100; ++n) {
          written.frames.push_back(clip[std::size_t(n) % clip.size()]);
          w.WriteSample(0, Bytes(written.frames.back()));
          const QByteArray pcm = PcmChunk(DvSystem::System625_50, std::uint64_t(n), 0);
          written.audio[0] += pcm;
          w.WriteSample(1, Bytes(pcm));
        }
        w.Close();
      } catch (const IoError& e) {
        failed = true;
        EXPECT_FALSE(w.IsOpen());
        EXPECT_EQ(e.Path(), path);
      }
      EXPECT_TRUE(failed);
      w.Close();  // nothing left to do
      kept = std::size_t(w.SampleCount(0));
    }
    EXPECT_LE(QFileInfo(path).size(), qint64(c.fileLimit));
    EXPECT_GE(kept, c.atLeastFrames);
    ExpectReadWhole(path, written, kept);
  }
}

TEST(AviWriterWriteError, BufferedSamplesCutShortByAFullDiskAreLeftOut) {
  // Sound chunks of 7680 bytes gather in the smallest buffer, 128 KiB; the
  // write that fails carries several of them, the last of which only partly
  // fits.
  QTemporaryDir dir(ScratchTemplate());
  const QString path = dir.filePath("sound.avi");
  QByteArray pcm;
  std::size_t kept = 0;
  {
    FileSizeLimit limit(300000);
    AviWriterOptions options;
    options.bufferSize = 128 << 10;
    AviWriter w(path, options);
    w.AddStream(PcmAudioStream(48000, 2));
    try {
      for (int n = 0; n < 100; ++n) {
        const QByteArray chunk = PcmChunk(DvSystem::System625_50, std::uint64_t(n), 0);
        pcm += chunk;
        w.WriteSample(0, Bytes(chunk));
      }
      ADD_FAILURE() << "no error";
    } catch (const IoError&) {
    }
    kept = std::size_t(w.SampleCount(0));
  }
  // 300000 bytes hold the header (about 33 KB), the indexes and about 34
  // chunks of 7688 bytes.
  EXPECT_GT(kept, 25u);
  EXPECT_LT(kept, 40u);
  EXPECT_LE(QFileInfo(path).size(), 300000);
  ExpectAviLayerReadsItWhole(path);
  AviReader reader;
  ASSERT_FALSE(reader.Open(path));
  EXPECT_TRUE(reader.Warnings().empty());
  EXPECT_EQ(reader.SampleCount(0), qint64(kept));
  const QByteArray read = Joined(ReadStream(reader, 0));
  EXPECT_EQ(read, pcm.left(qsizetype(kept) * 7680));
  EXPECT_EQ(FfmpegAudio(path, 0), read);
}

// Frames that lie in a mapped source file wait to go out several at a time.
// They must reach the file as they were also when the source is closed
// before the writer, and a disk that fills up while they wait must leave a
// file that holds what reached it, with its indexes.
TEST(AviWriterWriteError, FramesOfAMappedSourceReachTheFileWhateverEndsFirst) {
  struct Case {
    const char* name;
    rlim_t fileLimit;
    bool closeSourceFirst;
    std::size_t atLeastFrames;
  };
  const Case cases[] = {
      {"the source closed before the writer", RLIM_INFINITY, true, 60},
      {"the disk full while frames wait", 2500000, false, 14},
  };
  const std::vector<QByteArray> clip = DvFrames(kPalClip);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir(ScratchTemplate());
    const QString path = dir.filePath("mapped.avi");
    auto source = std::make_unique<FileSource>(ClipPath(QString::fromLatin1(kPalClip.name)));
    ASSERT_TRUE(source->Map());
    const auto frameSize = std::int64_t(clip[0].size());
    WrittenAvi written;
    std::size_t kept = 0;
    {
      FileSizeLimit limit(c.fileLimit);
      AviWriterOptions options;
      options.formLimit = 1000000;  // several forms: their sizes are written in place
      AviWriter w(path, options);
      w.AddStream(DvType1Stream(DvSystem::System625_50, DvInfoFromFrame(Bytes(clip[0]))));
      bool failed = false;
      try {
        for (std::size_t n = 0; n < 60; ++n) {
          const std::size_t k = n % clip.size();
          const std::span<const std::uint8_t> frame = source->View(std::int64_t(k) * frameSize, frameSize);
          ASSERT_EQ(frame.size(), std::size_t(frameSize));
          w.WriteSample(0, frame);
          written.frames.push_back(clip[k]);
        }
        if (c.closeSourceFirst) source.reset();
        w.Close();
      } catch (const IoError& e) {
        failed = true;
        EXPECT_EQ(e.Path(), path);
      }
      EXPECT_EQ(failed, c.fileLimit != RLIM_INFINITY);
      w.Close();
      kept = std::size_t(w.SampleCount(0));
    }
    source.reset();
    EXPECT_GE(kept, c.atLeastFrames);
    ExpectReadWhole(path, written, kept);
  }
}

TEST(AviWriterWriteError, ASourceCutShortUnderWaitingFramesIsNamedAsSuch) {
  QTemporaryDir dir(ScratchTemplate());
  const QString sourcePath = dir.filePath("source.dv");
  ASSERT_TRUE(QFile::copy(ClipPath(QString::fromLatin1(kPalClip.name)), sourcePath));
  FileSource source(sourcePath);
  ASSERT_TRUE(source.Map());
  const std::vector<QByteArray> clip = DvFrames(kPalClip);
  const auto frameSize = std::int64_t(clip[0].size());
  const QString path = dir.filePath("out.avi");
  AviWriter w(path, AviWriterOptions{});
  w.AddStream(DvType1Stream(DvSystem::System625_50, DvInfoFromFrame(Bytes(clip[0]))));
  // Two frames wait to go out together; then another program cuts the
  // source before them.
  w.WriteSample(0, source.View(0, frameSize));
  w.WriteSample(0, source.View(frameSize, frameSize));
  ASSERT_TRUE(QFile::resize(sourcePath, 1000));
  try {
    w.Close();
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.Path(), path);
    EXPECT_EQ(e.Reason(), QStringLiteral("its source was cut short by another program while it was read"));
  }
}

TEST(AviWriterWriteError, AFullSuperIndexEndsTheFileWithoutLosingAFrame) {
  QTemporaryDir dir(ScratchTemplate());
  const QString path = dir.filePath("long.avi");
  const std::vector<QByteArray> clip = DvFrames(kPalClip);
  AviWriterOptions options;
  options.superIndexEntries = 3;  // three forms
  options.formLimit = 1000000;    // six type 1 frames each
  AviWriter w(path, options);
  w.AddStream(DvType1Stream(DvSystem::System625_50, DvInfoFromFrame(Bytes(clip[0]))));
  WrittenAvi written;
  try {
    for (const QByteArray& frame : clip) {
      w.WriteSample(0, Bytes(frame));
      written.frames.push_back(frame);
    }
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_TRUE(e.Reason().contains(QStringLiteral("largest size"))) << e.Reason().toStdString();
  }
  EXPECT_EQ(written.frames.size(), 18u);
  ExpectReadWhole(path, written, 18);
  EXPECT_EQ(Forms(path).size(), 3u);
}

TEST(AviWriterLargeFile, AFileAboveFourGiBKeepsEveryFrameWithinReach) {
  if (qEnvironmentVariableIsSet("TAVRIN_SKIP_LARGE_FILE_TESTS"))
    GTEST_SKIP() << "TAVRIN_SKIP_LARGE_FILE_TESTS is set (this test needs 4.4 GB of disk for a moment)";
  QTemporaryDir dir(ScratchTemplate());
  const QString path = dir.filePath("large.avi");
  const std::vector<QByteArray> clip = DvFrames(kPalClip);
  // 30200 frames of 144008 bytes: 4.35 GB, past 4 GiB (4294967296).
  constexpr int kFrames = 30200;
  QElapsedTimer timer;
  timer.start();
  {
    AviWriter w(path);
    w.AddStream(DvType1Stream(DvSystem::System625_50, DvInfoFromFrame(Bytes(clip[0]))));
    for (int n = 0; n < kFrames - 1; ++n) w.WriteSample(0, Bytes(clip[0]));
    w.WriteSample(0, Bytes(clip.back()));  // a last frame that differs
    w.Close();
  }
  const qint64 writeMs = timer.restart();
  ASSERT_GT(QFileInfo(path).size(), qint64(1) << 32);

  // Every video packet with its position: ffprobe walks the whole file.
  const auto r = RunProgram(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v", "-show_entries",
                                                        "packet=pos", "-of", "csv=p=0", path});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QList<QByteArray> positions = r.out.trimmed().split('\n');
  const qint64 probeMs = timer.restart();
  ASSERT_EQ(positions.size(), kFrames);

  AviReader reader;
  ASSERT_FALSE(reader.Open(path));
  EXPECT_EQ(reader.IndexSource(), AviIndexSource::OpenDml);
  ASSERT_EQ(reader.FrameCount(), kFrames);
  const AviIndexEntry& last = reader.Samples(0).back();
  EXPECT_GT(last.offset, qint64(1) << 32);
  // ffprobe found the last frame where the index says it is (for the DV
  // frames of an interleaved stream it gives the position of the data).
  EXPECT_EQ(positions.last().toLongLong(), last.offset);
  std::vector<std::uint8_t> buffer(144000);
  const AviSampleRead read = reader.ReadSample(0, kFrames - 1, buffer);
  ASSERT_FALSE(read.error);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), 144000), clip.back());
  // 1 GiB forms: the first and four AVIX forms.
  const std::vector<Form> forms = Forms(path);
  ASSERT_EQ(forms.size(), 5u);
  EXPECT_EQ(forms.back().type, "AVIX");
  std::cout << "[ measure  ] 4.35 GB written in " << writeMs << " ms, walked by ffprobe in " << probeMs << " ms\n";
}

}  // namespace
}  // namespace tavrin::media::test
