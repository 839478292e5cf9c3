/*
 * Builds the action set of a run without a window: preferences opened read-only, main-window
 * actions created with the user's defaults and loaded from the main window's section, then
 * registered with the application manager. Needs still unmet after loading, and manager actions
 * applied while unhosted, are counted and reported on stderr; URLs and script messages go to
 * stdout. One instance lives behind Headless(), created on first call and destroyed by
 * HeadlessScope.
 */
#include "cli/HeadlessActions.h"

#include "app/ActionHooks.h"
#include "app/ActionTable.h"
#include "app/TBriskoPreferences.h"
#include "app/TKtAppliMan.h"
#include "cli/ConsoleText.h"

namespace tavrin::cli {
namespace {

// Function-local, so the instance exists only once Headless() asks for it, and HeadlessScope can
// reset it while the application still exists.
std::unique_ptr<HeadlessActions>& Instance() {
  static std::unique_ptr<HeadlessActions> instance;
  return instance;
}

QString NeedText(const TKtAction& action, ActionNeed need) {
  const QString name = action.ScriptName().isEmpty() ? action.objectName() : action.ScriptName();
  if (need == ActionNeed::Command)
    return QStringLiteral("'%1' runs a command of the main window, which tavrin-cli cannot run").arg(name);
  return QStringLiteral("'%1' needs the main window").arg(name);
}

}  // namespace

struct HeadlessActions::Private {
  TBriskoPreferences prefs;
  TBriskoPreferences none;  // no store: every read gives its default
  TKtAppliMan manager;
  TKtActionList main;
  TDisplaySettings display;
  int unmet = 0;
};

HeadlessActions::HeadlessActions() : d_(std::make_unique<Private>()) {
  Private& d = *d_;
  d.prefs.SetTitre(QStringLiteral("Tavrin"));
  d.prefs.SetReadOnly(true);
  d.prefs.Load();
  CreateMainActions(d.main, ActionDefaults::ForUser(TBriskoPreferences::Locations::Default().UserStoreRoot));
  d.display = DisplaySettingsOf(d.main);
  // The callback holds the Private by reference, which stays valid because Private sits on the
  // heap behind d_ for the object's whole lifetime.
  OnDisplaySettingsApplied(d.main, [&d](const TDisplaySettings& display) { d.display = display; });
  // The window's section of the preferences; without one, every action keeps
  // its default.
  TBriskoPreferences& source = d.prefs.OpenKey(QString::fromLatin1(kMainWindowPrefsKey), false) ? d.prefs : d.none;
  d.manager.LoadAllFromPrefs(source);
  d.main.LoadAllFromPrefs(source);

  TKtAppliMan& am = d.manager;
  am.AddList(QStringLiteral("Commands"), d.main);

  // From here on, what the loaded values did not need: the user's own steps.
  const auto report = [this](TKtAction& action, ActionNeed need) {
    ++d_->unmet;
    PrintErr(NeedText(action, need));
  };
  ReportUnmetNeeds(d.main, report);
  for (TKtAction* action : am.Actions())
    SetBeforeApplyHook(*action, [&am, action, report] {
      if (am.Unhosted(*action)) report(*action, ActionNeed::Window);
    });
  am.OpenUrl = [](const QUrl& url) {
    PrintOut(url.toString() + u'\n');
    return true;
  };
  am.Script().OnShowMessage = [](const QString& text) { PrintOut(text + u'\n'); };
}

HeadlessActions::~HeadlessActions() = default;

TKtAppliMan& HeadlessActions::Manager() { return d_->manager; }

TKtActionList& HeadlessActions::MainList() { return d_->main; }

TKtAction* HeadlessActions::FindByScriptName(const QString& name) const {
  if (TKtAction* a = d_->manager.FindByScriptName(name)) return a;
  return d_->main.FindByScriptName(name);
}

int HeadlessActions::UnmetCount() const { return d_->unmet; }

const TDisplaySettings& HeadlessActions::Display() const { return d_->display; }

HeadlessActions& Headless() {
  if (!Instance()) Instance() = std::make_unique<HeadlessActions>();
  return *Instance();
}

HeadlessScope::~HeadlessScope() { Instance().reset(); }

}  // namespace tavrin::cli
