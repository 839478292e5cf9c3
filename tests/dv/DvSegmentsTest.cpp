// The macroblock-to-segment map: its shape checked on its own, its
// placement of the compressed bytes checked in ffmpeg's clips, and its
// placement of the pixels checked against ffmpeg's decoder: spoiling one
// segment's bytes must change the picture exactly inside its five
// macroblocks.
#include "dv/DvFrame.h"
#include "dv/DvSegments.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace tavrin {
namespace {

struct SystemCase {
  DvSystem system;
  const char* clip;
  const char* pixelFormat;
  int chromaShiftX, chromaShiftY;
};
const SystemCase kSystems[] = {
    {DvSystem::System625_50, "raw_pal.dv", "yuv420p", 1, 1},
    {DvSystem::System525_60, "raw_ntsc.dv", "yuv411p", 2, 0},
};

bool Contains(const DvMacroblock& mb, int x, int y) {
  return x >= mb.x && x < mb.x + mb.width && y >= mb.y && y < mb.y + mb.height;
}

TEST(DvSegments, MacroblocksTileThePictureAndEachSegmentSpreadsOverFiveSuperblocks) {
  for (const SystemCase& c : kSystems) {
    const DvSegmentMap& map = DvSegments(c.system);
    const int n = DvSystemFacts(c.system).difSequences;
    SCOPED_TRACE(n);
    EXPECT_EQ(map.system, c.system);
    ASSERT_EQ(map.segments, n * kDvSegmentsPerSequence);
    ASSERT_EQ(map.macroblocks.size(), std::size_t(map.segments) * 5);
    EXPECT_EQ(map.width, 720);
    EXPECT_EQ(map.height, n == 12 ? 576 : 480);

    // Every pixel in exactly one macroblock, so every macroblock in exactly
    // one segment.
    std::vector<int> cover(std::size_t(map.width) * map.height, 0);
    for (const DvMacroblock& mb : map.macroblocks) {
      ASSERT_LE(mb.x + mb.width, map.width);
      ASSERT_LE(mb.y + mb.height, map.height);
      const bool edge = n == 10 && mb.x == 704;
      EXPECT_EQ(std::pair(int(mb.width), int(mb.height)),
                n == 12 || edge ? std::pair(16, 16) : std::pair(32, 8));
      for (int y = mb.y; y < mb.y + mb.height; ++y)
        for (int x = mb.x; x < mb.x + mb.width; ++x) ++cover[std::size_t(y) * map.width + std::size_t(x)];
    }
    EXPECT_EQ(std::count(cover.begin(), cover.end(), 1), std::ptrdiff_t(cover.size()));

    // Segment k of sequence i: macroblock k of five superblocks, one in each
    // column, the rows spread from the sequence number; each macroblock lies
    // in its superblock's band of rows (and, in 625/50, its columns).
    const int rowOffset[5] = {2, 6, 8, 0, 4}, column[5] = {2, 1, 3, 0, 4};
    std::map<std::pair<int, int>, int> perSuperblock;
    for (int s = 0; s < map.segments; ++s) {
      const int i = s / kDvSegmentsPerSequence;
      for (int j = 0; j < 5; ++j) {
        const DvMacroblock& mb = map.Segment(s)[std::size_t(j)];
        EXPECT_EQ(mb.superblockColumn, column[j]) << s;
        EXPECT_EQ(mb.superblockRow, (i + rowOffset[j]) % n) << s;
        EXPECT_EQ(mb.y / 48, mb.superblockRow) << s;
        if (n == 12) {
          EXPECT_EQ(mb.x / 144, mb.superblockColumn) << s;
        }
        ++perSuperblock[{mb.superblockRow, mb.superblockColumn}];
      }
    }
    EXPECT_EQ(perSuperblock.size(), std::size_t(n) * 5);
    for (const auto& [superblock, count] : perSuperblock) EXPECT_EQ(count, 27);
  }
}

TEST(DvSegments, CoveringFindsTheSegmentsOfEveryPixelOfARectangle) {
  for (const SystemCase& c : kSystems) {
    const DvSegmentMap& map = DvSegments(c.system);
    SCOPED_TRACE(map.segments);
    const auto owner = [&](int x, int y) {
      for (int s = 0; s < map.segments; ++s)
        for (const DvMacroblock& mb : map.Segment(s))
          if (Contains(mb, x, y)) return s;
      return -1;
    };
    for (const auto& [x, y] : {std::pair{0, 0}, {719, map.height - 1}, {705, 20}, {150, 47}, {360, 300}}) {
      const DvSegmentSet one = map.Covering(x, y, 1, 1);
      EXPECT_EQ(one.count(), 1u) << x << "," << y;
      EXPECT_TRUE(one.test(std::size_t(owner(x, y)))) << x << "," << y;
    }
    // A caption-sized box: exactly the owners of its pixels.
    DvSegmentSet expected;
    for (int y = 470; y < 530 && y < map.height; ++y)
      for (int x = 500; x < 700; ++x) expected.set(std::size_t(owner(x, y)));
    EXPECT_EQ(map.Covering(500, 470, 200, 60), expected);
    EXPECT_EQ(map.Covering(0, 0, 0, 10).count(), 0u);
    EXPECT_EQ(map.Covering(-50, -50, 40, 40).count(), 0u);
    EXPECT_EQ(map.Covering(-10, -10, 2000, 2000).count(), std::size_t(map.segments));
    EXPECT_EQ(map.Covering(-10, -10, 12, 12), map.Covering(0, 0, 2, 2));
  }
}

// The offsets name the video blocks of the frames ffmpeg writes: five in a
// row, numbered 5k to 5k + 4 within their sequence, and together every
// video block of the frame once.
TEST(DvSegments, SegmentOffsetsAreTheVideoBlocksOfRealFrames) {
  for (const SystemCase& c : kSystems) {
    SCOPED_TRACE(c.clip);
    const QByteArray bytes = test::ReadBytes(test::ClipPath(c.clip));
    const DvSystemInfo& facts = DvSystemFacts(c.system);
    ASSERT_GE(std::size_t(bytes.size()), facts.frameSize);
    const auto* frame = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::set<std::size_t> seen;
    for (int s = 0; s < facts.difSequences * kDvSegmentsPerSequence; ++s) {
      const std::size_t offset = DvSegmentOffset(s);
      for (std::size_t b = 0; b < 5; ++b) {
        const std::uint8_t* id = frame + offset + b * kDifBlockSize;
        EXPECT_EQ(id[0] >> 5, 4) << "segment " << s << " block " << b;
        EXPECT_EQ(id[1] >> 4, s / kDvSegmentsPerSequence) << s;
        EXPECT_EQ(id[2], (s % kDvSegmentsPerSequence) * 5 + int(b)) << s;
        seen.insert(offset + b * kDifBlockSize);
      }
    }
    std::size_t videoBlocks = 0;
    for (std::size_t at = 0; at < facts.frameSize; at += kDifBlockSize) videoBlocks += (frame[at] >> 5) == 4;
    EXPECT_EQ(videoBlocks, seen.size());
    EXPECT_EQ(seen.size(), std::size_t(facts.difSequences) * 135);
  }
}

// ffmpeg's decode of a raw DV file as planar pictures in the system's own
// sampling.
QByteArray FfmpegPictures(const QString& dvFile, const char* pixelFormat) {
  const test::ProcessResult r = test::RunProgram(
      "ffmpeg", {"-nostdin", "-v", "error", "-f", "dv", "-i", dvFile, "-f", "rawvideo", "-pix_fmt", pixelFormat, "-"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return r.out;
}

TEST(DvSegments, FfmpegDecodesASpoiltSegmentIntoExactlyItsFiveMacroblocks) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const SystemCase& c : kSystems) {
    SCOPED_TRACE(c.clip);
    const DvSegmentMap& map = DvSegments(c.system);
    const std::size_t frameSize = DvSystemFacts(c.system).frameSize;
    const QByteArray clip = test::ReadBytes(test::ClipPath(c.clip));
    ASSERT_GE(std::size_t(clip.size()), frameSize);
    const QByteArray source = clip.left(qsizetype(frameSize));

    // One frame per segment tried, that segment's coefficients inverted
    // (block ids and quantisation bytes kept): the first and last of the
    // frame, the edge and shared columns (k 24 to 26), and some between.
    const int last = map.segments - 1;
    const std::vector<int> tried = {0, 1, 13, 24, 25, 26, 27 + 3, 2 * 27 + 26, 5 * 27 + 11, last - 26, last - 2, last};
    QByteArray spoilt;
    for (int s : tried) {
      QByteArray frame = source;
      for (std::size_t b = 0; b < 5; ++b)
        for (std::size_t i = 4; i < kDifBlockSize; ++i) {
          char& byte = frame[qsizetype(DvSegmentOffset(s) + b * kDifBlockSize + i)];
          byte = char(~byte);
        }
      spoilt += frame;
    }
    const QString sourceFile = QDir(folder.path()).filePath("source.dv");
    const QString spoiltFile = QDir(folder.path()).filePath("spoilt.dv");
    test::WriteBytes(sourceFile, source);
    test::WriteBytes(spoiltFile, spoilt);
    const QByteArray clean = FfmpegPictures(sourceFile, c.pixelFormat);
    const QByteArray decoded = FfmpegPictures(spoiltFile, c.pixelFormat);

    const int w = map.width, h = map.height;
    const int cw = w >> c.chromaShiftX, ch = h >> c.chromaShiftY;
    const qsizetype pictureBytes = qsizetype(w) * h + 2 * qsizetype(cw) * ch;
    ASSERT_EQ(clean.size(), pictureBytes);
    ASSERT_EQ(decoded.size(), pictureBytes * qsizetype(tried.size()));
    for (std::size_t t = 0; t < tried.size(); ++t) {
      const int s = tried[t];
      SCOPED_TRACE(s);
      const auto segment = map.Segment(s);
      const auto inside = [&](int x, int y) {
        return std::any_of(segment.begin(), segment.end(), [&](const DvMacroblock& mb) { return Contains(mb, x, y); });
      };
      const char* picture = decoded.constData() + qsizetype(t) * pictureBytes;
      std::vector<int> changedPerMacroblock(5, 0);
      int outside = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const qsizetype at = qsizetype(y) * w + x;
          if (picture[at] == clean[at]) continue;
          if (!inside(x, y)) ++outside;
          for (std::size_t j = 0; j < 5; ++j) changedPerMacroblock[j] += Contains(segment[j], x, y);
        }
      // A chroma sample stands for a block of pixels, all in one macroblock.
      for (int plane = 0; plane < 2; ++plane)
        for (int y = 0; y < ch; ++y)
          for (int x = 0; x < cw; ++x) {
            const qsizetype at = qsizetype(w) * h + qsizetype(plane) * cw * ch + qsizetype(y) * cw + x;
            if (picture[at] != clean[at] && !inside(x << c.chromaShiftX, y << c.chromaShiftY)) ++outside;
          }
      EXPECT_EQ(outside, 0);
      for (std::size_t j = 0; j < 5; ++j) EXPECT_GT(changedPerMacroblock[j], 0) << "macroblock " << j;
    }
  }
}

}  // namespace
}  // namespace tavrin
