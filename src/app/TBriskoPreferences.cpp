/*
 * Picks and owns the store that settings go to: the per-user store, an ini file beside the
 * program, or nothing. Every typed read and write is forwarded to that store, and reads fall back
 * to the caller's default. Load chooses the mode at start, and SaveOnClose writes the header
 * values at the close. Both go through SwitchTo, which flushes and replaces the store, reports its
 * errors and, unless read-only, deletes the other modes' stores. Until then the store keeps
 * nothing.
 */
#include "app/TBriskoPreferences.h"

#include "app/PrefsCompound.h"
#include "app/TIniPreferencesMan.h"
#include "app/TNonePreferencesMan.h"
#include "app/TRegPreferencesMan.h"
#include "base/DateFormat.h"
#include "base/DateTime.h"
#include "base/Paths.h"
#include "base/TextFormat.h"
#include "base/Version.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace tavrin {

TBriskoPreferences::Locations TBriskoPreferences::Locations::Default() {
  return {QCoreApplication::applicationFilePath(),
          QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)};
}

TBriskoPreferences::TBriskoPreferences(const Locations& locations, QObject* parent)
    : QObject(parent),
      locations_(locations),
      titre_(QString::fromUtf8(kProgramName)),
      version_(QString::fromUtf8(kProgramText) + QStringLiteral(" by  Brisko")),
      store_(std::make_unique<TNonePreferencesMan>()) {}

TBriskoPreferences::~TBriskoPreferences() = default;

QString TBriskoPreferences::ProgramFolder() const { return ExtractFilePath(locations_.ProgramPath); }

// Example: program "/opt/t/tavrin" with Titre "Tavrin" gives "/opt/t/Tavrin.ini", since
// ProgramFolder keeps its trailing "/".
QString TBriskoPreferences::IniPath() const { return ProgramFolder() + titre_ + QStringLiteral(".ini"); }

QString TBriskoPreferences::UserKey() const { return QStringLiteral("Brisko\\") + titre_; }

void TBriskoPreferences::SetMode(PrefsMode mode) {
  if (mode != mode_) SwitchTo(mode);
}

void TBriskoPreferences::FlushStore() {
  // Both checks matter. A failed flush with no error text still calls OnError, with an empty
  // string, and an error left from earlier is reported even after a good flush.
  const bool flushed = store_->Flush();
  const QString error = store_->TakeError();
  if ((!flushed || !error.isEmpty()) && OnError) OnError(error);
}

void TBriskoPreferences::SwitchTo(PrefsMode mode) {
  FlushStore();
  // The old store is destroyed before the new one opens, so an ini store's destructor, which
  // flushes again, is done with the file before it is read anew.
  store_.reset();
  switch (mode) {
    case PrefsMode::Registry:
      store_ = std::make_unique<TRegPreferencesMan>(locations_.UserStoreRoot, UserKey(), readOnly_);
      break;
    case PrefsMode::Ini:
      store_ = std::make_unique<TIniPreferencesMan>(IniPath(), readOnly_);
      break;
    case PrefsMode::None:
      store_ = std::make_unique<TNonePreferencesMan>();
      break;
  }
  mode_ = mode;
  // Errors from opening the new store, such as an ini file that is too large or unreadable, reach
  // OnError here.
  if (const QString error = store_->TakeError(); !error.isEmpty() && OnError) OnError(error);
  previousFolder_.clear();
  // This is read at opening, before a save rewrites ExeName. A missing value gives an empty
  // folder.
  if (mode == PrefsMode::Ini) previousFolder_ = ExtractFilePath(store_->ReadString(QStringLiteral("ExeName")).value_or(QString()));
  if (OnChangeMode) OnChangeMode(mode);
  // In read-only mode the store is replaced in memory only, and nothing on disk is deleted.
  if (readOnly_) return;
  // The other stores go, so that the next start finds this mode again.
  if (mode != PrefsMode::Ini && QFile::exists(IniPath())) QFile::remove(IniPath());
  if (mode != PrefsMode::Registry) {
    const QString& root = locations_.UserStoreRoot;
    // The "Brisko" key itself goes only when nothing else is left under it.
    TRegPreferencesMan::DeleteKey(root, UserKey());
    const QString maker = QStringLiteral("Brisko");
    if (TRegPreferencesMan::KeyExists(root, maker) && !TRegPreferencesMan::HasSubkeys(root, maker))
      TRegPreferencesMan::DeleteKey(root, maker);
  }
}

