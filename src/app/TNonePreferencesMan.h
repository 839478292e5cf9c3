/*
 * Every read gives nullopt, and every write, delete, open or close gives false, so callers take
 * their failure paths. SetError is never called, so TakeError stays empty. Flush is not overridden
 * and keeps the base's true.
 */
#pragma once
#include "app/TPreferencesMan.h"

namespace tavrin {

// The store of a user who keeps no settings: every operation fails.
class TNonePreferencesMan : public TPreferencesMan {
 public:
  std::optional<QStringList> ValueNames() override { return std::nullopt; }
  std::optional<QStringList> KeyNames() override { return std::nullopt; }
  // Fails even with create set, so no key ever becomes current.
  bool OpenKey(const QString&, bool) override { return false; }
  bool CloseKey() override { return false; }
  bool WriteString(const QString&, const QString&) override { return false; }
  std::optional<QString> ReadString(const QString&) override { return std::nullopt; }
  bool DeleteValue(const QString&) override { return false; }
  bool WriteBool(const QString&, bool) override { return false; }
  std::optional<bool> ReadBool(const QString&) override { return std::nullopt; }
  bool WriteInteger(const QString&, qint32) override { return false; }
  std::optional<qint32> ReadInteger(const QString&) override { return std::nullopt; }
  bool WriteDouble(const QString&, double) override { return false; }
  std::optional<double> ReadDouble(const QString&) override { return std::nullopt; }
};

}  // namespace tavrin
