/*
 * Builds the wide counted strings and the little-endian u32 values that are appended to a growing
 * byte array.
 */
#include "scenes/ScnFormat.h"

namespace tavrin::scn {

void AppendCountedString(QByteArray& out, QStringView text) {
  qsizetype n = std::min(text.size(), kMaxTextUnits);
  // Dropping a trailing high surrogate keeps the cut from splitting a pair, and n stays within the
  // length byte.
  if (n < text.size() && n > 0 && text[n - 1].isHighSurrogate()) --n;
  out.append("\xFF\xFE\xFF", 3);
  out.append(char(n));
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = text[i].unicode();
    out.append(char(u & 0xFF));
    out.append(char(u >> 8));
  }
}

void AppendU32(QByteArray& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.append(char((value >> shift) & 0xFF));
}

}  // namespace tavrin::scn
