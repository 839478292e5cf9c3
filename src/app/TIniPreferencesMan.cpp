/*
 * Keeps an ini settings file as text lines in memory. Keys are sections named by a backslash path
 * from the root "[]", for example "[\Window]", and values are "name=value" lines. Names and
 * headers match regardless of case. Reads and writes work in the section of the current key, and
 * each change sets changed_. Flush, also run by the destructor, saves only after a change. A file
 * that is too large or unreadable makes the store read-only with an error.
 */
#include "app/TIniPreferencesMan.h"

#include "app/ValueText.h"
#include "base/IoError.h"
#include "base/PendingFile.h"
#include "base/TextFile.h"
#include "base/TextFormat.h"

#include <QFile>
#include <QFileInfo>


namespace tavrin {
namespace {

// Settings files are small; anything near this is not one of ours and is
// not read into memory.
constexpr qint64 kLargestFile = 64ll << 20;

bool IsSectionLine(const QString& line) { return line.startsWith(u'[') && line.endsWith(u']'); }

bool HasLineBreak(const QString& text) { return text.contains(u'\r') || text.contains(u'\n'); }

bool NameIs(const QString& line, const QString& name) {
  const qsizetype equals = line.indexOf(u'=');
  // Only the text before the first "=" is compared: "Width=10" matches "width" but not "Wid". A
  // line without "=" never matches.
  return equals >= 0 && QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0;
}

}  // namespace

TIniPreferencesMan::TIniPreferencesMan(const QString& path, bool readOnly) : path_(path), readOnly_(readOnly) {
  const QFileInfo info(path);
  if (!info.exists()) {
    // The new file is marked changed, so the first Flush creates it even when nothing was written.
    lines_ = {QStringLiteral("[]")};
    changed_ = true;
  } else if (info.size() > kLargestFile) {
    SetError(IoError(path, QStringLiteral("the file is too large for a settings file")).Text());
    readOnly_ = true;
  } else {
    try {
      lines_ = ReadTextLines(path);
    } catch (const IoError& e) {
      SetError(e.Text());
      readOnly_ = true;
    }
  }
  // When read-only and the file has no "[]", this fails and key_ stays empty, so reads at the root
  // find nothing.
  OpenKey(QString(), !readOnly_);
}

// There is no path, so Flush never writes these lines anywhere.
TIniPreferencesMan::TIniPreferencesMan(const QStringList& lines) : lines_(lines) { OpenKey(QString(), true); }

TIniPreferencesMan::~TIniPreferencesMan() { Flush(); }

qsizetype TIniPreferencesMan::FindSection(const QString& key) const {
  const QString header = u'[' + key + u']';
  for (qsizetype i = 0; i < lines_.size(); ++i)
    if (lines_[i].compare(header, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

qsizetype TIniPreferencesMan::SectionEnd(qsizetype section) const {
  qsizetype i = section + 1;
  while (i < lines_.size() && !IsSectionLine(lines_[i])) ++i;
  return i;
}

qsizetype TIniPreferencesMan::FindValue(const QString& name) const {
  const qsizetype section = FindSection(key_);
  if (section < 0) return -1;
  const qsizetype end = SectionEnd(section);
  for (qsizetype i = section + 1; i < end; ++i)
    if (NameIs(lines_[i], name)) return i;
  return -1;
}

std::optional<QStringList> TIniPreferencesMan::ValueNames() {
  const qsizetype section = FindSection(key_);
  if (section < 0) return std::nullopt;
  QStringList names;
  const qsizetype end = SectionEnd(section);
  for (qsizetype i = section + 1; i < end; ++i)
    if (const qsizetype equals = lines_[i].indexOf(u'='); equals >= 0) names.append(lines_[i].left(equals));
  return names;
}

std::optional<QStringList> TIniPreferencesMan::KeyNames() {
  const QString prefix = u'[' + key_ + u'\\';
  QStringList names;
  for (const QString& line : lines_)
    if (IsSectionLine(line) && line.size() > prefix.size() + 1 && line.startsWith(prefix, Qt::CaseInsensitive))
      names.append(line.mid(prefix.size(), line.size() - prefix.size() - 1));
  return names;
}

bool TIniPreferencesMan::OpenKey(const QString& name, bool create) {
  // The root key is the empty path; a subkey adds "\" and its name. An
  // empty name is the current key itself.
  const QString key = name.isEmpty() ? key_ : key_ + u'\\' + name;
  if (HasLineBreak(key)) return false;
  if (FindSection(key) < 0) {
    if (!create || readOnly_) return false;
    // The new section is appended after a blank line and becomes the current key, so each OpenKey
    // nests one level deeper until CloseKey.
    lines_.append(QString());
    lines_.append(u'[' + key + u']');
    changed_ = true;
  }
  key_ = key;
  return true;
}

bool TIniPreferencesMan::CloseKey() {
  // Drops the last path part: "\A\B" becomes "\A", "\A" becomes "", and the root stays "".
  key_ = key_.left(qMax<qsizetype>(0, key_.lastIndexOf(u'\\')));
  return true;
}

bool TIniPreferencesMan::WriteString(const QString& name, const QString& value) {
  // An "=" in the name or a line break anywhere could not be read back from a single line, so such
  // writes are refused.
  if (readOnly_ || name.contains(u'=') || HasLineBreak(name) || HasLineBreak(value)) return false;
  const qsizetype section = FindSection(key_);
  if (section < 0) return false;
  const QString line = name + u'=' + value;
  if (const qsizetype existing = FindValue(name); existing >= 0) {
    // An identical line leaves changed_ alone, so it causes no save.
    if (lines_[existing] == line) return true;
    lines_[existing] = line;
  } else {
    lines_.insert(SectionEnd(section), line);
  }
  changed_ = true;
  return true;
}

std::optional<QString> TIniPreferencesMan::ReadString(const QString& name) {
  const qsizetype line = FindValue(name);
  if (line < 0) return std::nullopt;
  // Everything after the first "=" is the value, so "Path=a=b" reads "a=b".
  return lines_[line].mid(lines_[line].indexOf(u'=') + 1);
}

bool TIniPreferencesMan::DeleteValue(const QString& name) {
  if (readOnly_) return false;
  const qsizetype line = FindValue(name);
  if (line < 0) return false;
  lines_.removeAt(line);
  changed_ = true;
  return true;
}

bool TIniPreferencesMan::WriteBool(const QString& name, bool value) {
  return WriteString(name, valuetext::ScriptBoolean(value));
}

std::optional<bool> TIniPreferencesMan::ReadBool(const QString& name) {
  const std::optional<QString> text = ReadString(name);
  // Only the exact spellings "True" and "False" count. "true" or "1" reads as missing, and the
  // caller's default is used.
  if (text == u"True") return true;
  if (text == u"False") return false;
  return std::nullopt;
}

bool TIniPreferencesMan::WriteInteger(const QString& name, qint32 value) {
  return WriteString(name, QString::number(value));
}

std::optional<qint32> TIniPreferencesMan::ReadInteger(const QString& name) {
  const std::optional<QString> text = ReadString(name);
  if (!text) return std::nullopt;
  // A present but malformed number reads as 0, not as missing, so the caller's default does not
  // apply.
  return valuetext::ParseInteger(*text).value_or(0);
}

bool TIniPreferencesMan::WriteDouble(const QString& name, double value) { return WriteString(name, FloatToStr(value)); }

std::optional<double> TIniPreferencesMan::ReadDouble(const QString& name) {
  const std::optional<QString> text = ReadString(name);
  if (!text) return std::nullopt;
  return TryStrToFloat(*text).value_or(0.0);
}

bool TIniPreferencesMan::Flush() {
  // With no path, in read-only mode, or without changes, nothing is written and the result is
  // success.
  if (path_.isEmpty() || readOnly_ || !changed_) return true;
  // Written beside the file and then moved over it, so that a failure on
  // the way leaves the previous settings whole.
  try {
    PendingFile pending(path_);
    WriteTextFile(pending.TempPath(), lines_, TextEncoding::Utf16LE);
    pending.Commit();
  } catch (const IoError& e) {
    SetError(e.Text());
    return false;
  }
  // changed_ is cleared only after a successful commit, so a failed save is tried again at the
  // next Flush, including the one in the destructor.
  changed_ = false;
  return true;
}

}  // namespace tavrin
