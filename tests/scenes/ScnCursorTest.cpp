/*
 * Tests ScnCursor over a MemorySource: every length form of a counted string, numbers and blocks
 * cut short by the end of data, and reads across its internal buffer. For each string case it
 * checks the text, the offset after it and whether the end was hit. When data remains, it reads
 * the next byte to show that the string took neither more nor less than its bytes.
 */
#include "base/ByteSource.h"
#include "scenes/ScnCursor.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

// Cases that hit the end have no "!" after them; consumed then counts every byte up to the end.
struct StringCase {
  const char* name;
  QByteArray bytes;     // a counted string, then "!" as the next byte
  QString text;
  qsizetype consumed;   // bytes taken by the string
  bool hitEnd = false;  // the data ended inside the string
};

// Builds bytes from ints so that values above 0x7F can be written without char casts at each call.
QByteArray B(std::initializer_list<int> bytes) {
  QByteArray b;
  for (int v : bytes) b.append(char(v));
  return b;
}

// A first byte of 1–254 counts 8-bit bytes, decoded as UTF-8 when they form valid UTF-8 and as
// Windows-1252 otherwise. 0xFF is followed by a 16-bit little-endian count, or by FE FF and a
// one-byte count of UTF-16LE units.
TEST(ScnCursor, ReadsEveryFormOfCountedString) {
  const QByteArray narrow1023 = B({0xFF, 0xFF, 0x03}) + QByteArray(1023, 'n');
  const StringCase cases[] = {
      {"0: empty", B({0x00}) + "!", "", 1},
      {"1..254: 8-bit text", B({0x03}) + "abc!", "abc", 4},
      {"254 bytes", B({0xFE}) + QByteArray(254, 'z') + "!", QString(254, u'z'), 255},
      {"8-bit text as UTF-8", B({0x02, 0xC3, 0xA9}) + "!", QString::fromUtf8("\xC3\xA9"), 3},
      {"8-bit text as Windows-1252", B({0x02, 0xE9, 0x80}) + "!", QString::fromUtf8("\xC3\xA9\xE2\x82\xAC"), 3},
      {"8-bit text that looks like a byte-order mark", B({0x02, 0xFF, 0xFE}) + "!",
       QString::fromUtf8("\xC3\xBF\xC3\xBE"), 3},
      {"Windows-1252 that starts like a UTF-8 byte-order mark", B({0x04, 0xEF, 0xBB, 0xBF, 0xE9}) + "!",
       QString::fromUtf8("\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xA9"), 5},
      {"UTF-8 keeps a leading U+FEFF", B({0x04, 0xEF, 0xBB, 0xBF, 'a'}) + "!", QString(QChar(0xFEFF)) + u'a', 5},
      {"255, w = 0: empty", B({0xFF, 0x00, 0x00}) + "!", "", 3},
      {"255, w = 3: 8-bit text", B({0xFF, 0x03, 0x00}) + "xyz!", "xyz", 6},
      {"255, w = 1023", narrow1023 + "!", QString(1023, u'n'), 1026},
      {"255, w = 1024: empty, nothing more read", B({0xFF, 0x00, 0x04}) + "!", "", 3},
      {"wide text", B({0xFF, 0xFE, 0xFF, 0x02, 'h', 0, 0xAC, 0x20}) + "!", QString::fromUtf8("h\xE2\x82\xAC"), 8},
      {"wide, n = 0: empty", B({0xFF, 0xFE, 0xFF, 0x00}) + "!", "", 4},
      {"wide, n = 255: empty, four bytes", B({0xFF, 0xFE, 0xFF, 0xFF}) + "!", "", 4},
      {"short inside 8-bit text", B({0x05}) + "ab", "ab", 3, true},
      {"short inside the length", B({0xFF, 0xFE}), "", 2, true},
      {"short inside the wide count", B({0xFF, 0xFE, 0xFF}), "", 3, true},
      {"short inside a code unit", B({0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 'b', 0, 'c'}), "ab", 9, true},
      {"nothing at all", QByteArray(), "", 0, true},
  };
  // Each case gets a fresh source and cursor, so nothing from an earlier case can leak into the
  // next.
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySource source(c.bytes);
    ScnCursor cursor(source);
    EXPECT_EQ(cursor.ReadCountedString(), c.text);
    EXPECT_EQ(cursor.Offset(), c.consumed);
    EXPECT_EQ(cursor.HitEnd(), c.hitEnd);
    if (!c.hitEnd) {
      std::uint8_t next = 0;
      EXPECT_TRUE(cursor.Read(&next, 1));
      EXPECT_EQ(next, '!');
    }
  }
}

// ReadU32 is little-endian. With only two bytes left it returns 0 and sets HitEnd, and after that
// even a one-byte Read fails.
TEST(ScnCursor, ShortNumbersReadAsZeroAndShortBlocksFail) {
  MemorySource source(B({0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB}));
  ScnCursor cursor(source);
  EXPECT_EQ(cursor.ReadU32(), 0x12345678u);
  EXPECT_FALSE(cursor.HitEnd());
  EXPECT_EQ(cursor.ReadU32(), 0u);  // two bytes left
  EXPECT_TRUE(cursor.HitEnd());
  std::uint8_t block[4];
  EXPECT_FALSE(cursor.Read(block, 1));
}

// 35000 two-byte strings make 70000 bytes, more than a 65536-byte window, so some strings have to
// be read across a refill.
TEST(ScnCursor, ReadsAcrossItsBufferBoundary) {
  // 70000 bytes of 1-byte strings "a": more than one 64 KiB window.
  QByteArray bytes;
  for (int i = 0; i < 35000; ++i) bytes += B({0x01, 'a'});
  MemorySource source(bytes);
  ScnCursor cursor(source);
  for (int i = 0; i < 35000; ++i) ASSERT_EQ(cursor.ReadCountedString(), "a") << i;
  EXPECT_FALSE(cursor.HitEnd());
}

}  // namespace
}  // namespace tavrin
