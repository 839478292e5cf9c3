// Whether bytes are a DV frame: real frames of both systems made by ffmpeg's
// DV encoder, and the same frames with single bytes of their DIF block ids
// changed. The offsets are worked out here from the DIF layout (block n of
// the first sequence starts at n x 80; its id is three bytes, byte 3 of the
// header block holds the DSF flag in bit 7).
#include "dv/DvFrame.h"
#include "dv/DvSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tavrin {
namespace {

std::span<const std::uint8_t> Bytes(const QByteArray& b) {
  return {reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())};
}

struct Clip {
  const char* name;
  DvSystem system;
  qsizetype frameSize;
};
const Clip kClips[] = {
    {"raw_pal.dv", DvSystem::System625_50, 144000},
    {"raw_ntsc.dv", DvSystem::System525_60, 120000},
};

TEST(DvFrameRule, EveryFrameOfFfmpegsClipsIsDv) {
  for (const Clip& c : kClips) {
    SCOPED_TRACE(c.name);
    const QByteArray all = test::ReadBytes(test::ClipPath(c.name));
    ASSERT_GT(all.size(), 0);
    ASSERT_EQ(all.size() % c.frameSize, 0);
    for (qsizetype at = 0; at < all.size(); at += c.frameSize) {
      const QByteArray frame = all.mid(at, c.frameSize);
      EXPECT_EQ(DvFrameSystem(Bytes(frame)), c.system) << "frame " << at / c.frameSize;
      EXPECT_TRUE(IsDvFrame(Bytes(frame)));
    }
  }
}

TEST(DvFrameRule, EditedBytesOfARealFrame) {
  using Edit = std::function<void(QByteArray&)>;
  const auto set = [](qsizetype offset, char value) { return Edit([=](QByteArray& f) { f[offset] = value; }); };
  const auto flip = [](qsizetype offset, char bits) {
    return Edit([=](QByteArray& f) { f[offset] = char(f[offset] ^ bits); });
  };
  struct Case {
    const char* what;
    Edit edit;
    bool dv;
  };
  const Case cases[] = {
      {"unchanged", [](QByteArray&) {}, true},
      // Header block id: section type 0, sequence 0, block 0.
      {"header section type subcode", set(0, '\x3F'), false},
      {"header in sequence 1", flip(1, '\x10'), false},
      {"header block number 1", set(2, '\x01'), false},
      {"DSF names the other system", flip(3, '\x80'), false},
      // The first subcode, VAUX and audio blocks where the layout puts them.
      {"subcode section type header", set(80, '\x1F'), false},
      {"subcode in sequence 2", flip(81, '\x20'), false},
      {"subcode block number 2", set(82, '\x02'), false},
      {"VAUX section type audio", set(240, '\x76'), false},
      {"VAUX block number 1", set(242, '\x01'), false},
      {"audio section type video", set(480, '\x96'), false},
      {"audio in sequence 4", flip(481, '\x40'), false},
      // What recorders set as they like does not count.
      {"arbitrary bits of the header id", flip(0, '\x0F'), true},
      {"reserved bits of the header id", flip(1, '\x07'), true},
      {"FSC bit", flip(1, '\x08'), true},
      {"reserved bits after the DSF flag", flip(3, '\x3F'), true},
      {"second subcode block", set(160, '\x00'), true},
      {"second sequence's header", set(12000, '\xFF'), true},
      {"one byte short", [](QByteArray& f) { f.chop(1); }, false},
      {"one byte more", [](QByteArray& f) { f.append('\0'); }, false},
      {"empty", [](QByteArray& f) { f.clear(); }, false},
  };
  for (const Clip& c : kClips) {
    const QByteArray frame = test::ReadBytes(test::ClipPath(c.name)).left(c.frameSize);
    ASSERT_EQ(frame.size(), c.frameSize);
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ": " << k.what);
      QByteArray edited = frame;
      k.edit(edited);
      EXPECT_EQ(IsDvFrame(Bytes(edited)), k.dv);
      EXPECT_EQ(DvFrameSystem(Bytes(edited)), k.dv ? std::optional(c.system) : std::nullopt);
    }
  }
}

TEST(DvFrameRule, BytesOfADvFrameSizeThatAreNoDvFrame) {
  const QByteArray pal = test::ReadBytes(test::ClipPath("raw_pal.dv")).left(144000);
  // A bottom-up 200 x 200 RGB picture whose first row is black: its first
  // bytes read as a header block id of 525/60, the second block's do not.
  QByteArray picture(120000, '\xFF');
  picture.replace(0, 80, QByteArray(80, '\0'));
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"zeros, 525/60 size", QByteArray(120000, '\0')},
      {"zeros, 625/50 size", QByteArray(144000, '\0')},
      {"all ones", QByteArray(144000, '\xFF')},
      {"black first row of a picture", picture},
      {"a 625/50 frame cut to the 525/60 size", pal.left(120000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(IsDvFrame(Bytes(c.bytes)));
  }
}

}  // namespace
}  // namespace tavrin
