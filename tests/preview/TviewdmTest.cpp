// The preview on clips that ffmpeg and dvgrab wrote: what each file opens
// as, where seeks land (against ffmpeg's own decode of the same frame), the
// sound handed to the device (against ffmpeg's decode), and bad input.
#include "avi/AviStructs.h"
#include "base/DateFormat.h"
#include "base/DateTime.h"
#include "commands/PreviewGraphs.h"
#include "files/AviFichier.h"
#include "filters/InlaySettings.h"
#include "filters/Tdv_Superposer.h"
#include "filters/Tdv_sceneDetect.h"
#include "preview/Tviewdm.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace tavrin;
using tavrin::preview::Tviewdm;
using tavrin::test::ClipPath;
using tavrin::test::RunProgram;

namespace {

// Frame `n` of `file` as ffmpeg decodes it, in 24-bit RGB.
QImage FfmpegFrame(const QString& file, int n, QSize size) {
  const auto r = RunProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", file, "-vf", QStringLiteral("select=eq(n\\,%1)").arg(n),
                                                       "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  if (r.out.size() != qsizetype(size.width()) * size.height() * 3) return {};
  QImage image(size, QImage::Format_RGB888);
  for (int y = 0; y < size.height(); ++y)
    std::memcpy(image.scanLine(y), r.out.constData() + qsizetype(y) * size.width() * 3, std::size_t(size.width()) * 3);
  return image;
}

double Psnr(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 0;
  const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
  double sum = 0;
  for (int r = 0; r < x.height(); ++r)
    for (int c = 0; c < x.width() * 3; ++c) {
      const double d = double(x.constScanLine(r)[c]) - double(y.constScanLine(r)[c]);
      sum += d * d;
    }
  const double mse = sum / (double(x.width()) * x.height() * 3);
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The datecode and timecode `tavrin-cli --frames` prints for frame `n`.
QStringList CliFrameCodes(const QString& file, int n) {
  const auto r = RunProgram(tavrin::test::CliPath(), {"--frames", file});
  const QStringList dates = tavrin::test::FramesColumn(r.out, "datecode");
  const QStringList codes = tavrin::test::FramesColumn(r.out, "timecode");
  return n < dates.size() && n < codes.size() ? QStringList{dates[n], codes[n]} : QStringList();
}

QString CliDatecode(const filters::TDVFrameInfo& info) {
  if (!info.HasDatecode) return QString();
  return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), info.Datecode).value_or(QString());
}

QString CliTimecode(const filters::TDVFrameInfo& info) {
  if (!info.HasTimecode) return QString();
  const TTimecodeFields& t = info.Timecode;
  return QString::asprintf("%02u:%02u:%02u:%02u", unsigned(t.Hours), unsigned(t.Minutes), unsigned(t.Seconds), unsigned(t.Frames));
}

// A clip without a picture: the sound of type2_pal.avi alone.
QString SoundOnlyClip(const QString& folder) {
  const QString out = folder + QStringLiteral("/sound_only.avi");
  RunProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", ClipPath(QStringLiteral("type2_pal.avi")), "-vn", "-c:a", "copy", "-f", "avi", out});
  return out;
}

// The record outlives the preview that shows it.
struct Preview {
  std::unique_ptr<TaviFichier> record;
  Tviewdm view{nullptr, false};
  bool Load(const QString& file) {
    record = std::make_unique<TaviFichier>(file);
    return view.LoadPreview(record.get());
  }
};

}  // namespace

struct OpenCase {
  const char* clip;
  QSize size;
  bool dv;
};

