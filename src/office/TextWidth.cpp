#include "office/TextWidth.h"

#include <QList>

namespace tavrin {
namespace {

// Advance widths of Arial/Helvetica for the characters 32 to 126, in
// thousandths of an em (the published metrics of the regular face).
constexpr short kAsciiWidths[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // space to /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556,                                // 0 to 9
    278, 278, 584, 584, 584, 556, 1015,                                              // : to @
    667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833,                 // A to M
    722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611,                 // N to Z
    278, 278, 278, 469, 556, 333,                                                    // [ to `
    556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833,                 // a to m
    556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500,                 // n to z
    334, 260, 334, 584,                                                              // { to ~
};
constexpr int kAverageWidth = 556;
constexpr int kWideWidth = 1000;
// The bold face runs about a tenth wider.
constexpr double kBoldFactor = 1.1;

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

double TextWidthPoints(QStringView line, double pointSize, bool bold) {
  long units = 0;
  for (const char32_t c : line.toUcs4()) {
    if (c >= 32 && c <= 126)
      units += kAsciiWidths[c - 32];
    else
      units += IsWide(c) ? kWideWidth : kAverageWidth;
  }
  return double(units) / 1000.0 * pointSize * (bold ? kBoldFactor : 1.0);
}

}  // namespace tavrin
