#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// Values made of several stored values, each kept in a subkey named by the
// value's name, through any store.
namespace tavrin {

class TPreferencesMan;
struct KtFont;
struct KtRect;

// Items as "String0", "String1", ...; writing first deletes every value of
// the subkey. Reading gives the subkey's values in the store's order.
bool WriteStrings(TPreferencesMan& store, const QString& name, const QStringList& items);
std::optional<QStringList> ReadStrings(TPreferencesMan& store, const QString& name);

// "Charset", "Color", "Name", "Pitch", "PixelsperInch", "Size", "Bold",
// "Italic", "StrikeOut", "Underline". Reading keeps the field of `font` for
// each value that is missing or unreadable; false when the subkey is missing.
bool WriteFont(TPreferencesMan& store, const QString& name, const KtFont& font);
bool ReadFont(TPreferencesMan& store, const QString& name, KtFont& font);

// "Left", "Top", "Right", "Bottom"; reading as for fonts.
bool WriteRect(TPreferencesMan& store, const QString& name, const KtRect& rect);
bool ReadRect(TPreferencesMan& store, const QString& name, KtRect& rect);

}  // namespace tavrin