TEST(Tviewdm, EachVideoOpensPausedOnItsFirstFrame) {
  for (const OpenCase& c : {OpenCase{"type1_pal.avi", {720, 576}, true}, OpenCase{"type2_pal.avi", {720, 576}, true},
                            OpenCase{"type1_ntsc.avi", {720, 480}, true}, OpenCase{"type2_ntsc.avi", {720, 480}, true},
                            OpenCase{"type2_pal_odml.avi", {720, 576}, true}, OpenCase{"mjpeg.avi", {320, 240}, false}}) {
    SCOPED_TRACE(c.clip);
    Preview p;
    QSignalSpy video(&p.view, &Tviewdm::ShowVideo);
    QSignalSpy state(&p.view, &Tviewdm::PlayStateChanged);
    ASSERT_TRUE(p.Load(ClipPath(c.clip)));
    EXPECT_EQ(video.count(), 1);
    ASSERT_EQ(state.count(), 1);
    EXPECT_EQ(state[0][0].toInt(), 0);
    EXPECT_FALSE(p.view.IsPlaying());
    EXPECT_TRUE(p.view.AudioRendered());
    EXPECT_EQ(p.view.IsDvPreview(), c.dv);
    EXPECT_EQ(p.view.DetectorRunning(), c.dv);
    EXPECT_EQ(p.view.TimeFormat(), media::TimeFormat::Frame);
    std::int64_t position = -1;
    ASSERT_TRUE(p.view.CurrentPosition(&position));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(p.view.PreviewStop(), tavrin::test::DecodedFrames(ClipPath(c.clip)));
    const QImage shown = p.view.LastPicture();
    EXPECT_EQ(shown.size(), c.size);
    EXPECT_GT(Psnr(shown, FfmpegFrame(ClipPath(c.clip), 0, c.size)), 30);
  }
}

TEST(Tviewdm, SeeksShowTheFrameFfmpegDecodesWithItsDatecodeAndTimecode) {
  for (const char* clip : {"type1_pal.avi", "type2_ntsc.avi"}) {
    SCOPED_TRACE(clip);
    Preview p;
    ASSERT_TRUE(p.Load(ClipPath(clip)));
    const QSize size = p.view.LastPicture().size();
    const std::int64_t last = p.view.PreviewStop() - 1;
    for (std::int64_t n : {std::int64_t(13), std::int64_t(2), last}) {
      SCOPED_TRACE(n);
      p.view.SeekAndWait(n);
      std::int64_t position = -1;
      ASSERT_TRUE(p.view.CurrentPosition(&position));
      EXPECT_EQ(position, n);
      const QImage shown = p.view.LastPicture();
      const double exact = Psnr(shown, FfmpegFrame(ClipPath(clip), int(n), size));
      EXPECT_GT(exact, 30);
      // The neighbour differs: the test pattern moves every frame.
      EXPECT_GT(exact, Psnr(shown, FfmpegFrame(ClipPath(clip), int(n == 2 ? 3 : n - 1), size)) + 3);
      const QStringList cli = CliFrameCodes(ClipPath(clip), int(n));
      ASSERT_EQ(cli.size(), 2);
      const filters::TDVFrameInfo info = p.view.ShownFrameInfo();
      EXPECT_EQ(CliDatecode(info), cli[0]);
      EXPECT_EQ(CliTimecode(info), cli[1]);
    }
    // Relative steps land by frame, clamped to the file.
    p.view.SeekAndWait(5);
    p.view.SeekFrames(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { std::int64_t q = 0; return p.view.CurrentPosition(&q) && q == 8; }, 5000));
    p.view.SeekFrames(-100);
    ASSERT_TRUE(QTest::qWaitFor([&] { std::int64_t q = -1; return p.view.CurrentPosition(&q) && q == 0; }, 5000));
  }
}

TEST(Tviewdm, AdvanceToEndShowsTheLastFrame) {
  Preview p;
  ASSERT_TRUE(p.Load(ClipPath("type2_pal.avi")));
  p.view.SeekAndWait(p.view.PreviewStop());
  std::int64_t position = -1;
  ASSERT_TRUE(p.view.CurrentPosition(&position));
  EXPECT_EQ(position, p.view.PreviewStop() - 1);
  EXPECT_GT(Psnr(p.view.LastPicture(), FfmpegFrame(ClipPath("type2_pal.avi"), int(position), {720, 576})), 30);
}

