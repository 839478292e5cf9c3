/*
 * Supplies the program's icon: the desktop theme's icon named "tavrin" when the theme has one,
 * otherwise a QIcon built from five pixmaps painted here. DrawIcon paints a dark rounded strip
 * with a row of white holes along its top and bottom edges, then a light disc in the middle with
 * two hands.
 */
#include "ui/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tavrin::ui {
namespace {

// A film strip with a clock hand: video that knows its recording time.
QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Every coordinate sits on a 64-unit grid scaled by u, so the picture keeps its shape at each
  // size. At 16 pixels u is 0.25, and the 56-unit strip becomes 14 pixels wide.
  const qreal u = size / 64.0;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2b, 0x4f, 0x81));
  p.drawRoundedRect(QRectF(4 * u, 10 * u, 56 * u, 44 * u), 6 * u, 6 * u);
  p.setBrush(Qt::white);
  // Six holes per row, at x = 8, 17, 26, 35, 44 and 53 units. The last one ends at 58, inside the
  // strip's right edge at 60.
  for (int i = 0; i < 6; ++i) {
    p.drawRect(QRectF((8 + i * 9) * u, 13 * u, 5 * u, 4 * u));
    p.drawRect(QRectF((8 + i * 9) * u, 47 * u, 5 * u, 4 * u));
  }
  p.setBrush(QColor(0xa6, 0xca, 0xf0));
  p.drawEllipse(QPointF(32 * u, 32 * u), 11 * u, 11 * u);
  p.setPen(QPen(QColor(0x2b, 0x4f, 0x81), 2.5 * u, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(32 * u, 32 * u), QPointF(32 * u, 24 * u));
  p.drawLine(QPointF(32 * u, 32 * u), QPointF(38 * u, 35 * u));
  return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon = QIcon::fromTheme(QStringLiteral("tavrin"));
  if (!icon.isNull()) return icon;
  // Each size is painted on its own from the grid. QIcon then picks among these pixmaps by the
  // size that is asked for.
  for (const int size : {16, 32, 48, 64, 128}) icon.addPixmap(DrawIcon(size));
  return icon;
}

}  // namespace tavrin::ui
