#pragma once
// The inlay as the user sets it: what to show, the personalized templates,
// the font, the anchor, the outline and when to show it, with their
// defaults; and the expansion of the what-to-inlay choice into the two line
// templates that the overlays and the detectors fill per frame.
#include "base/IntRange.h"

#include <QColor>
#include <QString>
#include <cstdint>

namespace tavrin::filters {

enum class TWhatToInlay : std::uint8_t { Datecode = 0, Timecode = 1, Personalized = 2 };

// The bounds of the inlay's settings. The overlay clamps to them; the
// actions that hold the settings and the command line that overrides them
// take the same bounds.
inline constexpr IntRange kInlayPosition{0, 1000};  // thousandths of the picture
inline constexpr IntRange kInlayBorder{0, 5};       // outline width, pixels
inline constexpr IntRange kInlayAlignment{0, 3};    // see PlaceInlay
inline constexpr IntRange kInlayWhat{0, 2};         // TWhatToInlay
inline constexpr IntRange kInlayWhen{0, 3};         // TWhenMode
inline constexpr IntRange kInlayFontPoints{1, 500};
// The words of the TWhatToInlay and TWhenMode values, in value order.
inline constexpr const char* kInlayWhatWords[] = {"datecode", "timecode", "custom"};
inline constexpr const char* kInlayWhenWords[] = {"permanently", "once", "each scene", "each day"};

// A negative size is a character height in pixels, a positive one points
// (at 96 pixels an inch); size -1 ("auto") lets the picture width decide.
struct TInlayFont {
  QString Name = QStringLiteral("Arial");
  int Size = 16;
  QColor Color = Qt::white;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  friend bool operator==(const TInlayFont&, const TInlayFont&) = default;
};

struct TInlaySettings {
  TWhatToInlay What = TWhatToInlay::Datecode;
  QString Perso1 = QStringLiteral("Your template here");
  QString Perso2 = QStringLiteral("with datecode=%D, timecode=%T, etc...");
  QString FormatDatecode1 = QStringLiteral("ddddd");
  QString FormatDatecode2 = QStringLiteral("tt");
  TInlayFont Font;
  int IncrustX = 920;
  int IncrustY = 920;
  int BorderSize = 2;
  std::uint8_t WhenIncrust = 0;
  int DureeIncrustation = 5;  // seconds
  bool DisplayInlay = false;
  bool Deinterlace = false;
  // Not kept between sessions. Lines aligned right: at the default anchor
  // a date longer than its time still ends inside the picture.
  std::uint8_t Alignment = 2;
};

// What personalized templates may show of the video: its name parts and
// the texts of its information panel.
struct TInlayFileFacts {
  QString BaseName;  // %F
  QString Ext;       // %E
  QString Folder;    // %P
  QString Codec;     // %C
  QString Image;     // %I: picture size and aspect
  QString Audio;     // %A
  QString Duration;  // %U
};

struct TLineTemplates {
  QString Line1;
  QString Line2;
  friend bool operator==(const TLineTemplates&, const TLineTemplates&) = default;
};

// The two line templates for `what`; personalized templates are expanded
// with the facts of `file` (the file being burnt, else the file shown) and
// stay as typed without one.
TLineTemplates ExpandInlayTemplates(TWhatToInlay what, const QString& perso1, const QString& perso2,
                                    const TInlayFileFacts* file);
// One personalized template for line 1 or 2: the file's codes replaced,
// "%D" made into that line's date code, "%T" left for the frame.
QString ExpandPersonalizedTemplate(const QString& templ, int line, const TInlayFileFacts& file);

}  // namespace tavrin::filters
