#pragma once
#include <QtGlobal>

namespace tavrin {

// A rectangle as the program stores it: four signed 32-bit edges, Right and
// Bottom being the first coordinates outside (so the width is Right - Left).
struct KtRect {
  qint32 Left = 0;
  qint32 Top = 0;
  qint32 Right = 0;
  qint32 Bottom = 0;
  friend bool operator==(const KtRect&, const KtRect&) = default;
};

}  // namespace tavrin
