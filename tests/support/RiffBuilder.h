#pragma once
// Builds small RIFF files byte by byte, so a test can show exactly the
// structure it is about (pad bytes, lying sizes, odd lists).
#include <QByteArray>
#include <cstdint>
#include <initializer_list>

namespace tavrin::test {

QByteArray Le16(std::uint16_t v);
QByteArray Le32(std::uint32_t v);

// id, size, payload, pad byte when the size is odd.
QByteArray Chunk(const char* id, const QByteArray& payload);
// id, an explicit (possibly false) size, payload; no pad byte.
QByteArray ChunkWithSize(const char* id, std::uint32_t size, const QByteArray& payload);
// "LIST" (or "RIFF") with its type and children.
QByteArray List(const char* type, std::initializer_list<QByteArray> children);
QByteArray Riff(const char* form, std::initializer_list<QByteArray> children);

// AVISTREAMHEADER (56 bytes) with the given type, handler, scale and rate.
QByteArray StreamHeader(const char* type, const char* handler, std::uint32_t scale, std::uint32_t rate,
                        std::uint32_t length = 0);
// BITMAPINFOHEADER (40 bytes).
QByteArray BitmapInfo(int width, int height, const char* compression);
// WAVEFORMATEX (18 bytes) for PCM.
QByteArray PcmFormat(int channels, int rate, int bits);

// A small type 2 DV AVI built by hand: "vids" with a 40-byte BITMAPINFOHEADER
// and a DVINFO of 0x11 bytes, PCM "auds", an INFO list with an ISFT text of
// odd length ("Made by hand" and its terminator), one 144-byte frame in
// "movi" and a 16-byte "idx1". 568 bytes.
QByteArray SmallType2Avi(const char* handler = "dvsd");

}  // namespace tavrin::test
