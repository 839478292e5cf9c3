// Arbitrary bytes as a settings ini file: decoded by byte-order mark, then
// every value and subkey read as every kind, and values written and read
// back in the sections the file already has.
#include "FuzzCheck.h"

#include "app/KtFont.h"
#include "app/PrefsCompound.h"
#include "app/TIniPreferencesMan.h"
#include "base/TextFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

void ReadEverything(tavrin::TIniPreferencesMan& store) {
  const std::optional<QStringList> names = store.ValueNames();
  Check(names.has_value());
  for (const QString& name : *names) {
    Check(store.ReadString(name).has_value());
    store.ReadBool(name);
    Check(store.ReadInteger(name).has_value());
    Check(store.ReadDouble(name).has_value());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Settings files are a few kilobytes; the store looks lines up one by one,
  // which is fine there and slow for files a hundred times larger.
  if (size > 16384) return 0;
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  tavrin::TIniPreferencesMan store(tavrin::SplitLines(tavrin::DecodeText(bytes)));
  ReadEverything(store);

  const QStringList keys = store.KeyNames().value_or(QStringList());
  for (qsizetype i = 0; i < keys.size() && i < 16; ++i) {
    // Every listed subkey is a section of the file and opens as it is.
    Check(store.OpenKey(keys[i], false));
    ReadEverything(store);
    tavrin::ReadStrings(store, QStringLiteral("List"));
    tavrin::KtFont font;
    tavrin::ReadFont(store, QStringLiteral("Font"), font);
    Check(store.WriteString(QStringLiteral("Fuzz"), QStringLiteral("v=1")));
    Check(store.ReadString(QStringLiteral("fuzz")) == QStringLiteral("v=1"));
    Check(tavrin::WriteStrings(store, QStringLiteral("List"), {QStringLiteral("a"), QString()}));
    Check(tavrin::ReadStrings(store, QStringLiteral("List")) == QStringList({QStringLiteral("a"), QString()}));
    // Back to the root: a listed name may span several levels ("a\\b").
    for (qsizetype depth = keys[i].count(u'\\') + 1; depth > 0; --depth) store.CloseKey();
  }
  Check(store.WriteInteger(QStringLiteral("Count"), -7));
  Check(store.ReadInteger(QStringLiteral("COUNT")) == -7);
  return 0;
}
