#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrin {

// One place where settings are kept: keys that hold named values and
// subkeys. Key names are paths of names separated by "\", relative to the
// current key. Every operation reports failure instead of throwing.
class TPreferencesMan {
 public:
  virtual ~TPreferencesMan();

  virtual std::optional<QStringList> ValueNames() = 0;
  virtual std::optional<QStringList> KeyNames() = 0;
  // The current key becomes the named subkey; false when it is missing and
  // `create` is false, or when it cannot be created.
  virtual bool OpenKey(const QString& name, bool create) = 0;
  // The current key becomes its parent (never above the store's root).
  virtual bool CloseKey() = 0;
  virtual bool WriteString(const QString& name, const QString& value) = 0;
  virtual std::optional<QString> ReadString(const QString& name) = 0;
  virtual bool DeleteValue(const QString& name) = 0;
  virtual bool WriteBool(const QString& name, bool value) = 0;
  virtual std::optional<bool> ReadBool(const QString& name) = 0;
  virtual bool WriteInteger(const QString& name, qint32 value) = 0;
  virtual std::optional<qint32> ReadInteger(const QString& name) = 0;
  virtual bool WriteDouble(const QString& name, double value) = 0;
  virtual std::optional<double> ReadDouble(const QString& name) = 0;

  // Puts what is held in memory on disk; false with ErrorText when that
  // failed. A store that writes through does nothing here.
  virtual bool Flush() { return true; }
  // Why the last write, open or flush failed in a way the user should hear
  // of (a folder that cannot be written); empty otherwise. Taking it clears it.
  QString TakeError();

 protected:
  void SetError(const QString& text) { error_ = text; }

 private:
  QString error_;
};

}  // namespace tavrin
