/*
 * Stores string lists, fonts and rectangles as groups of values, each group in a subkey named
 * after the value, through a TPreferencesMan. InSubkey opens the subkey, runs the body and closes
 * it again, so every function leaves the store in the key it started from. Writers create the
 * subkey. Readers only overwrite a field when its value reads back, so the caller's values act as
 * defaults.
 */
#include "app/PrefsCompound.h"

#include "app/KtFont.h"
#include "app/KtRect.h"
#include "app/TPreferencesMan.h"

namespace tavrin {
namespace {

// Runs `body` inside the subkey `name` and returns to the current key.
template <class Body>
bool InSubkey(TPreferencesMan& store, const QString& name, bool create, Body body) {
  // When the subkey cannot be opened, the body does not run and no CloseKey is needed, so the
  // current key is unchanged.
  if (!store.OpenKey(name, create)) return false;
  const bool ok = body();
  // CloseKey runs whatever the body returned, so that the caller's later reads and writes go to
  // its own key.
  store.CloseKey();
  return ok;
}

void ReadInto(TPreferencesMan& store, const QString& name, qint32& field) {
  // A missing or unreadable value leaves the field as it was.
  if (const auto v = store.ReadInteger(name)) field = *v;
}

void ReadInto(TPreferencesMan& store, const QString& name, bool& field) {
  if (const auto v = store.ReadBool(name)) field = *v;
}

}  // namespace

bool WriteStrings(TPreferencesMan& store, const QString& name, const QStringList& items) {
  return InSubkey(store, name, true, [&] {
    // Old values are deleted first, so writing 2 items after 4 leaves String0 and String1 only,
    // with no String2 or String3 left behind.
    for (const QString& old : store.ValueNames().value_or(QStringList())) store.DeleteValue(old);
    bool ok = true;
    // A failed write does not stop the loop; the remaining items are still written and the result
    // is false.
    for (qsizetype i = 0; i < items.size(); ++i)
      if (!store.WriteString(QStringLiteral("String%1").arg(i), items[i])) ok = false;
    return ok;
  });
}

std::optional<QStringList> ReadStrings(TPreferencesMan& store, const QString& name) {
  std::optional<QStringList> items;
  InSubkey(store, name, false, [&] {
    const std::optional<QStringList> names = store.ValueNames();
    // A subkey whose names cannot be listed gives no list at all, while an empty subkey gives an
    // empty list.
    if (!names) return false;
    items.emplace();
    for (const QString& valueName : *names)
      if (const auto item = store.ReadString(valueName)) items->append(*item);
    return true;
  });
  return items;
}

bool WriteFont(TPreferencesMan& store, const QString& name, const KtFont& font) {
  return InSubkey(store, name, true, [&] {
    // The single & evaluates every write even after one fails, so as many fields as possible are
    // stored.
    return store.WriteInteger(QStringLiteral("Charset"), font.Charset) &
           store.WriteInteger(QStringLiteral("Color"), font.Color) &
           store.WriteString(QStringLiteral("Name"), font.Name) &
           store.WriteInteger(QStringLiteral("Pitch"), font.Pitch) &
           store.WriteInteger(QStringLiteral("PixelsperInch"), font.PixelsPerInch) &
           store.WriteInteger(QStringLiteral("Size"), font.Size) &
           store.WriteBool(QStringLiteral("Bold"), font.Bold) &
           store.WriteBool(QStringLiteral("Italic"), font.Italic) &
           store.WriteBool(QStringLiteral("StrikeOut"), font.StrikeOut) &
           store.WriteBool(QStringLiteral("Underline"), font.Underline);
  });
}

bool ReadFont(TPreferencesMan& store, const QString& name, KtFont& font) {
  return InSubkey(store, name, false, [&] {
    ReadInto(store, QStringLiteral("Charset"), font.Charset);
    ReadInto(store, QStringLiteral("Color"), font.Color);
    if (const auto v = store.ReadString(QStringLiteral("Name"))) font.Name = *v;
    ReadInto(store, QStringLiteral("Pitch"), font.Pitch);
    ReadInto(store, QStringLiteral("PixelsperInch"), font.PixelsPerInch);
    ReadInto(store, QStringLiteral("Size"), font.Size);
    ReadInto(store, QStringLiteral("Bold"), font.Bold);
    ReadInto(store, QStringLiteral("Italic"), font.Italic);
    ReadInto(store, QStringLiteral("StrikeOut"), font.StrikeOut);
    ReadInto(store, QStringLiteral("Underline"), font.Underline);
    // This gives true even when every value is missing; only a missing subkey gives false.
    return true;
  });
}

bool WriteRect(TPreferencesMan& store, const QString& name, const KtRect& rect) {
  return InSubkey(store, name, true, [&] {
    // As with fonts, & makes all four edges be written even after a failure.
    return store.WriteInteger(QStringLiteral("Left"), rect.Left) & store.WriteInteger(QStringLiteral("Top"), rect.Top) &
           store.WriteInteger(QStringLiteral("Right"), rect.Right) &
           store.WriteInteger(QStringLiteral("Bottom"), rect.Bottom);
  });
}

bool ReadRect(TPreferencesMan& store, const QString& name, KtRect& rect) {
  return InSubkey(store, name, false, [&] {
    ReadInto(store, QStringLiteral("Left"), rect.Left);
    ReadInto(store, QStringLiteral("Top"), rect.Top);
    ReadInto(store, QStringLiteral("Right"), rect.Right);
    ReadInto(store, QStringLiteral("Bottom"), rect.Bottom);
    return true;
  });
}

}  // namespace tavrin
