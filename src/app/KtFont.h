#pragma once
#include <QString>

class QColor;
class QFont;

namespace tavrin {

// A font as settings keep it: what the stored files hold for a font, colour
// included. Colours are in the platform's colour value form 0x00BBGGRR.
struct KtFont {
  QString Name;
  qint32 Size = 9;  // points; a negative size is a height in pixels
  qint32 Color = 0;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  qint32 Charset = 1;  // the "default" character set
  qint32 Pitch = 0;    // default pitch
  qint32 PixelsPerInch = 96;

  // The toolkit's default font: the application font when a GUI
  // application runs, black.
  static KtFont ToolkitDefault();

  QFont ToQFont() const;
  QColor ToQColor() const;
  static qint32 ColorFromQColor(const QColor& color);

  friend bool operator==(const KtFont&, const KtFont&) = default;
};

}  // namespace tavrin
