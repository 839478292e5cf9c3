#pragma once
// Sequential reading of a RIFF chunk tree over a ByteSource: a position that
// reads and skips forward, the way the header walkers move through a file.
#include "base/ByteSource.h"
#include "base/FourCC.h"

#include <cstdint>
#include <cstring>

namespace tavrin::avi {

inline constexpr FourCC kRiff = MakeFourCC('R', 'I', 'F', 'F');
inline constexpr FourCC kList = MakeFourCC('L', 'I', 'S', 'T');
inline constexpr FourCC kHdrl = MakeFourCC('h', 'd', 'r', 'l');
inline constexpr FourCC kStrl = MakeFourCC('s', 't', 'r', 'l');
inline constexpr FourCC kStrh = MakeFourCC('s', 't', 'r', 'h');
inline constexpr FourCC kStrf = MakeFourCC('s', 't', 'r', 'f');
inline constexpr FourCC kAvih = MakeFourCC('a', 'v', 'i', 'h');
inline constexpr FourCC kMovi = MakeFourCC('m', 'o', 'v', 'i');
inline constexpr FourCC kIndx = MakeFourCC('i', 'n', 'd', 'x');
inline constexpr FourCC kVids = MakeFourCC('v', 'i', 'd', 's');
inline constexpr FourCC kAuds = MakeFourCC('a', 'u', 'd', 's');
inline constexpr FourCC kIavs = MakeFourCC('i', 'a', 'v', 's');

// Nested lists deeper than this are passed over like plain chunks: real AVI
// files nest four levels, and a crafted file must not exhaust the stack.
inline constexpr int kMaxListDepth = 64;

inline std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint64_t Le64(const std::uint8_t* p) { return Le32(p) | std::uint64_t(Le32(p + 4)) << 32; }

class RiffCursor {
 public:
  explicit RiffCursor(ByteSource& source) : source_(source), size_(source.Size()) {}

  std::int64_t Position() const { return pos_; }
  std::int64_t FileSize() const { return size_; }
  std::int64_t BytesLeft() const { return pos_ < size_ ? size_ - pos_ : 0; }
  void Seek(std::int64_t pos) { pos_ = pos; }
  void Skip(std::int64_t count) { pos_ += count; }

  // Reads exactly `count` bytes and moves past what arrived; false on a short read.
  bool Read(void* buffer, std::int64_t count) {
    const std::int64_t n = source_.ReadAt(pos_, buffer, count);
    pos_ += n;
    return n == count;
  }
  bool ReadU32(std::uint32_t* value) {
    std::uint8_t b[4];
    if (!Read(b, 4)) return false;
    *value = Le32(b);
    return true;
  }

 private:
  ByteSource& source_;
  std::int64_t size_;
  std::int64_t pos_ = 0;
};

}  // namespace tavrin::avi
