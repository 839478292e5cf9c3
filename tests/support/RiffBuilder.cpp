/*
 * Builds RIFF byte strings for tests from small pieces. Integers are written low byte first. Each
 * chunk is its four-character id, a 32-bit size and the payload. Container nests finished children
 * under a LIST or RIFF header and takes its size from the assembled body, so building goes from
 * the leaves outward. SmallType2Avi puts these together into a small AVI with fixed stream
 * headers, format blocks, an INFO list, one movi chunk and an index.
 */
#include "RiffBuilder.h"

#include <cstring>

namespace tavrin::test {

// Low byte first: 0x1234 becomes the bytes 0x34, 0x12.
QByteArray Le16(std::uint16_t v) {
  QByteArray b(2, '\0');
  b[0] = char(v);
  b[1] = char(v >> 8);
  return b;
}

QByteArray Le32(std::uint32_t v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = char(v >> (8 * i));
  return b;
}

// The declared size is taken as given and need not match the payload, and no pad byte is added.
QByteArray ChunkWithSize(const char* id, std::uint32_t size, const QByteArray& payload) {
  return QByteArray(id, 4) + Le32(size) + payload;
}

QByteArray Chunk(const char* id, const QByteArray& payload) {
  QByteArray c = ChunkWithSize(id, std::uint32_t(payload.size()), payload);
  // An odd-sized payload is followed by a pad byte that its size does not count. The 13-byte ISFT
  // text has size 13 and takes 14 bytes after the header.
  if (payload.size() & 1) c.append('\0');
  return c;
}

// The container's size covers its four-byte type and all of its children.
static QByteArray Container(const char* id, const char* type, std::initializer_list<QByteArray> children) {
  QByteArray body(type, 4);
  for (const QByteArray& c : children) body += c;
  return Chunk(id, body);
}

QByteArray List(const char* type, std::initializer_list<QByteArray> children) {
  return Container("LIST", type, children);
}

QByteArray Riff(const char* form, std::initializer_list<QByteArray> children) {
  return Container("RIFF", form, children);
}

QByteArray StreamHeader(const char* type, const char* handler, std::uint32_t scale, std::uint32_t rate,
                        std::uint32_t length) {
  // A 56-byte header of zeros, with the type at 0, the handler at 4, the scale at 20, the rate at
  // 24 and the length at 32.
  QByteArray h(56, '\0');
  std::memcpy(h.data(), type, 4);
  std::memcpy(h.data() + 4, handler, 4);
  h.replace(20, 4, Le32(scale));
  h.replace(24, 4, Le32(rate));
  h.replace(32, 4, Le32(length));
  return h;
}

QByteArray BitmapInfo(int width, int height, const char* compression) {
  // A 40-byte bitmap header with 1 plane and 24 bits per pixel. The image size field is width
  // times height times 3, so 720 by 576 gives 1244160.
  QByteArray b = Le32(40) + Le32(std::uint32_t(width)) + Le32(std::uint32_t(height)) + Le16(1) + Le16(24);
  b += QByteArray(compression, 4);
  b += Le32(std::uint32_t(width * height * 3)) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
  return b;
}

QByteArray PcmFormat(int channels, int rate, int bits) {
  // With 2 channels of 16 bits the block align is 4 and the byte rate is 48000 times 4, or 192000.
  // A trailing 16-bit zero ends the block.
  const int align = channels * bits / 8;
  return Le16(1) + Le16(std::uint16_t(channels)) + Le32(std::uint32_t(rate)) + Le32(std::uint32_t(rate * align)) +
         Le16(std::uint16_t(align)) + Le16(std::uint16_t(bits)) + Le16(0);
}

// `handler` goes into the video stream header only. The video format block has 32 extra bytes
// after the bitmap header, and movi holds a single 144-byte 00dc chunk.
QByteArray SmallType2Avi(const char* handler) {
  return Riff("AVI ", {List("hdrl", {Chunk("avih", QByteArray(56, '\0')),
                                     List("strl", {Chunk("strh", StreamHeader("vids", handler, 1, 25, 2)),
                                                   Chunk("strf", BitmapInfo(720, 576, "dvsd") + QByteArray(32, '\x11'))}),
                                     List("strl", {Chunk("strh", StreamHeader("auds", "\0\0\0\0", 1, 48000)),
                                                   Chunk("strf", PcmFormat(2, 48000, 16))})}),
                       List("INFO", {Chunk("ISFT", QByteArray("Made by hand", 13))}),
                       List("movi", {Chunk("00dc", QByteArray(144, '\x22'))}),
                       Chunk("idx1", QByteArray(16, '\0'))});
}

}  // namespace tavrin::test
