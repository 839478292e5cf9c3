/*
 * Turns a FourCC into four characters and back, lowest byte first.
 */
#include "base/FourCC.h"

namespace tavrin {

QString FourCCToText(FourCC value) {
  QString text;
  text.reserve(4);
  for (int i = 0; i < 4; ++i) text.append(QChar(char16_t((value >> (8 * i)) & 0xFF)));
  return text;
}

FourCC FourCCFromText(const QString& text) {
  FourCC value = 0;
  for (int i = 0; i < 4; ++i) {
    const char16_t c = i < text.size() ? text[i].unicode() : u' ';
    // Only the low byte of each character is kept.
    value |= FourCC(c & 0xFF) << (8 * i);
  }
  return value;
}

}  // namespace tavrin
