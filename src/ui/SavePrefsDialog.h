#pragma once
#include <QDialog>

#include <optional>

class QPushButton;
class TLinkEdit;

namespace tavrin {
enum class PrefsMode : quint8;
}

// Asked at the first close of the main window when no place for the
// settings was chosen yet: the registry stand-in ("Normal"), an ini file
// beside the program ("Portable") or nowhere ("None"). Choose serves as
// TBriskoPreferences::SaveOnClose's chooser.
class TSavePrefsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSavePrefsForm(QWidget* parent = nullptr);
  ~TSavePrefsForm() override;

  // Shows the dialog modally under `caption`; nothing when it was closed
  // without a choice.
  std::optional<tavrin::PrefsMode> Choose(const QString& caption);
  // Before a showing that is not modal: the caption, and no choice yet.
  void Prepare(const QString& caption);
  std::optional<tavrin::PrefsMode> Choice() const { return choice_; }

  TLinkEdit* Message() const { return message_; }
  // "NormalBtn", "PortableBtn", "AucunBtn".
  QPushButton* Button(const char* name) const;

 private:
  TLinkEdit* message_ = nullptr;
  std::optional<tavrin::PrefsMode> choice_;
};
