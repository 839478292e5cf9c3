/*
 * Keeps a tree of settings keys as nested folders under a root folder, each folder holding its
 * key's values in a JSON file. Resolve walks a backslash path through the folders, matching
 * decoded names ignoring case and creating missing levels when allowed. folder_ tracks the open
 * key, and depth_ counts how far OpenKey has gone below the root key so that CloseKey can step
 * back. LoadValues reads the current folder's file into values_ whenever the open key changes.
 * Each write or delete edits values_ through Find and Store, then SaveValues rewrites the whole
 * file, reporting failures through SetError.
 */
#include "app/TRegPreferencesMan.h"

#include "base/IoError.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>

namespace tavrin {

// One named value; only the field that matches kind is meaningful: text for Text, number for
// Number, bytes for Bytes (the eight bytes from WriteDouble).
struct TRegPreferencesMan::Entry {
  enum class Kind { Text, Number, Bytes };
  QString name;
  Kind kind = Kind::Text;
  QString text;
  qint32 number = 0;
  QByteArray bytes;
};

namespace {

// The leading dot hides the file, and because EncodeName escapes a leading dot, no key folder can
// ever take this name.
const QString kValuesFile = QStringLiteral(".values.json");

// Key names may hold any character but "\"; a folder name may not hold "/"
// and must not be hidden (that is where the values live), so those, "%" and
// control characters are written as "%XX".
QString EncodeName(const QString& name) {
  QString encoded;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    // Every escaped character is below 0x100, so two hex digits are enough: "a/b" becomes "a%2Fb"
    // and ".x" becomes "%2Ex", while a dot after the first character stays as it is.
    if (c == u'%' || c == u'/' || c.unicode() < 0x20 || (i == 0 && c == u'.'))
      encoded += u'%' + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
    else
      encoded += c;
  }
  return encoded;
}

// Reverses EncodeName: a "%" followed by two more characters that read as hex becomes that
// character ("a%2Fb" gives "a/b"); any other "%" is kept as it is.
QString DecodeName(const QString& encoded) {
  QString name;
  for (qsizetype i = 0; i < encoded.size(); ++i) {
    bool ok = false;
    const int code = encoded[i] == u'%' && i + 2 < encoded.size() ? encoded.mid(i + 1, 2).toInt(&ok, 16) : 0;
    if (ok) {
      name += QChar(code);
      i += 2;
    } else {
      name += encoded[i];
    }
  }
  return name;
}

QStringList SubFolders(const QString& folder) {
  // Only subfolders are listed, so the values file never shows up as a key.
  return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// The folder of `path` ("a\b", relative to `folder`): existing folders are
// matched ignoring case; missing ones are created when `create` is set.
// Empty when the key does not exist or cannot be created.
QString Resolve(QString folder, const QString& path, bool create) {
  for (const QString& name : path.split(u'\\', Qt::SkipEmptyParts)) {
    QString found;
    // The first subfolder whose decoded name matches wins, so an existing key keeps the case it
    // was stored with.
    for (const QString& sub : SubFolders(folder))
      if (DecodeName(sub).compare(name, Qt::CaseInsensitive) == 0) {
        found = sub;
        break;
      }
    if (found.isEmpty()) {
      if (!create) return {};
      found = EncodeName(name);
      // A new level is created under its encoded name; if it cannot be created, the whole path
      // fails.
      if (!QDir(folder).mkpath(found)) return {};
    }
    folder += u'/' + found;
  }
  return folder;
}

}  // namespace

// In read-only mode nothing is created: a missing root or key leaves folder_ empty with no error
// set, so every later call fails quietly. LoadValues runs in either case and leaves values_ empty
// when folder_ is empty.
TRegPreferencesMan::TRegPreferencesMan(const QString& root, const QString& key, bool readOnly) : readOnly_(readOnly) {
  if (!readOnly && !QDir().mkpath(root)) {
    SetError(IoError(root, QStringLiteral("the folder cannot be created")).Text());
    return;
  }
  folder_ = Resolve(root, key, !readOnly);
  if (folder_.isEmpty() && !readOnly) SetError(IoError(root, QStringLiteral("the settings cannot be created")).Text());
  LoadValues();
}

TRegPreferencesMan::~TRegPreferencesMan() = default;

bool TRegPreferencesMan::KeyExists(const QString& root, const QString& key) {
  // The root is checked first because Resolve with an empty key returns the root path even when
  // that folder is missing.
  return QDir(root).exists() && !Resolve(root, key, false).isEmpty();
}

bool TRegPreferencesMan::DeleteKey(const QString& root, const QString& key) {
  if (!QDir(root).exists()) return false;
  const QString folder = Resolve(root, key, false);
  // With an empty key this resolves to the root folder itself, so the whole store is removed.
  return !folder.isEmpty() && QDir(folder).removeRecursively();
}

bool TRegPreferencesMan::HasSubkeys(const QString& root, const QString& key) {
  if (!QDir(root).exists()) return false;
  const QString folder = Resolve(root, key, false);
  // Subfolders are exactly the subkeys, so any subfolder counts.
  return !folder.isEmpty() && !SubFolders(folder).isEmpty();
}

void TRegPreferencesMan::LoadValues() {
  // Cleared first, so a key without a values file, such as a new one, shows none of the previous
  // key's values.
  values_.clear();
  if (folder_.isEmpty()) return;
  QFile file(folder_ + u'/' + kValuesFile);
  if (!file.open(QIODevice::ReadOnly)) return;
  // An entry that does not hold a known kind of value is skipped, as is a
  // file that is no JSON at all.
  const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).object().value(u"values").toArray();
  for (const QJsonValue& item : entries) {
    const QJsonObject o = item.toObject();
    const QJsonValue data = o.value(u"data");
    Entry e;
    e.name = o.value(u"name").toString();
    const QString type = o.value(u"type").toString();
    // Names compare ignoring case; when the file holds a name twice, the first entry is kept and
    // later ones are skipped, as are entries without a name.
    if (e.name.isEmpty() || Find(e.name)) continue;
    if (type == u"sz" && data.isString()) {
      e.text = data.toString();
    } else if (type == u"dword" && data.isDouble()) {
      e.kind = Entry::Kind::Number;
      // Numbers are stored unsigned (see SaveValues); casting through quint32 restores the sign,
      // so 4294967295 reads back as -1.
      e.number = qint32(quint32(data.toInteger()));
    } else if (type == u"binary" && data.isString()) {
      e.kind = Entry::Kind::Bytes;
      e.bytes = QByteArray::fromHex(data.toString().toLatin1());
    } else {
      continue;
    }
    values_.push_back(std::move(e));
  }
}

