/*
 * Checks the application manager: the fixed table of its own actions, how an added action list
 * becomes reachable by switch word, script and help, the rule that only one of a group of pages
 * shows over the window, which steps reach a macro, the mail and homepage links, and the saved
 * window bounds. The fixture builds the manager after the GUI application. Each page view appends
 * "Name+" or "Name-" to log, so a test can check the order in which the manager shows and hides
 * pages. Callbacks such as OpenUrl, WindowBounds and SetWindowBounds are replaced by lambdas that
 * record what they are given.
 */
#include "AppTestSupport.h"
#include "app/TBriskoPreferences.h"
#include "app/TCheckAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtAppliMan.h"
#include "app/TNopeAction.h"
#include "app/TRectAction.h"

#include <QDir>

namespace tavrin {
namespace {

class AppliMan : public test::AppTest {
 protected:
  // Every page gets a view that logs what it is told.
  void ShowPages() {
    // The names double as log text: a view appends its name plus "+" when shown and "-" when
    // hidden.
    const std::pair<AppPage, const char*> pages[] = {{AppPage::Script, "Script"}, {AppPage::Help, "Help"},
                                                     {AppPage::About, "About"},   {AppPage::Options, "Options"},
                                                     {AppPage::Custom, "Custom"}};
    // The name is made a QString once, at capture, so each call only concatenates.
    for (const auto& [page, name] : pages)
      am.SetPageView(page, [this, name = QString(name)](bool shown) { log.append(name + (shown ? "+" : "-")); });
  }

