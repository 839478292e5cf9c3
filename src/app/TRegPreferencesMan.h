#pragma once
#include "app/TPreferencesMan.h"

#include <vector>

namespace tavrin {

// The per-user store ("Normal" mode), standing in for the registry: a key
// is a folder under the user's configuration folder and its values, each a
// text, a 32-bit number or 8 bytes (a double), are kept in order in the
// folder's ".values.json". Key and value names compare ignoring case and
// keep the case they were created with. Every change is written at once.
class TRegPreferencesMan : public TPreferencesMan {
 public:
  // `root` is the folder of the user's "Software" key (the configuration
  // folder); `key` the store's root key under it, such as "Brisko\Tavrin",
  // created unless read-only. When it cannot be opened every operation
  // fails, with the reason in TakeError.
  TRegPreferencesMan(const QString& root, const QString& key, bool readOnly);
  ~TRegPreferencesMan() override;

  static bool KeyExists(const QString& root, const QString& key);
  // Deletes the key with all its subkeys and values.
  static bool DeleteKey(const QString& root, const QString& key);
  static bool HasSubkeys(const QString& root, const QString& key);

  std::optional<QStringList> ValueNames() override;
  std::optional<QStringList> KeyNames() override;  // sorted ignoring case
  bool OpenKey(const QString& name, bool create) override;
  bool CloseKey() override;
  bool WriteString(const QString& name, const QString& value) override;
  std::optional<QString> ReadString(const QString& name) override;  // text values only
  bool DeleteValue(const QString& name) override;
  bool WriteBool(const QString& name, bool value) override;  // a number, 1 or 0
  std::optional<bool> ReadBool(const QString& name) override;
  bool WriteInteger(const QString& name, qint32 value) override;
  std::optional<qint32> ReadInteger(const QString& name) override;  // number values only
  bool WriteDouble(const QString& name, double value) override;     // 8 bytes, the IEEE double
  std::optional<double> ReadDouble(const QString& name) override;   // 8-byte values only

 private:
  struct Entry;
  Entry* Find(const QString& name);
  void LoadValues();
  bool Store(Entry entry);
  bool SaveValues();

  QString folder_;  // the current key's folder; empty when none is open
  int depth_ = 0;   // levels below the store's root key
  bool readOnly_;
  std::vector<Entry> values_;
};

}  // namespace tavrin
