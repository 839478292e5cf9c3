/*
 * Checks the help model, which gathers action lists into named pages, sorts each page's items by
 * name, shortcut or switch word, keeps the selection on the same action across a re-sort, and
 * builds the name and switch lines shown for one action. Registering a second list under an
 * existing page name adds its actions to that page instead of making a new one.
 */
#include "AppTestSupport.h"
#include "app/HelpModel.h"
#include "app/TCheckAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtActionList.h"
#include "app/TNopeAction.h"

namespace tavrin {
namespace {

class Help : public test::AppTest {
 protected:
  template <class A>
  A* Add(TKtActionList& list, const QString& scriptName, const QString& shortcut, const QString& word) {
    A* a = list.Create<A>(scriptName);
    a->SetScriptName(scriptName);
    // Portable text makes "Ctrl+O" parse the same on any platform; an empty string leaves no
    // shortcut, as an empty word leaves no switch.
    a->SetShortCut(QKeySequence::fromString(shortcut, QKeySequence::PortableText));
    a->SetSwitch(word);
    return a;
  }

  // Reduces a page to its items' script names, in their current order.
  static QStringList Names(const HelpPage& page) {
    QStringList names;
    for (const TActionObjet& item : page.items) names.append(item.scriptName);
    return names;
  }

  TKtActionList commands;
  TKtActionList files;
  HelpModel help;
};

TEST_F(Help, PagesListTheirActionsInTheChosenOrder) {
  Add<TNopeAction>(commands, "sortalpha", "Alt+A", "sa");
  Add<TCheckAction>(commands, "Help", "F1", "");
  Add<TIntegerAction>(commands, "Volume", "", "");
  Add<TNopeAction>(commands, "break", "Shift+Esc", "brk");
  Add<TNopeAction>(commands, "Options", "F10", "");
  Add<TNopeAction>(files, "OpenFiles", "Ctrl+O", "o");
  help.RegisterList("Commands", commands);
  help.RegisterList("Files", files);
  TKtActionList more;
  Add<TNopeAction>(more, "adddatecode", "Ctrl+D", "d");
  // The same page name: its one action joins the first page, giving two pages and six items on
  // Commands.
  help.RegisterList("Commands", more);

  ASSERT_EQ(help.Pages().size(), 2u);
  const HelpPage& page = help.Pages()[0];
  EXPECT_EQ(page.name, "Commands");
  // Alphabetical ignores case.
  EXPECT_EQ(Names(page), QStringList({"adddatecode", "break", "Help", "Options", "sortalpha", "Volume"}));
  EXPECT_EQ(page.selected, 0);

  // Shortcut text then name, "zzz" for none: "F10Options" sorts before
  // "F1Help" because "0" comes before "H".
  help.Select(0, 3);  // Options
  help.SetOrder(HelpOrder::Shortcut);
  // The compared keys run "Alt+Asortalpha", "Ctrl+Dadddatecode", "F10Options", "F1Help",
  // "Shift+Escbreak", "zzzVolume".
  EXPECT_EQ(Names(page), QStringList({"sortalpha", "adddatecode", "Options", "Help", "break", "Volume"}));
  // The selection moved with Options from index 3 to index 2.
  EXPECT_EQ(page.items[page.selected].scriptName, "Options");

  help.SetOrder(HelpOrder::Switch);
  // The words brk, d and sa come first in that order, then the actions without a word.
  EXPECT_EQ(Names(page), QStringList({"break", "adddatecode", "sortalpha", "Help", "Options", "Volume"}));
  EXPECT_EQ(Names(help.Pages()[1]), QStringList({"OpenFiles"}));
}

TEST_F(Help, TheSelectedActionsLinesAndDoubleClick) {
  auto* check = Add<TCheckAction>(commands, "deinterlace", "Ctrl+F12", "di");
  auto* volume = Add<TIntegerAction>(commands, "Volume", "", "");
  // Script name, four spaces, then the shortcut inside size and colour tags, which stay even when
  // the shortcut is empty.
  EXPECT_EQ(HelpModel::NameLine(*check), "deinterlace    <size 12><color Black>Ctrl+F12</color></size>");
  // A check action's switch line lists the word with "/", "+" and "-"; an integer action without a
  // word shows N/A.
  EXPECT_EQ(HelpModel::SwitchLine(*check),
            "<i>Switch:    </i><B><color Navy><size 10>/di +di -di</size></color></B>");
  EXPECT_EQ(HelpModel::SwitchLine(*volume), "<i>Switch:    </i><B><color Navy><size 10>N/A</size></color></B>");
  EXPECT_EQ(HelpModel::NameLine(*volume), "Volume    <size 12><color Black></color></size>");

  help.RegisterList("Commands", commands);
  // Triggering an item applies its action, here switching the check on.
  help.TriggerItem(0, 0);  // deinterlace
  EXPECT_TRUE(check->Checked());
  // An item index or a page index out of range is ignored without failing, and the check stays on.
  help.TriggerItem(0, 7);  // out of range: nothing
  help.TriggerItem(3, 0);
  EXPECT_TRUE(check->Checked());
}

}  // namespace
}  // namespace tavrin