  // The manager's actions need the GUI application, which must come first.
  struct GuiFirst {
    GuiFirst() { test::EnsureGuiApplication(); }
  } gui;
  // Members are built in declaration order, so gui has run EnsureGuiApplication before am's
  // constructor makes its actions.
  TKtAppliMan am;
  QStringList log;
};

TEST_F(AppliMan, ItsPrivateActions) {
  struct Row {
    TKtAction* action;
    const char* id;
    const char* caption;
    QKeySequence shortcut;
    const char* scriptName;
    bool prefs;
  };
  // The rows follow the order Actions() must return, since the loop compares by index; adding or
  // reordering an action breaks this table. raFormSave alone has no caption or shortcut and alone
  // is applied at load.
  const Row rows[] = {
      {am.caScript, "caScript", "Script", QKeySequence(Qt::Key_F12), "Script", false},
      {am.caHelp, "caHelp", "Help", QKeySequence(Qt::Key_F1), "Help", true},
      {am.caAbout, "caAbout", "About", QKeySequence(Qt::Key_F11), "About", false},
      {am.caOptions, "caOptions", "Settings", QKeySequence(Qt::Key_F10), "Options", false},
      {am.caCustom, "caCustom", "Custom Frame", QKeySequence(Qt::ALT | Qt::Key_F10), "Custom", true},
      {am.naQuit, "naQuit", "Quit", QKeySequence(Qt::ALT | Qt::Key_F4), "Quit", true},
      {am.naEMail, "naEMail", "E-mail", QKeySequence(Qt::ALT | Qt::Key_F5), "EMail", true},
      {am.naHomePage, "naHomePage", "Homepage", QKeySequence(Qt::ALT | Qt::Key_F6), "HomePage", true},
      {am.raFormSave, "raFormSave", "", QKeySequence(), "FormSave", true},
  };
  // Checking the size first keeps rows[i] in range inside the loop.
  ASSERT_EQ(am.Actions().size(), qsizetype(std::size(rows)));
  for (qsizetype i = 0; i < am.Actions().size(); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.id);
    ASSERT_EQ(am.Actions()[i], r.action);
    EXPECT_EQ(r.action->InternalId(), r.id);
    EXPECT_EQ(r.action->text(), r.caption);
    EXPECT_EQ(r.action->ShortCut(), r.shortcut);
    EXPECT_EQ(r.action->ScriptName(), r.scriptName);
    EXPECT_EQ(r.action->IncludePrefs(), r.prefs);
    EXPECT_EQ(r.action->Category(), "internal");
    EXPECT_EQ(r.action->ApplyWhenLoad(), r.action == am.raFormSave);
    EXPECT_TRUE(r.action->Switch().isEmpty());
  }
  // No private action has a switch word, so even the empty word finds nothing.
  EXPECT_EQ(am.Switch().Find(""), nullptr);
}

TEST_F(AppliMan, AddedListsAreReachedByWordScriptAndHelp) {
  TKtActionList main;
  auto* volume = main.Create<TIntegerAction>("iaVolume");
  volume->SetScriptName("Volume");
  volume->SetSwitch("vol");
  am.AddList("Commands", main);
  // Switch lookup ignores case: "VOL" finds the word "vol".
  EXPECT_EQ(am.Switch().Find("VOL"), volume);
  // setHelp comes from the manager's own actions, so one script reaches both the added list and
  // the private ones.
  ASSERT_TRUE(am.Script().CompileScript("begin\n  Volume(7);\n  setHelp(True);\nend."));
  ASSERT_TRUE(am.Script().RunScript());
  EXPECT_EQ(volume->Value(), 7);
  EXPECT_TRUE(am.caHelp->Checked());
  ASSERT_EQ(am.Help().Pages().size(), 1u);
  EXPECT_EQ(am.Help().Pages()[0].name, "Commands");
  EXPECT_EQ(am.Help().Pages()[0].items.size(), 10u);
}

TEST_F(AppliMan, AtMostOnePageIsShownOverTheWindow) {
  ShowPages();
  // Checking About first hides Options and Custom, then shows About, as the first three log
  // entries record; Help and Script never appear in the log.
  am.caAbout->SetChecked(true);
  EXPECT_TRUE(am.PageShown(AppPage::About));
  // Options follows the same order: About and Custom close before Options shows.
  am.caOptions->SetChecked(true);
  EXPECT_FALSE(am.caAbout->Checked());
  EXPECT_TRUE(am.PageShown(AppPage::Options));
  EXPECT_FALSE(am.PageShown(AppPage::About));
  am.caCustom->SetChecked(true);
  EXPECT_FALSE(am.caOptions->Checked());
  // The custom page shows first, then the others close.
  EXPECT_EQ(log, QStringList({"Options-", "Custom-", "About+", "About-", "Custom-", "Options+", "Custom+",
                              "About-", "Options-"}));
  // The close link for About is still handled although About is already closed; an unknown link
  // returns false and leaves Custom shown.
  EXPECT_TRUE(am.LinkClicked("closeAbout"));
  EXPECT_FALSE(am.LinkClicked("elsewhere"));
  EXPECT_TRUE(am.PageShown(AppPage::Custom));

  // Help is shown by triggering its check action; WindowClosed unchecks that action and hides the
  // page.
  am.caHelp->trigger();
  EXPECT_TRUE(am.PageShown(AppPage::Help));
  am.WindowClosed(AppPage::Help);
  EXPECT_FALSE(am.caHelp->Checked());
  EXPECT_FALSE(am.PageShown(AppPage::Help));
}

TEST_F(AppliMan, APageWithoutAViewIsNeitherShownNorHidden) {
  // Options has no view here, so checking it sets the action but shows nothing; its close link
  // still unchecks it.
  EXPECT_TRUE(am.Unhosted(*am.caOptions));
  am.caOptions->SetChecked(true);
  EXPECT_TRUE(am.caOptions->Checked());
  EXPECT_FALSE(am.PageShown(AppPage::Options));
  EXPECT_TRUE(am.LinkClicked("closeOptions"));
  EXPECT_FALSE(am.caOptions->Checked());
  // The page text names F10, the shortcut of caOptions.
  EXPECT_EQ(TKtAppliMan::OptionsCloseText(), "Type F10 to close this page or <link closeOptions>click here</link>.");
  // naQuit counts as unhosted only until OnQuit is set; naEMail is not unhosted even with no
  // OpenUrl set.
  EXPECT_TRUE(am.Unhosted(*am.naQuit));
  am.OnQuit = [] {};
  EXPECT_FALSE(am.Unhosted(*am.naQuit));
  EXPECT_FALSE(am.Unhosted(*am.naEMail));
}

TEST_F(AppliMan, OnlyTheUsersOwnStepIsRecorded) {
  ShowPages();
  test::RecordedLines rec;
  am.caOptions->SetChecked(true);
  am.caAbout->trigger();  // closes the settings page: not a step of its own
  am.caScript->trigger();  // showing the script window is never part of a macro
  // Each line is indented four spaces and ends with ";". The closing of Options caused by About
  // adds no line, and caScript adds none.
  EXPECT_EQ(rec.lines, QStringList({"    setOptions(True);", "    setAbout(True);"}));
}

TEST_F(AppliMan, MailAndHomePageAddresses) {
  QList<QUrl> opened;
  am.OpenUrl = [&](const QUrl& url) {
    opened.append(url);
    return true;
  };
  am.Title = "Tavrin";
  am.MakerEmail = "maker@example.org";
  am.naEMail->trigger();
  am.naHomePage->trigger();
  ASSERT_EQ(opened.size(), 2);
  // The subject is "About " followed by Title and the body is empty.
  EXPECT_EQ(opened[0].toString(), "mailto:maker@example.org?subject=About Tavrin&body=");
  EXPECT_EQ(opened[1].toString(), am.HomePageUrl);
}

TEST_F(AppliMan, FormSaveCentresTheWindowAndKeepsItsBounds) {
  // 962 wide (972 - 10) and 751 high (771 - 20); the screen width of 1921 is odd, so halving the
  // free space truncates.
  KtRect window{.Left = 10, .Top = 20, .Right = 972, .Bottom = 771};
  QList<KtRect> set;
  am.WindowBounds = [&] { return window; };
  am.ScreenBounds = [] { return KtRect{.Left = 0, .Top = 0, .Right = 1921, .Bottom = 1080}; };
  am.SetWindowBounds = [&](const KtRect& r) { set.append(r); };
  // The preferences look for their file beside the program, so its folder must exist.
  QDir().mkpath(Path("bin"));
  TBriskoPreferences prefs({Path("bin/tavrin"), Path("config")});
  prefs.Load();
  // With nothing stored, raFormSave, applied at load, centres the current window and calls
  // SetWindowBounds exactly once.
  EXPECT_TRUE(am.LoadAllFromPrefs(prefs));
  // 962 x 751 centred: (1921 - 962) / 2 = 479, (1080 - 751) / 2 = 164,
  // halves toward zero; applied at load.
  const KtRect centred{.Left = 479, .Top = 164, .Right = 1441, .Bottom = 915};
  EXPECT_EQ(am.raFormSave->Value(), centred);
  EXPECT_EQ(set, QList<KtRect>{centred});
  // Help stays unchecked although its action is included in the preferences.
  EXPECT_FALSE(am.caHelp->Checked());

  // Saving reads WindowBounds again, so the value saved is the moved window as it is, not centred:
  // Left 5, Right still 972.
  window.Left = 5;
  prefs.SetMode(PrefsMode::Ini);
  EXPECT_TRUE(am.SaveAllToPrefs(prefs));
  EXPECT_EQ(am.raFormSave->Value(), window);
}

}  // namespace
}  // namespace tavrin