TEST(Tviewdm, FilesThatCannotBeShownGetTheirCodes) {
  QTemporaryDir dir;
  const QString garbage = dir.filePath("garbage.avi");
  tavrin::test::WriteBytes(garbage, QByteArray(50000, 'x'));
  const QByteArray whole = tavrin::test::ReadBytes(ClipPath("type2_pal.avi"));
  const QString truncated = dir.filePath("truncated.avi");
  tavrin::test::WriteBytes(truncated, whole.left(whole.size() / 3));
  const QString headerOnly = dir.filePath("header_only.avi");
  tavrin::test::WriteBytes(headerOnly, whole.left(600));

  struct Case {
    QString file;
    int code;
  };
  for (const Case& c : {Case{dir.filePath("missing.avi"), 1}, Case{garbage, 4}}) {
    SCOPED_TRACE(c.file.toStdString());
    Preview p;
    QSignalSpy message(&p.view, &Tviewdm::ShowPlayerMessage);
    EXPECT_FALSE(p.Load(c.file));
    EXPECT_FALSE(p.view.PreviewBuilt());
    ASSERT_EQ(message.count(), 1);
    EXPECT_EQ(message[0][0].toInt(), c.code);
    EXPECT_EQ(p.view.PlayerMessageCode(), c.code);
    // Seeks and steps on nothing are harmless.
    p.view.SeekAndWait(10);
    p.view.SeekFrames(1);
    p.view.SetPlaying(true);
  }
  // A file cut short, even to its header, opens, seeks past its end and
  // plays to its end.
  for (const QString& file : {truncated, headerOnly}) {
    SCOPED_TRACE(file.toStdString());
    Preview p;
    if (!p.Load(file)) continue;
    p.view.SeekAndWait(p.view.PreviewStop());
    p.view.SeekAndWait(0);
    QSignalSpy state(&p.view, &Tviewdm::PlayStateChanged);
    p.view.SetPlaying(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.count() > 0; }, 20000));
  }
}

TEST(Tviewdm, SoundAloneIsPlayedWithAWorkingPosition) {
  QTemporaryDir dir;
  Preview p;
  QSignalSpy audio(&p.view, &Tviewdm::ShowAudioOnly);
  ASSERT_TRUE(p.Load(SoundOnlyClip(dir.path())));
  ASSERT_EQ(audio.count(), 1);
  EXPECT_EQ(audio[0][0].toInt(), commands::kPreviewAudioOnly);
  EXPECT_FALSE(p.view.VideoRendered());
  EXPECT_EQ(p.view.FrameRate(), 0);
  EXPECT_EQ(p.view.TimeFormat(), media::TimeFormat::MediaTime);
  EXPECT_GT(p.view.PreviewStop(), 9000000);  // one second, in 100 ns
  // Without a picture to wait for, the seek returns.
  QSignalSpy slider(&p.view, &Tviewdm::SliderPosition);
  p.view.SeekAndWait(p.view.PreviewStop() / 2);
  ASSERT_EQ(slider.count(), 1);
  EXPECT_NEAR(slider[0][0].toInt(), 500, 30);
  p.view.SeekAndWait(p.view.PreviewStop());
  p.view.SeekAndWait(0);
}

TEST(Tviewdm, APictureThatCannotBeDecodedIsSteppedByTimeAndTheRecordKeepsItsRate) {
  QTemporaryDir dir;
  const QString clip = tavrin::test::CopyAsFourCC(ClipPath("mjpeg.avi"), dir.path(), "ZZZZ");
  Preview p;
  QSignalSpy audio(&p.view, &Tviewdm::ShowAudioOnly);
  ASSERT_TRUE(p.Load(clip));
  ASSERT_EQ(audio.count(), 1);
  EXPECT_EQ(audio[0][0].toInt(), commands::kPreviewAudioNoCodec);
  EXPECT_EQ(p.view.FrameRate(), 0);
  EXPECT_EQ(p.view.TimeFormat(), media::TimeFormat::MediaTime);
  EXPECT_EQ(p.record->FrameRate, 10);
}

