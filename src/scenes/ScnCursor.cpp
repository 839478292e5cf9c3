/*
 * Reads a scene file in order through a 64 KiB window over a ByteSource. Fill loads the window at
 * the current offset, and Take copies bytes out of it, refilling whenever the window runs dry.
 * Read, ReadU32 and ReadCountedString are all built on Take. The first shortfall sets hitEnd_, and
 * it stays set for every later read.
 */
#include "scenes/ScnCursor.h"

#include "base/ByteSource.h"
#include "base/TextFile.h"

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace tavrin {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::uint16_t kWideMark = 0xFFFE;
// The text buffer has this many bytes and also holds up to 254 wide code units (508 bytes), which
// the assert below guarantees.
constexpr std::uint16_t kMaxNarrowLength = 1023;
static_assert(kMaxNarrowLength >= 2 * 254);

QString DecodeNarrow(const std::uint8_t* bytes, std::size_t size) {
  const QByteArrayView view(bytes, qsizetype(size));
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                  QStringConverter::Flag::ConvertInitialBom);
  QString text = utf8(view);
  if (!utf8.hasError()) return text;
  // Windows-1252, as DecodeText reads text that is not UTF-8. A lone 0x80
  // in front (never valid UTF-8) keeps leading bytes such as FF FE from
  // passing for a byte-order mark; its own character is dropped.
  QByteArray guarded(1, char(0x80));
  guarded.append(view);
  return DecodeText(guarded).mid(1);
}

}  // namespace

ScnCursor::ScnCursor(ByteSource& source) : source_(source), size_(source.Size()), buffer_(kBufferSize) {}

bool ScnCursor::Fill() {
  // Returns false at the end of the source or when the source gives nothing. A negative result
  // from ReadAt counts as zero bytes.
  if (offset_ >= size_) return false;
  const std::int64_t want = std::min<std::int64_t>(std::int64_t(kBufferSize), size_ - offset_);
  const std::int64_t got = source_.ReadAt(offset_, buffer_.data(), want);
  bufferStart_ = offset_;
  bufferLength_ = std::size_t(std::max<std::int64_t>(got, 0));
  return bufferLength_ > 0;
}

std::size_t ScnCursor::Take(std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // This is what remains of the window past offset_. It is zero right after construction and at
    // most zero once offset_ has run past the window.
    const std::int64_t inBuffer = std::int64_t(bufferLength_) - (offset_ - bufferStart_);
    if (inBuffer <= 0) {
      if (!Fill()) break;
      continue;
    }
    const std::size_t n = std::min(size - done, std::size_t(inBuffer));
    std::memcpy(out + done, buffer_.data() + (offset_ - bufferStart_), n);
    done += n;
    offset_ += std::int64_t(n);
  }
  if (done < size) hitEnd_ = true;
  return done;
}

bool ScnCursor::Read(std::uint8_t* out, std::size_t size) { return Take(out, size) == size; }

std::uint32_t ScnCursor::ReadU32() {
  std::uint8_t b[4];
  // The bytes that did arrive are still consumed, so the offset moves forward even when 0 is
  // returned.
  if (Take(b, 4) < 4) return 0;
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

QString ScnCursor::ReadCountedString() {
  std::uint8_t first = 0;
  if (Take(&first, 1) < 1 || first == 0) return {};
  std::uint8_t text[kMaxNarrowLength];  // also holds 254 wide code units
  // For b in 1..254, only the bytes that arrived are decoded, so a cut-off string keeps its start.
  if (first < 0xFF) return DecodeNarrow(text, Take(text, first));
  std::uint8_t w[2];
  if (Take(w, 2) < 2) return {};
  // For example, the bytes 10 02 give w = 0x0210 = 528. A w of 0 matches neither test below and
  // gives an empty string.
  const std::uint16_t length = std::uint16_t(w[0] | w[1] << 8);
  if (length >= 1 && length <= kMaxNarrowLength) return DecodeNarrow(text, Take(text, length));
  if (length != kWideMark) return {};
  std::uint8_t units = 0;
  if (Take(&units, 1) < 1 || units == 0 || units == 0xFF) return {};
  // A string cut off inside a code unit keeps the whole units before it.
  const std::size_t got = Take(text, 2 * std::size_t(units)) / 2;
  QString result(qsizetype(got), Qt::Uninitialized);
  // Each code unit is little-endian, with its low byte first.
  for (std::size_t i = 0; i < got; ++i) result[qsizetype(i)] = QChar(char16_t(text[2 * i] | text[2 * i + 1] << 8));
  return result;
}

}  // namespace tavrin
