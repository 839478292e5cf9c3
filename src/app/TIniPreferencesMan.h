#pragma once
#include "app/TPreferencesMan.h"

namespace tavrin {

// Settings in an ini file beside the program (portable mode), kept as lines
// in memory. A key path P is the section "[P]", the root being "[]" and a
// subkey of P being "[P\name]"; a section's values are its "name=value"
// lines, names compared ignoring case. The file is read by byte-order mark
// and written as UTF-16 LE with a byte-order mark and CR LF.
class TIniPreferencesMan : public TPreferencesMan {
 public:
  // Reads the file when it exists; a missing file starts as the single line
  // "[]". A file that cannot be read leaves the store read-only with the
  // reason in TakeError, so that it is never overwritten by defaults.
  TIniPreferencesMan(const QString& path, bool readOnly);
  // A store over the given lines that never writes a file.
  explicit TIniPreferencesMan(const QStringList& lines);
  // Writes the lines back when they changed (errors are lost here: Flush
  // first to hear of them).
  ~TIniPreferencesMan() override;

  const QStringList& Lines() const { return lines_; }

  std::optional<QStringList> ValueNames() override;
  std::optional<QStringList> KeyNames() override;
  // A missing section is appended at the end of the file after an empty line.
  bool OpenKey(const QString& name, bool create) override;
  bool CloseKey() override;
  // A new name goes at the end of its section, just before the next section
  // line. Names holding "=" or a line break, and values holding a line
  // break, are refused: they would not read back.
  bool WriteString(const QString& name, const QString& value) override;
  std::optional<QString> ReadString(const QString& name) override;
  bool DeleteValue(const QString& name) override;
  // "True" or "False", exactly.
  bool WriteBool(const QString& name, bool value) override;
  std::optional<bool> ReadBool(const QString& name) override;
  // Decimal; a text that is no integer reads as 0.
  bool WriteInteger(const QString& name, qint32 value) override;
  std::optional<qint32> ReadInteger(const QString& name) override;
  // The general number text with the locale's decimal separator; a text
  // that is no number reads as 0.
  bool WriteDouble(const QString& name, double value) override;
  std::optional<double> ReadDouble(const QString& name) override;
  // Writes the file (through a temporary file beside it) when it changed.
  bool Flush() override;

 private:
  qsizetype FindSection(const QString& key) const;
  qsizetype SectionEnd(qsizetype section) const;
  qsizetype FindValue(const QString& name) const;  // line of the name in the current section, or -1

  QString path_;  // empty: in memory only
  QStringList lines_;
  QString key_;
  bool readOnly_ = false;
  bool changed_ = false;
};

}  // namespace tavrin