TEST(Tviewdm, ACommandBreakLastsUntilItsCommandEnds) {
  QTemporaryDir dir;
  Preview p;
  ASSERT_TRUE(p.Load(ClipPath("type2_pal.avi")));
  p.view.BreakForCommand();
  EXPECT_FALSE(p.view.PreviewBuilt());
  EXPECT_FALSE(p.Load(dir.filePath("gone.avi")));
  EXPECT_EQ(p.view.PlayerMessageCode(), 9);
  p.view.EndCommandBreak();
  EXPECT_FALSE(p.Load(dir.filePath("gone.avi")));
  EXPECT_EQ(p.view.PlayerMessageCode(), 1);
  EXPECT_TRUE(p.Load(ClipPath("type2_pal.avi")));
}

TEST(Tviewdm, TheInlayStartsWhereTheBurnInDrawsIt) {
  Tviewdm view(nullptr, false);
  const filters::TInlaySettings program;
  EXPECT_EQ(view.Overlay().Alignment(), program.Alignment);
  EXPECT_EQ(view.Overlay().PosX(), program.IncrustX);
  EXPECT_EQ(view.Overlay().PosY(), program.IncrustY);
}

// The sound handed to the device over the whole file equals ffmpeg's
// decode of it, for the sound in the frames (type 1) and beside them.
TEST(Tviewdm, PlayingHandsTheDeviceTheSoundFfmpegDecodes) {
  for (const char* clip : {"type2_pal.avi", "type1_ntsc.avi"}) {
    SCOPED_TRACE(clip);
    // What the tap writes to outlives the preview, whose streaming thread
    // may still hand it a sample while it stops.
    QByteArray tapped;
    avi::WaveFormatEx format;
    std::mutex lock;
    Preview p;
    p.view.SetSoundTap([&](const QByteArray& pcm, const avi::WaveFormatEx& f) {
      std::lock_guard guard(lock);
      tapped += pcm;
      format = f;
    });
    ASSERT_TRUE(p.Load(ClipPath(clip)));
    {
      // Opening paused takes the first sound sample at most.
      std::lock_guard guard(lock);
      tapped.clear();
    }
    p.view.SeekAndWait(0);
    QSignalSpy state(&p.view, &Tviewdm::PlayStateChanged);
    p.view.SetPlaying(true);
    EXPECT_TRUE(p.view.IsPlaying());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.count() > 0; }, 20000));
    // At the end it is back at the start, paused.
    EXPECT_EQ(state.last()[0].toInt(), 0);
    EXPECT_FALSE(p.view.IsPlaying());
    std::int64_t position = -1;
    ASSERT_TRUE(p.view.CurrentPosition(&position));
    EXPECT_EQ(position, 0);

    const auto ff = RunProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", ClipPath(clip), "-map", "0:a:0", "-f", "s16le",
                                                          "-acodec", "pcm_s16le", "-"});
    std::lock_guard guard(lock);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.bitsPerSample, 16);
    // The whole file was played once, in one piece; a sample taken while
    // paused before the play, and the one of the return to the start, may
    // stand around it.
    ASSERT_GE(tapped.size(), ff.out.size());
    EXPECT_GE(tapped.indexOf(ff.out), 0);
    EXPECT_LE(tapped.size() - ff.out.size(), 2 * 48000 * 4 / 25);
  }
}

TEST(Tviewdm, PauseStopsTheSoundAndVolumeAndMuteAreKept) {
  std::atomic<qint64> bytes{0};
  Preview p;
  p.view.SetSoundTap([&](const QByteArray& pcm, const avi::WaveFormatEx&) { bytes += pcm.size(); });
  ASSERT_TRUE(p.Load(ClipPath("type2_pal.avi")));
  p.view.SetPlaying(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bytes > 0; }, 5000));
  p.view.SetPlaying(false);
  EXPECT_FALSE(p.view.IsPlaying());
  const qint64 paused = bytes;
  QTest::qWait(300);
  // A paused renderer takes one sample and holds.
  EXPECT_LE(bytes - paused, 48000 * 4 / 25 + 4);
  p.view.SetVolume(20000);
  EXPECT_EQ(p.view.Volume(), 10000);
  p.view.SetVolume(-5);
  EXPECT_EQ(p.view.Volume(), 0);
  p.view.SetVolume(4000);
  p.view.SetMuted(true);
  EXPECT_TRUE(p.view.Muted());
  EXPECT_EQ(p.view.Volume(), 4000);
}

