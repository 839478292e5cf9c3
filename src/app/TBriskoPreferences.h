#pragma once
#include "app/KtFont.h"
#include "app/KtRect.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tavrin {

class TPreferencesMan;

// Where settings are kept between runs.
enum class PrefsMode : quint8 {
  Registry = 0,  // the per-user store ("Normal")
  Ini = 1,       // an ini file beside the program ("Portable")
  None = 2,      // nowhere: not chosen yet, or the user keeps nothing
};

// The program's settings: picks the store at start (an ini file beside the
// program wins over the per-user store), hands out typed reads with a
// default and typed writes in the current key, and at the close of the
// main window asks where to save when nothing was chosen yet. Choosing a
// mode deletes the stores of the other modes.
class TBriskoPreferences : public QObject {
 public:
  struct Locations {
    QString ProgramPath;    // the executable; the ini file lies beside it
    QString UserStoreRoot;  // the folder of the per-user "Software" key
    // The running executable and the user's configuration folder.
    static Locations Default();
  };

  explicit TBriskoPreferences(const Locations& locations = Locations::Default(), QObject* parent = nullptr);
  ~TBriskoPreferences() override;

  std::function<void(PrefsMode mode)> OnChangeMode;
  std::function<void()> OnLoadPrefs;
  std::function<void()> OnSavePrefs;
  // A store that cannot be written (a folder without write permission...).
  std::function<void(const QString& text)> OnError;

  // The application name: it names the per-user key and the ini file.
  const QString& Titre() const { return titre_; }
  void SetTitre(const QString& titre) { titre_ = titre; }
  // Written as "Version" at each save: "Tavrin 8.3.7 en by  Brisko".
  const QString& Version() const { return version_; }
  void SetVersion(const QString& version) { version_ = version; }
  // A front end that only reads settings: no store is created, written or
  // deleted, and SaveOnClose saves nothing.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

  PrefsMode Mode() const { return mode_; }
  // Switches when `mode` differs from the current one.
  void SetMode(PrefsMode mode);
  QString ProgramFolder() const;  // with a trailing "/"
  QString IniPath() const;        // program folder + Titre + ".ini"
  QString UserKey() const;        // "Brisko\" + Titre, under the per-user root
  // In ini mode, the folder of the "ExeName" that the file held when it
  // was opened (the program may have moved with its settings).
  const QString& PreviousProgramFolder() const { return previousFolder_; }

  // At the first showing of the main window: the ini file's mode when it
  // exists, else the per-user store's when its key exists, else none; then
  // OnLoadPrefs.
  void Load();
  // Asked with the dialog caption when no mode is chosen yet; nothing when
  // the dialog was closed without a choice.
  using ModeChooser = std::function<std::optional<PrefsMode>(const QString& caption)>;
  // At the main window's close request. False when the close is to be
  // refused (no choice made). Saves once: later calls do nothing.
  bool SaveOnClose(const ModeChooser& choose);

  // The current store's keys and values. Reads give the default in mode
  // None, and for a value that is missing or unreadable; writes fail in
  // mode None.
  bool OpenKey(const QString& name, bool create);
  bool CloseKey();
  std::optional<QStringList> ValueNames();
  std::optional<QStringList> KeyNames();
  bool DeleteValue(const QString& name);

  QString ReadString(const QString& name, const QString& def);
  qint32 ReadInteger(const QString& name, qint32 def);
  double ReadDouble(const QString& name, double def);
  bool ReadBool(const QString& name, bool def);
  QStringList ReadStrings(const QString& name, const QStringList& def);
  KtFont ReadFont(const QString& name, const KtFont& def);
  KtRect ReadRect(const QString& name, const KtRect& def);

  bool WriteString(const QString& name, const QString& value);
  bool WriteInteger(const QString& name, qint32 value);
  bool WriteDouble(const QString& name, double value);
  bool WriteBool(const QString& name, bool value);
  bool WriteStrings(const QString& name, const QStringList& items);
  bool WriteFont(const QString& name, const KtFont& font);
  bool WriteRect(const QString& name, const KtRect& rect);

 private:
  void SwitchTo(PrefsMode mode);
  // Writes what the store holds in memory and tells OnError of failures.
  void FlushStore();

  Locations locations_;
  QString titre_;
  QString version_;
  QString previousFolder_;
  PrefsMode mode_ = PrefsMode::None;
  bool readOnly_ = false;
  bool saved_ = false;
  std::unique_ptr<TPreferencesMan> store_;
};

}  // namespace tavrin
