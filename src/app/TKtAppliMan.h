#pragma once
#include "app/HelpModel.h"
#include "app/KtRect.h"
#include "app/ScriptSession.h"
#include "app/TKtActionList.h"
#include "app/TKtScript.h"
#include "app/TKtSwitch.h"

#include <QUrl>

#include <array>
#include <functional>

// The application manager: the frame around the main window's work. It owns
// the switch processor, the script host, the help window's and the script
// window's models, and private actions that show the pages over the main
// window (settings, about, custom), the script and help windows, quit,
// write to the maker and visit the home page, and keep the window's bounds.
// The widgets are the window's: it tells the manager how to show each page.
namespace tavrin {

class TCheckAction;
class TNopeAction;
class TRectAction;

enum class AppPage { Script, Help, About, Options, Custom };

class TKtAppliMan : public TKtActionList {
 public:
  explicit TKtAppliMan(QObject* parent = nullptr);
  ~TKtAppliMan() override;

  static constexpr const char* kCloseHint = "Click to close that page\r\nand return to the application";

  TKtSwitch& Switch() { return switch_; }
  TKtScript& Script() { return script_; }
  HelpModel& Help() { return help_; }
  ScriptSession& ScriptWindow() { return scriptWindow_; }

  // Makes a list of the window reachable from the command line (its switch
  // words), from scripts (its script names) and in the help window, on the
  // page of that name. The manager's own actions are, on "Commands".
  void AddList(const QString& page, TKtActionList& list);

  // The private actions, found by their identifiers.
  TCheckAction* caScript = nullptr;
  TCheckAction* caHelp = nullptr;
  TCheckAction* caAbout = nullptr;
  TCheckAction* caOptions = nullptr;
  TCheckAction* caCustom = nullptr;
  TNopeAction* naQuit = nullptr;
  TNopeAction* naEMail = nullptr;
  TNopeAction* naHomePage = nullptr;
  TRectAction* raFormSave = nullptr;

  // How the window shows or hides a page. A page without one is neither
  // shown nor hidden.
  void SetPageView(AppPage page, std::function<void(bool shown)> view);
  bool HasPageView(AppPage page) const;
  bool PageShown(AppPage page) const;
  // The about page is filled before it is shown.
  std::function<void()> OnFillAbout;
  // Closes the main window (naQuit).
  std::function<void()> OnQuit;
  // Asks the desktop to open an address; QDesktopServices by default.
  std::function<bool(const QUrl& url)> OpenUrl;
  // The main window's bounds and the screen's, for FormSave.
  std::function<KtRect()> WindowBounds;
  std::function<void(const KtRect& bounds)> SetWindowBounds;
  std::function<KtRect()> ScreenBounds;

  QString Title;        // the program's title, in the mail's subject
  QString MakerEmail;   // the maker's address
  QString HomePageUrl;  // the maker's home page
  bool OptionsCloseVisible = true;

  // The close note of the settings page ("Type F10 to close this page or
  // <link closeOptions>click here</link>.").
  static QString OptionsCloseText();
  // A click on a "closeOptions" or "closeAbout" link closes its page;
  // false for any other link.
  bool LinkClicked(const QString& link);
  // The user closed the script or help window.
  void WindowClosed(AppPage page);
  // Whether applying the action does nothing visible here because the
  // window has not given what it acts on (a page view, quitting, bounds).
  bool Unhosted(const TKtAction& action) const;

 private:
  void CreateActions();
  void SetInternalEvents();
  void Show(AppPage page, bool shown);

  TKtSwitch switch_;
  TKtScript script_;
  HelpModel help_;
  ScriptSession scriptWindow_;
  std::array<std::function<void(bool)>, 5> views_;
  std::array<bool, 5> shown_{};
};

}  // namespace tavrin