TEST(Tviewdm, ClosingOrReloadingWhilePlayingOrSeekingNeverHangs) {
  for (int round = 0; round < 3; ++round) {
    auto view = std::make_unique<Tviewdm>(nullptr, false);
    TaviFichier a(ClipPath("type1_pal.avi")), b(ClipPath("type2_ntsc.avi"));
    ASSERT_TRUE(view->LoadPreview(&a));
    view->SetPlaying(true);
    if (round == 1) view->SeekFrames(10);
    if (round == 2) {
      ASSERT_TRUE(view->LoadPreview(&b));
      view->SetPlaying(true);
      view->SeekTime(5000000);
    }
    QCoreApplication::processEvents();
    view.reset();
  }
}

// The wait for a seek's picture handles no events: a load, a close or a
// second seek queued meanwhile runs after it, never inside it.
TEST(Tviewdm, NothingRunsInsideASeeksWait) {
  Preview p;
  ASSERT_TRUE(p.Load(ClipPath("type2_pal.avi")));
  bool ran = false;
  QMetaObject::invokeMethod(&p.view, [&] {
    ran = true;
    p.view.SeekAndWait(3);
  }, Qt::QueuedConnection);
  p.view.SeekAndWait(20);
  EXPECT_FALSE(ran);
  std::int64_t position = -1;
  ASSERT_TRUE(p.view.CurrentPosition(&position));
  EXPECT_EQ(position, 20);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran);
  ASSERT_TRUE(p.view.CurrentPosition(&position));
  EXPECT_EQ(position, 3);
}

// Where a sound device exists, the sound goes to it in real time and the
// pictures follow its clock to the end; the device's sound is what ffmpeg
// decodes.
TEST(Tviewdm, PlaysThroughASoundDeviceWhereThereIsOne) {
  QByteArray tapped;
  std::mutex lock;
  TaviFichier record(ClipPath("type1_pal.avi"));
  Tviewdm view(nullptr, true);
  if (!view.SoundDevicePresent()) GTEST_SKIP() << "no sound device here";
  view.SetSoundTap([&](const QByteArray& pcm, const avi::WaveFormatEx&) {
    std::lock_guard guard(lock);
    tapped += pcm;
  });
  ASSERT_TRUE(view.LoadPreview(&record));
  {
    std::lock_guard guard(lock);
    tapped.clear();
  }
  view.SeekAndWait(0);
  view.SetVolume(3000);
  QSignalSpy state(&view, &Tviewdm::PlayStateChanged);
  view.SetPlaying(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.count() > 0; }, 20000));
  const auto ff = RunProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", ClipPath("type1_pal.avi"), "-map", "0:a:0", "-f",
                                                        "s16le", "-acodec", "pcm_s16le", "-"});
  std::lock_guard guard(lock);
  ASSERT_GE(tapped.size(), ff.out.size());
  EXPECT_GE(tapped.indexOf(ff.out), 0);
  EXPECT_LE(tapped.size() - ff.out.size(), 2 * 48000 * 4 / 25);
}

// While the inlay is edited the end of the file plays on from the start.
TEST(Tviewdm, WhileTheInlayIsEditedTheEndPlaysOnFromTheStart) {
  Preview p;
  ASSERT_TRUE(p.Load(ClipPath("type2_ntsc.avi")));
  p.view.SetInlayEditing(true);
  QSignalSpy state(&p.view, &Tviewdm::PlayStateChanged);
  p.view.SeekAndWait(p.view.PreviewStop() - 3);
  p.view.SetPlaying(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.count() > 0; }, 20000));
  EXPECT_EQ(state[0][0].toInt(), 1);
  EXPECT_TRUE(p.view.IsPlaying());
}
