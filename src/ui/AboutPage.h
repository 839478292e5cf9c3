#pragma once
#include <QFrame>

class TLinkEdit;

namespace tavrin {
class TKtAppliMan;
}

// The about page shown over the main window (F11): the program, its
// version, the maker's home page and address, what it is built with, and a
// link that closes the page. Its links act through the application manager.
class AboutPage : public QFrame {
  Q_OBJECT
 public:
  explicit AboutPage(tavrin::TKtAppliMan& manager, QWidget* parent = nullptr);
  ~AboutPage() override;

  // The page's text in tag markup, from the manager's title and addresses.
  static QString Markup(const tavrin::TKtAppliMan& manager);
  // Writes the text again (the manager's fill step before a showing).
  void Fill();

  TLinkEdit* Text() const { return text_; }

 private:
  tavrin::TKtAppliMan& manager_;
  TLinkEdit* text_ = nullptr;
};
