#pragma once
#include <QString>
#include <cstdint>

namespace tavrin {

// A four-character code as AVI files store it: the lowest byte of the value is
// the first character.
using FourCC = std::uint32_t;

constexpr FourCC MakeFourCC(char a, char b, char c, char d) {
  return FourCC(std::uint8_t(a)) | FourCC(std::uint8_t(b)) << 8 | FourCC(std::uint8_t(c)) << 16 |
         FourCC(std::uint8_t(d)) << 24;
}

// The four bytes as Latin-1 characters, low byte first.
QString FourCCToText(FourCC value);
// The first four characters of the text, first one into the lowest byte; a
// shorter text is padded with spaces.
FourCC FourCCFromText(const QString& text);

}  // namespace tavrin