// Rewrites the whole file from values_ in list order. QSaveFile replaces the old file only on
// commit, so a failed save leaves the previous file whole, while values_ already holds the change.
bool TRegPreferencesMan::SaveValues() {
  QJsonArray entries;
  for (const Entry& e : values_) {
    QJsonObject o{{"name", e.name}};
    switch (e.kind) {
      case Entry::Kind::Text:
        o.insert(u"type", QStringLiteral("sz"));
        o.insert(u"data", e.text);
        break;
      case Entry::Kind::Number:
        o.insert(u"type", QStringLiteral("dword"));
        // Written as the unsigned pattern, so the JSON holds a non-negative number: -1 becomes
        // 4294967295.
        o.insert(u"data", qint64(quint32(e.number)));
        break;
      case Entry::Kind::Bytes:
        o.insert(u"type", QStringLiteral("binary"));
        o.insert(u"data", QString::fromLatin1(e.bytes.toHex()));
        break;
    }
    entries.append(o);
  }
  QSaveFile file(folder_ + u'/' + kValuesFile);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(QJsonDocument(QJsonObject{{"values", entries}}).toJson()) < 0 || !file.commit()) {
    SetError(IoError(file.fileName(), file.errorString()).Text());
    return false;
  }
  return true;
}

// The pointer points into values_ and is good only until values_ next grows or shrinks.
TRegPreferencesMan::Entry* TRegPreferencesMan::Find(const QString& name) {
  const auto it = std::find_if(values_.begin(), values_.end(), [&name](const Entry& e) {
    return e.name.compare(name, Qt::CaseInsensitive) == 0;
  });
  return it == values_.end() ? nullptr : &*it;
}

bool TRegPreferencesMan::Store(Entry entry) {
  // Refused with no save when read-only, when no key is open, or for an empty name, which
  // LoadValues would skip on reading anyway.
  if (readOnly_ || folder_.isEmpty() || entry.name.isEmpty()) return false;
  if (Entry* existing = Find(entry.name)) {
    // An existing value keeps the case of its first name and is replaced whole, so its kind may
    // change: writing a number over a text makes ReadString give nothing afterwards.
    entry.name = existing->name;
    *existing = std::move(entry);
  } else {
    values_.push_back(std::move(entry));
  }
  return SaveValues();
}

