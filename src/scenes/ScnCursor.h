#pragma once
// Sequential reading of a scene file with the reader's rules for short data:
// a fixed-size block either arrives whole or ends the reading, a u32 that
// gets fewer than 4 bytes reads as 0, and a counted string that is cut off
// keeps what arrived. Every short read is remembered.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace tavrin {

class ByteSource;

class ScnCursor {
 public:
  explicit ScnCursor(ByteSource& source);

  // Exactly `size` bytes, or false (and what arrived is lost).
  bool Read(std::uint8_t* out, std::size_t size);
  // Little-endian; 0 when fewer than 4 bytes are left.
  std::uint32_t ReadU32();
  // A counted string in any of its forms, by its first byte b:
  //   0                      empty
  //   1..254                 b bytes of 8-bit text
  //   255, u16 w = 0         empty
  //   255, w = 1..1023       w bytes of 8-bit text
  //   255, w = FFFE, n       n = 1..254 UTF-16LE code units; n = 0 or 255 empty
  //   255, any other w       empty
  // 8-bit text is UTF-8 when valid, else Windows-1252 (files made on Windows).
  QString ReadCountedString();

  // Some read found fewer bytes than it needed.
  bool HitEnd() const { return hitEnd_; }
  std::int64_t Offset() const { return offset_; }

 private:
  std::size_t Take(std::uint8_t* out, std::size_t size);
  bool Fill();

  ByteSource& source_;
  std::int64_t size_;
  std::int64_t offset_ = 0;  // of the next byte handed out
  std::vector<std::uint8_t> buffer_;
  std::int64_t bufferStart_ = 0;
  std::size_t bufferLength_ = 0;
  bool hitEnd_ = false;
};

}  // namespace tavrin
