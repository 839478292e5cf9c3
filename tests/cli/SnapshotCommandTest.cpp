// --snapshot: the decoded frame asked for, at the stored picture size, with
// the inlay only where the inlay goes.
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace test;

// The stored picture size of the PAL clips: a decoded frame from Pixels must be 720 * 576 * 3 =
// 1,244,160 bytes.
constexpr int kWidth = 720, kHeight = 576;

// The picture's pixels as ffmpeg reads them, RGB rows from the top.
QByteArray Pixels(const QString& path, const QStringList& filter = {}) {
  // The filter options come after the input, so they apply to its video. ffmpeg keeps only the
  // first frame it outputs and writes it to stdout as raw rgb24, three bytes a pixel, row after
  // row, with no header.
  const ProcessResult r = RunProgram(
      "ffmpeg", QStringList{"-nostdin", "-v", "error", "-i", path} + filter +
                    QStringList{"-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  // EXPECT rather than ASSERT lets the helper still return a value. A failed decode usually leaves
  // r.out short or empty, and the callers' size checks catch that.
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return r.out;
}

double MeanDifference(const QByteArray& a, const QByteArray& b) {
  // Buffers of different sizes, or empty ones, give 1e9, far above any threshold used here, so a
  // failed decode can never pass as a close match.
  if (a.size() != b.size() || a.isEmpty()) return 1e9;
  double sum = 0;
  // Each byte goes through uint8_t before int, so values above 127 do not turn negative: bytes 200
  // and 10 add 190, not something near 66.
  for (qsizetype i = 0; i < a.size(); ++i) sum += std::abs(int(std::uint8_t(a[i])) - int(std::uint8_t(b[i])));
  // The mean absolute difference per byte, from 0 to 255.
  return sum / double(a.size());
}

TEST(SnapshotCommand, SavesTheFrameAskedForWithAndWithoutTheInlay) {
  QTemporaryDir dir;
  // Both clip types are checked; plain.png and inlaid.png are written again on each pass.
  for (const char* clip : {"type2_pal.avi", "type1_pal.avi"}) {
    SCOPED_TRACE(clip);
    const QString plain = dir.filePath("plain.png"), inlaid = dir.filePath("inlaid.png");
    // The --no-inlay shot is the reference that every pixel of the inlaid shot is compared
    // against.
    ProcessResult r = RunProgram(CliPath(), {"--snapshot", "10", plain, ClipPath(clip), "--no-inlay"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = RunProgram(CliPath(), {"--snapshot", "10", inlaid, ClipPath(clip)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    const QByteArray a = Pixels(plain), b = Pixels(inlaid);
    ASSERT_EQ(a.size(), kWidth * kHeight * 3);
    ASSERT_EQ(b.size(), a.size());
    // Frame 10 as ffmpeg decodes it (frame 0 differs by about 4 a byte).
    const QByteArray frame10 = Pixels(ClipPath(clip), {"-vf", "select=eq(n\\,10)"});
    // A limit of 1.0 sits well under the roughly 4 that frame 0 would give, so a snapshot of the
    // wrong frame fails here.
    EXPECT_LT(MeanDifference(a, frame10), 1.0);

    // The inlay sits in the lower right part (anchor 920, 920) and only there.
    int changed = 0;
    // Every differing pixel must lie below row 432 (3/4 of 576) and right of column 360 (half of
    // 720).
    for (int row = 0; row < kHeight; ++row)
      for (int x = 0; x < kWidth; ++x) {
        // This is the byte offset of pixel (row, x); for example, row 1, x 2 gives (720 + 2) * 3 =
        // 2166.
        const qsizetype at = (qsizetype(row) * kWidth + x) * 3;
        if (a.mid(at, 3) == b.mid(at, 3)) continue;
        ++changed;
        EXPECT_GT(row, kHeight * 3 / 4);
        EXPECT_GT(x, kWidth / 2);
      }
    // At least 200 changed pixels proves that the inlay was drawn, not merely that it stayed
    // inside the corner.
    EXPECT_GT(changed, 200);
  }
}

// Where the inlay changed the plain frame: the box of changed pixels.
struct Box {
  // The box starts inverted, so the first changed pixel sets all four sides. If nothing changed,
  // right stays -1, which is how callers detect an empty box.
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
};
// Both buffers are taken to be whole 720x576 rgb24 frames; the offsets are worked out from those
// constants.
Box ChangedBox(const QByteArray& plain, const QByteArray& inlaid) {
  Box box;
  for (int row = 0; row < kHeight; ++row)
    for (int x = 0; x < kWidth; ++x) {
      const qsizetype at = (qsizetype(row) * kWidth + x) * 3;
      if (plain.mid(at, 3) == inlaid.mid(at, 3)) continue;
      box = {std::min(box.left, x), std::min(box.top, row), std::max(box.right, x), std::max(box.bottom, row)};
    }
  return box;
}

// As the burn-in, the snapshot draws no outline whatever the stored setting;
// the --inlay-* options change the inlay for the run.
TEST(SnapshotCommand, IgnoresTheStoredOutlineAndTakesTheInlayOptions) {
  QTemporaryDir dir;
  const QString clip = ClipPath("type2_pal.avi");
  // Takes a snapshot of frame 3 with the extra options after the clip path, and returns its
  // decoded pixels.
  const auto shot = [&](const QString& name, const QStringList& options) {
    const QString out = dir.filePath(name);
    const ProcessResult r = RunProgram(CliPath(), QStringList{"--snapshot", "3", out, clip} + options);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return Pixels(out);
  };
  const QByteArray plain = shot("plain.png", {"--no-inlay"});
  // BorderSize=5 is stored for this run only. Because the snapshot ignores the stored outline, its
  // pixels must match an explicit border of 0.
  const QByteArray stored5 = shot("stored5.png", {"--set", "BorderSize=5"});
  EXPECT_TRUE(stored5 == shot("none.png", {"--inlay-border", "0"}));
  const Box thin = ChangedBox(plain, stored5);
  const Box outlined = ChangedBox(plain, shot("outlined.png", {"--inlay-border", "3"}));
  // A 3-pixel outline must widen the changed box by at least 2 pixels to the left and downward,
  // compared with the unoutlined inlay.
  EXPECT_LE(outlined.left, thin.left - 2);
  EXPECT_GE(outlined.bottom, thin.bottom + 2);

  // Aligned at (100, 150) with alignment 1, the timecode must fall in the top-left third: right
  // below 240 and bottom below 192.
  const Box moved = ChangedBox(plain, shot("moved.png", {"--inlay-x", "100", "--inlay-y", "150", "--inlay-align", "1",
                                                         "--inlay-what", "timecode", "--inlay-size", "auto"}));
  // This guard keeps an empty box (right = -1) from passing the "less than" checks trivially.
  ASSERT_GE(moved.right, 0);
  EXPECT_LT(moved.right, kWidth / 3);
  EXPECT_LT(moved.bottom, kHeight / 3);

  // Each out-of-range option value must make the program exit with 2 and name the option in its
  // error text.
  for (const QStringList& bad : {QStringList{"--inlay-what", "date"}, QStringList{"--inlay-x", "1001"},
                                 QStringList{"--inlay-align", "4"}, QStringList{"--inlay-size", "0"},
                                 QStringList{"--inlay-border", "6"}, QStringList{"--inlay-font", " "}}) {
    const ProcessResult r =
        RunProgram(CliPath(), QStringList{"--snapshot", "3", dir.filePath("bad.png"), clip} + bad);
    EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(bad.first().toUtf8())) << r.err.toStdString();
  }
  // None of the refused runs may leave bad.png behind.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("bad.png")));
}

// The clip's frames are numbered 0 to 24, so 25 is one past the end and fails at run time (exit
// 1). A negative number is a bad argument (exit 2). The MJPEG clip fails with 1 even at frame 0.
TEST(SnapshotCommand, RefusesFramesPastTheEndAndBadNumbers) {
  QTemporaryDir dir;
  const ProcessResult past =
      RunProgram(CliPath(), {"--snapshot", "25", dir.filePath("x.png"), ClipPath("type2_pal.avi")});
  EXPECT_EQ(past.exitCode, 1);
  EXPECT_TRUE(past.err.contains("25")) << past.err.toStdString();
  EXPECT_EQ(RunProgram(CliPath(), {"--snapshot", "-1", dir.filePath("x.png"), ClipPath("type2_pal.avi")}).exitCode, 2);
  EXPECT_EQ(RunProgram(CliPath(), {"--snapshot", "0", dir.filePath("x.png"), ClipPath("mjpeg.avi")}).exitCode, 1);
}

}  // namespace
}  // namespace tavrin
