/*
 * Converts a stored font record into a toolkit font and colour, and converts a colour back into
 * the stored 0x00BBGGRR value.
 */
#include "app/KtFont.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>

namespace tavrin {

KtFont KtFont::ToolkitDefault() {
  KtFont font;
  // Only a running GUI application has an application font to ask for; without one, a fixed family
  // name is used.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    const QFont app = QGuiApplication::font();
    font.Name = app.family();
    // pointSize is -1 for a font set in pixels, so the default size of 9 is kept then.
    if (app.pointSize() > 0) font.Size = app.pointSize();
  } else {
    font.Name = QStringLiteral("Sans Serif");
  }
  return font;
}

QFont KtFont::ToQFont() const {
  // Sizes come from stored files; beyond any real text they are capped so
  // that drawing stays bounded.
  constexpr qint32 kLargest = 4096;
  QFont font(Name);
  if (Size > 0) font.setPointSize(qMin(Size, kLargest));
  // A negative Size is a pixel height, so -20 gives 20 pixels and -5000 gives the cap of 4096. A
  // Size of zero sets neither size.
  if (Size < 0) font.setPixelSize(Size < -kLargest ? kLargest : -Size);
  font.setBold(Bold);
  font.setItalic(Italic);
  font.setUnderline(Underline);
  font.setStrikeOut(StrikeOut);
  return font;
}

// Red is the low byte, so 0x0000FF gives red 255 and 0xFF0000 gives blue 255.
QColor KtFont::ToQColor() const { return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF); }

qint32 KtFont::ColorFromQColor(const QColor& color) {
  return qint32(color.red() | (color.green() << 8) | (color.blue() << 16));
}

}  // namespace tavrin