// Names come in list order: file order first, then new names in the order they were first written.
std::optional<QStringList> TRegPreferencesMan::ValueNames() {
  if (folder_.isEmpty()) return std::nullopt;
  QStringList names;
  for (const Entry& e : values_) names.append(e.name);
  return names;
}

std::optional<QStringList> TRegPreferencesMan::KeyNames() {
  if (folder_.isEmpty()) return std::nullopt;
  QStringList names;
  for (const QString& sub : SubFolders(folder_)) names.append(DecodeName(sub));
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return names;
}

bool TRegPreferencesMan::OpenKey(const QString& name, bool create) {
  if (folder_.isEmpty()) return false;
  // `name` is relative to the open key and may hold several levels; creation is never attempted
  // when read-only.
  const QString folder = Resolve(folder_, name, create && !readOnly_);
  if (folder.isEmpty()) {
    // A missing key when not creating is an ordinary false, not an error.
    if (create && !readOnly_) SetError(IoError(folder_, QStringLiteral("a settings key cannot be created")).Text());
    return false;
  }
  folder_ = folder;
  // Counts the levels actually entered so that CloseKey can undo them one at a time: opening "a\b"
  // adds 2 and takes two CloseKey calls to undo.
  depth_ += int(name.split(u'\\', Qt::SkipEmptyParts).size());
  LoadValues();
  return true;
}

bool TRegPreferencesMan::CloseKey() {
  if (folder_.isEmpty()) return false;
  // At the store's root key there is nothing to close, and this still counts as success.
  if (depth_ == 0) return true;
  // Drops the last folder level; encoded names never hold "/", so the last slash is the one that
  // Resolve added for this level.
  folder_ = folder_.left(folder_.lastIndexOf(u'/'));
  --depth_;
  LoadValues();
  return true;
}

bool TRegPreferencesMan::WriteString(const QString& name, const QString& value) {
  Entry e;
  e.name = name;
  e.text = value;
  return Store(std::move(e));
}

std::optional<QString> TRegPreferencesMan::ReadString(const QString& name) {
  const Entry* e = Find(name);
  if (!e || e->kind != Entry::Kind::Text) return std::nullopt;
  return e->text;
}

bool TRegPreferencesMan::DeleteValue(const QString& name) {
  if (readOnly_) return false;
  const Entry* e = Find(name);
  if (!e) return false;
  // Turns the pointer from Find into an index for erase.
  values_.erase(values_.begin() + (e - values_.data()));
  return SaveValues();
}

bool TRegPreferencesMan::WriteBool(const QString& name, bool value) { return WriteInteger(name, value ? 1 : 0); }

std::optional<bool> TRegPreferencesMan::ReadBool(const QString& name) {
  // Only number values count: a text "1" gives nothing.
  const std::optional<qint32> number = ReadInteger(name);
  if (!number) return std::nullopt;
  return *number != 0;
}

bool TRegPreferencesMan::WriteInteger(const QString& name, qint32 value) {
  Entry e;
  e.name = name;
  e.kind = Entry::Kind::Number;
  e.number = value;
  return Store(std::move(e));
}

std::optional<qint32> TRegPreferencesMan::ReadInteger(const QString& name) {
  const Entry* e = Find(name);
  if (!e || e->kind != Entry::Kind::Number) return std::nullopt;
  return e->number;
}

bool TRegPreferencesMan::WriteDouble(const QString& name, double value) {
  Entry e;
  e.name = name;
  e.kind = Entry::Kind::Bytes;
  // The IEEE double in little-endian byte order, as the registry holds it.
  e.bytes.resize(sizeof value);
  qToLittleEndian(value, e.bytes.data());
  return Store(std::move(e));
}

std::optional<double> TRegPreferencesMan::ReadDouble(const QString& name) {
  const Entry* e = Find(name);
  // Any other length gives nothing rather than a partial double.
  if (!e || e->kind != Entry::Kind::Bytes || e->bytes.size() != sizeof(double)) return std::nullopt;
  return qFromLittleEndian<double>(e->bytes.constData());
}

}  // namespace tavrin
