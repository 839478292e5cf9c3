/*
 * Builds the manager's private actions from a table and wires their internal hooks to page views,
 * quitting, mail, the home page and the window's bounds. It also tracks which page is shown. The
 * window supplies the callbacks, and one it leaves empty makes the matching action do nothing, as
 * Unhosted reports. The manager's own list, and each list passed to AddList, is bound to its
 * switch processor, its script host and its help model.
 */
#include "app/TKtAppliMan.h"

#include "app/ActionRow.h"
#include "app/TCheckAction.h"
#include "app/TNopeAction.h"
#include "app/TRectAction.h"
#include "base/Version.h"

#include <QDesktopServices>

namespace tavrin {
namespace {

// clang-format off
const ActionRow kActions[] = {
    {.name = "caScript", .kind = ActionKind::Check, .category = "internal", .caption = "Script", .shortcuts = "F12", .scriptName = "Script", .description = "show the script window", .includePrefs = false},
    {.name = "caHelp", .kind = ActionKind::Check, .category = "internal", .caption = "Help", .shortcuts = "F1", .scriptName = "Help", .description = "show the help window"},
    {.name = "caAbout", .kind = ActionKind::Check, .category = "internal", .caption = "About", .shortcuts = "F11", .scriptName = "About", .description = "show the about page", .includePrefs = false},
    {.name = "caOptions", .kind = ActionKind::Check, .category = "internal", .caption = "Settings", .shortcuts = "F10", .scriptName = "Options", .description = "show the settings page", .includePrefs = false},
    {.name = "caCustom", .kind = ActionKind::Check, .category = "internal", .caption = "Custom Frame", .shortcuts = "Alt+F10", .scriptName = "Custom", .description = "show the custom page"},
    {.name = "naQuit", .kind = ActionKind::Nope, .category = "internal", .caption = "Quit", .shortcuts = "Alt+F4", .scriptName = "Quit", .description = "close the program"},
    {.name = "naEMail", .kind = ActionKind::Nope, .category = "internal", .caption = "E-mail", .shortcuts = "Alt+F5", .scriptName = "EMail", .description = "write to the maker"},
    {.name = "naHomePage", .kind = ActionKind::Nope, .category = "internal", .caption = "Homepage", .shortcuts = "Alt+F6", .scriptName = "HomePage", .description = "open the home page in the web browser"},
    {.name = "raFormSave", .kind = ActionKind::Rect, .category = "internal", .scriptName = "FormSave", .description = "the bounds of the main window", .applyWhenLoad = true},
};
// clang-format on

int Index(AppPage page) { return static_cast<int>(page); }

}  // namespace

// scriptWindow_ is declared after script_, so script_ is already constructed when it is handed
// over.
TKtAppliMan::TKtAppliMan(QObject* parent)
    : TKtActionList(parent),
      Title(QString::fromLatin1(kProgramName)),
      MakerEmail(QStringLiteral("contact@tavrin.org")),
      HomePageUrl(QString::fromLatin1(kHomePage)),
      scriptWindow_(script_) {
  // Replaceable: a window or test may set its own opener.
  OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  // CreateActions must come before SetInternalEvents, which dereferences the pointers it sets.
  CreateActions();
  SetInternalEvents();
  // Binding to the switch processor registers only the actions present now, so this runs after
  // CreateActions.
  AddList(QStringLiteral("Commands"), *this);
}

void TKtAppliMan::AddList(const QString& page, TKtActionList& list) {
  list.SetSwitch(&switch_);
  list.SetPascalScript(&script_);
  help_.RegisterList(page, list);
}

TKtAppliMan::~TKtAppliMan() = default;

void TKtAppliMan::CreateActions() {
  for (const ActionRow& row : kActions) CreateRowAction(*this, row);
  // Each cast assumes the action found under that identifier came from the kActions row of the
  // matching kind.
  caScript = static_cast<TCheckAction*>(FindById(QStringLiteral("caScript")));
  caHelp = static_cast<TCheckAction*>(FindById(QStringLiteral("caHelp")));
  caAbout = static_cast<TCheckAction*>(FindById(QStringLiteral("caAbout")));
  caOptions = static_cast<TCheckAction*>(FindById(QStringLiteral("caOptions")));
  caCustom = static_cast<TCheckAction*>(FindById(QStringLiteral("caCustom")));
  naQuit = static_cast<TNopeAction*>(FindById(QStringLiteral("naQuit")));
  naEMail = static_cast<TNopeAction*>(FindById(QStringLiteral("naEMail")));
  naHomePage = static_cast<TNopeAction*>(FindById(QStringLiteral("naHomePage")));
  raFormSave = static_cast<TRectAction*>(FindById(QStringLiteral("raFormSave")));
}

void TKtAppliMan::SetInternalEvents() {
  // The script and help windows are independent of each other and of the pages.
  caScript->InternalTrueApply = [this] { Show(AppPage::Script, true); };
  caScript->InternalFalseApply = [this] { Show(AppPage::Script, false); };
  caHelp->InternalTrueApply = [this] { Show(AppPage::Help, true); };
  caHelp->InternalFalseApply = [this] { Show(AppPage::Help, false); };
  // At most one of the pages over the main window is shown.
  caAbout->InternalTrueApply = [this] {
    caOptions->SetCheckedUnrecorded(false);
    caCustom->SetCheckedUnrecorded(false);
    // The about page is filled only when a view exists to show it, just before it is shown.
    if (OnFillAbout && HasPageView(AppPage::About)) OnFillAbout();
    Show(AppPage::About, true);
  };
  caAbout->InternalFalseApply = [this] { Show(AppPage::About, false); };
  caOptions->InternalTrueApply = [this] {
    caAbout->SetCheckedUnrecorded(false);
    caCustom->SetCheckedUnrecorded(false);
    Show(AppPage::Options, true);
  };
  caOptions->InternalFalseApply = [this] { Show(AppPage::Options, false); };
  caCustom->InternalTrueApply = [this] {
    Show(AppPage::Custom, true);
    caAbout->SetCheckedUnrecorded(false);
    caOptions->SetCheckedUnrecorded(false);
  };
  caCustom->InternalFalseApply = [this] { Show(AppPage::Custom, false); };
  naQuit->InternalApply = [this] {
    if (OnQuit) OnQuit();
  };
  naEMail->InternalApply = [this] {
    // With no opener set, the mail is not sent. Title is placed in the subject after "About ".
    if (OpenUrl)
      OpenUrl(QUrl(QStringLiteral("mailto:") + MakerEmail + QStringLiteral("?subject=About ") + Title +
                   QStringLiteral("&body=")));
  };
  naHomePage->InternalApply = [this] {
    if (OpenUrl) OpenUrl(QUrl(HomePageUrl));
  };
  // Without both bounds callbacks, the value is left as it was and still reported as a success.
  raFormSave->InternalDefault = [this](KtRect& bounds) {
    if (!WindowBounds || !ScreenBounds) return true;
    // The window's present size, centred on the screen.
    const KtRect window = WindowBounds();
    const KtRect screen = ScreenBounds();
    const qint32 width = window.Right - window.Left;
    const qint32 height = window.Bottom - window.Top;
    // Example: a screen of 0,0,1920,1080 and a window of 100,100,900,700 give width 800 and height
    // 600. The result is Left 560, Top 240, Right 1360, Bottom 840. Division truncates, and a
    // window wider than the screen gets a Left before screen.Left.
    bounds.Left = screen.Left + (screen.Right - screen.Left - width) / 2;
    bounds.Top = screen.Top + (screen.Bottom - screen.Top - height) / 2;
    bounds.Right = bounds.Left + width;
    bounds.Bottom = bounds.Top + height;
    return true;
  };
  raFormSave->InternalBeforeSave = [this](KtRect& bounds) {
    // The saved value is where the window is at the moment of saving, not the last applied value.
    if (WindowBounds) bounds = WindowBounds();
    return true;
  };
  raFormSave->InternalApply = [this](const KtRect& bounds) {
    // Without a setter, an applied value changes nothing on screen.
    if (SetWindowBounds) SetWindowBounds(bounds);
  };
}

// Index turns the page into slot 0 to 4 of the five-entry arrays, one slot per AppPage value.
void TKtAppliMan::SetPageView(AppPage page, std::function<void(bool)> view) { views_[Index(page)] = std::move(view); }

bool TKtAppliMan::HasPageView(AppPage page) const { return bool(views_[Index(page)]); }

bool TKtAppliMan::PageShown(AppPage page) const { return shown_[Index(page)]; }

void TKtAppliMan::Show(AppPage page, bool shown) {
  const auto& view = views_[Index(page)];
  // Without a view, shown_ keeps its earlier state, which starts as false.
  if (!view) return;
  shown_[Index(page)] = shown;
  view(shown);
}

QString TKtAppliMan::OptionsCloseText() {
  return QStringLiteral("Type %1 to close this page or <link %2>click here</link>.")
      .arg(QStringLiteral("F10"), QStringLiteral("closeOptions"));
}

bool TKtAppliMan::LinkClicked(const QString& link) {
  if (link == u"closeOptions") {
    // The page is closed through the action, so its checked state follows.
    caOptions->SetChecked(false);
    return true;
  }
  if (link == u"closeAbout") {
    caAbout->SetChecked(false);
    return true;
  }
  return false;
}

void TKtAppliMan::WindowClosed(AppPage page) {
  // Unchecking keeps the action's state in step with a window the user closed.
  if (page == AppPage::Script) caScript->SetChecked(false);
  if (page == AppPage::Help) caHelp->SetChecked(false);
}

bool TKtAppliMan::Unhosted(const TKtAction& action) const {
  // Actions are matched by address. naEMail, naHomePage and any action not of this manager give
  // false, since OpenUrl is not checked.
  if (&action == caScript) return !HasPageView(AppPage::Script);
  if (&action == caHelp) return !HasPageView(AppPage::Help);
  if (&action == caAbout) return !HasPageView(AppPage::About);
  if (&action == caOptions) return !HasPageView(AppPage::Options);
  if (&action == caCustom) return !HasPageView(AppPage::Custom);
  if (&action == naQuit) return !OnQuit;
  if (&action == raFormSave) return !SetWindowBounds;
  return false;
}

}  // namespace tavrin