void TBriskoPreferences::Load() {
  PrefsMode mode = PrefsMode::None;
  // The ini file wins when both exist, so a program folder copied with its ini keeps its portable
  // settings.
  if (QFile::exists(IniPath()))
    mode = PrefsMode::Ini;
  else if (TRegPreferencesMan::KeyExists(locations_.UserStoreRoot, UserKey()))
    mode = PrefsMode::Registry;
  SwitchTo(mode);
  if (OnLoadPrefs) OnLoadPrefs();
}

bool TBriskoPreferences::SaveOnClose(const ModeChooser& choose) {
  // A second call returns true without asking or writing again.
  if (saved_ || readOnly_) return true;
  if (mode_ == PrefsMode::None) {
    const std::optional<PrefsMode> choice =
        choose ? choose(Format(QStringLiteral("Saving the preferences of %s"), {titre_})) : std::nullopt;
    if (!choice) return false;
    SwitchTo(*choice);
  }
  // This is checked again because the chooser may answer None. In that case nothing is written,
  // but the close goes ahead and counts as saved.
  if (mode_ != PrefsMode::None) {
    WriteString(QStringLiteral("Version"), version_);
    WriteString(QStringLiteral("Last saving"),
                FormatDateTime(QStringLiteral("yyyy/mm/dd hh:mm:ss"), Now()).value_or(QString()));
    // At the next start in ini mode, SwitchTo reads this back as PreviousProgramFolder.
    WriteString(QStringLiteral("ExeName"), locations_.ProgramPath);
    if (OnSavePrefs) OnSavePrefs();
  }
  FlushStore();
  // saved_ is set even when the flush failed; that failure only reaches OnError.
  saved_ = true;
  return true;
}

bool TBriskoPreferences::OpenKey(const QString& name, bool create) { return store_->OpenKey(name, create); }

bool TBriskoPreferences::CloseKey() { return store_->CloseKey(); }

std::optional<QStringList> TBriskoPreferences::ValueNames() { return store_->ValueNames(); }

std::optional<QStringList> TBriskoPreferences::KeyNames() { return store_->KeyNames(); }

bool TBriskoPreferences::DeleteValue(const QString& name) { return store_->DeleteValue(name); }

QString TBriskoPreferences::ReadString(const QString& name, const QString& def) {
  return store_->ReadString(name).value_or(def);
}

qint32 TBriskoPreferences::ReadInteger(const QString& name, qint32 def) {
  return store_->ReadInteger(name).value_or(def);
}

double TBriskoPreferences::ReadDouble(const QString& name, double def) {
  return store_->ReadDouble(name).value_or(def);
}

bool TBriskoPreferences::ReadBool(const QString& name, bool def) { return store_->ReadBool(name).value_or(def); }

QStringList TBriskoPreferences::ReadStrings(const QString& name, const QStringList& def) {
  return tavrin::ReadStrings(*store_, name).value_or(def);
}

KtFont TBriskoPreferences::ReadFont(const QString& name, const KtFont& def) {
  // The helper starts from def, so whatever it does not set keeps the default. The same holds for
  // ReadRect.
  KtFont font = def;
  tavrin::ReadFont(*store_, name, font);
  return font;
}

KtRect TBriskoPreferences::ReadRect(const QString& name, const KtRect& def) {
  KtRect rect = def;
  tavrin::ReadRect(*store_, name, rect);
  return rect;
}

bool TBriskoPreferences::WriteString(const QString& name, const QString& value) {
  return store_->WriteString(name, value);
}

bool TBriskoPreferences::WriteInteger(const QString& name, qint32 value) { return store_->WriteInteger(name, value); }

bool TBriskoPreferences::WriteDouble(const QString& name, double value) { return store_->WriteDouble(name, value); }

bool TBriskoPreferences::WriteBool(const QString& name, bool value) { return store_->WriteBool(name, value); }

bool TBriskoPreferences::WriteStrings(const QString& name, const QStringList& items) {
  return tavrin::WriteStrings(*store_, name, items);
}

bool TBriskoPreferences::WriteFont(const QString& name, const KtFont& font) {
  return tavrin::WriteFont(*store_, name, font);
}

bool TBriskoPreferences::WriteRect(const QString& name, const KtRect& rect) {
  return tavrin::WriteRect(*store_, name, rect);
}

}  // namespace tavrin
