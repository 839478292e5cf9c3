/*
 * Tests the help window built from a model that holds two registered action lists. The fixture
 * fills both lists, registers them with the model and then shows the window, so every test starts
 * with one tab per list and the first row of the first list selected. The tests drive the list
 * widgets, the sort pop-up menu and mouse clicks. They then read back the name, hint, declaration
 * and switch texts, the row orders, the order kept in the model and the run counter.
 */
#include "app/HelpModel.h"
#include "app/TCheckAction.h"
#include "app/TKtActionList.h"
#include "app/TNopeAction.h"
#include "ui/HelpWindow.h"
#include "ui/TLinkEdit.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using tavrin::HelpModel;
using tavrin::HelpOrder;
using tavrin::TKtActionList;

// Reads the row texts from top to bottom, so a test can compare whole orders or find a row by its
// text; indexOf gives -1 for a text that is not there.
QStringList Items(QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items.append(list->item(i)->text());
  return items;
}

struct HelpWindowFixture : ::testing::Test {
  // The lists are filled before they are registered, and registered before the window is made, so
  // the window sees all five actions when it is built; waiting for exposure lets later clicks land
  // on a laid-out widget.
  HelpWindowFixture() {
    // script name, shortcut, switch
    Add(commands, "Zoom", "Ctrl+A", "");
    Add(commands, "Audio", "", "b");
    Add(commands, "Mirror", "F2", "a");
    runs = commands.Create<tavrin::TNopeAction>("naRun");
    runs->SetScriptName("Run");
    runs->SetHint("Runs the thing.");
    runs->SetSwitch("r");
    // Captures this; window is the last member, so it is destroyed before the counter and lists it
    // could reach.
    runs->InternalApply = [this] { ++ran; };
    Add(files, "Open", "Ctrl+O", "o");
    model.RegisterList("Commands", commands);
    model.RegisterList("Files", files);
    window = std::make_unique<HelpWindow>(model);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void Add(TKtActionList& list, const char* name, const char* shortcut, const char* word) {
    auto* action = list.Create<tavrin::TCheckAction>(QString("ca") + name);
    action->SetScriptName(name);
    // An empty shortcut string gives an empty key sequence, which is how Audio ends up with no
    // shortcut.
    action->SetShortCut(QKeySequence(QString::fromLatin1(shortcut)));
    action->SetSwitch(word);
  }

  TKtActionList commands;
  TKtActionList files;
  tavrin::TNopeAction* runs = nullptr;
  int ran = 0;
  // Declared after the lists and before the window, so it is built after the lists and destroyed
  // before them, while outliving the window that is given it.
  HelpModel model;
  std::unique_ptr<HelpWindow> window;
};

TEST_F(HelpWindowFixture, OnePagePerRegisteredNameWithTheFirstItemShown) {
  EXPECT_EQ(window->windowTitle(), "Help for Shortcuts, Scripts and Macros");
  ASSERT_EQ(window->Pages()->count(), 2);
  EXPECT_EQ(window->Pages()->tabText(0), "Commands");
  EXPECT_EQ(window->Pages()->tabText(1), "Files");
  EXPECT_EQ(window->List(0)->toolTip(), "Click with the right button to sort");
  EXPECT_EQ(window->List(0)->currentRow(), 0);
  // Row 0 is Audio, so the list starts in alphabetical order; the name line is the name, four
  // spaces, then the shortcut, which is empty here.
  EXPECT_EQ(window->NameLine()->toPlainText(), "Audio    ");
  // This check action's switch b is shown in three forms, while the Run action in the next test
  // shows only its slash form.
  EXPECT_EQ(window->SwitchLine()->toPlainText(), "Switch:    /b +b -b");

  // Changing the tab fills the same detail fields from the second page's first row.
  window->Pages()->setCurrentIndex(1);
  EXPECT_TRUE(window->NameLine()->toPlainText().startsWith("Open    Ctrl+O"));
}

TEST_F(HelpWindowFixture, SelectingAnItemShowsItsDetails) {
  QListWidget* list = window->List(0);
  // Rows are looked up by text because their positions come from the window's sort.
  const int row = int(Items(list).indexOf("Run"));
  ASSERT_GE(row, 0);
  list->setCurrentRow(row);
  EXPECT_EQ(window->NameLine()->toPlainText(), "Run    ");
  EXPECT_EQ(window->HintLabel()->text(), "Runs the thing.");
  // Compared with what the action itself produces, so the test does not depend on the
  // declaration's wording.
  EXPECT_EQ(window->Declaration()->toPlainText(), runs->ScriptDeclaration());
  EXPECT_EQ(window->SwitchLine()->toPlainText(), "Switch:    /r");
  // An action without a switch says N/A.
  list->setCurrentRow(int(Items(list).indexOf("Zoom")));
  EXPECT_EQ(window->SwitchLine()->toPlainText(), "Switch:    N/A");
}

// The three orders of the pop-up menu, on every page; "zzz" sorts the
// actions without a shortcut or switch last.
TEST_F(HelpWindowFixture, ThePopUpMenuSortsEveryPage) {
  struct Row {
    int entry;
    QStringList order;
  };
  // Each row names the menu entry to trigger and the order it must give; entry 0 comes last, so
  // the model's order ends as Alphabetical for the final check.
  const Row rows[] = {
      {1, {"Zoom", "Mirror", "Audio", "Run"}},  // Ctrl+A, F2, none, none
      {2, {"Mirror", "Audio", "Run", "Zoom"}},  // a, b, r, none
      {0, {"Audio", "Mirror", "Run", "Zoom"}},
  };
  QListWidget* list = window->List(0);
  // Run is selected first so that each sort can show the selection moving with its item instead of
  // staying on its row.
  list->setCurrentRow(int(Items(list).indexOf("Run")));
  for (const Row& row : rows) {
    // Picks the entry from the real pop-up menu once it is open.
    QTimer::singleShot(0, [&row] {
      // The timer fires from the first event loop that runs after the emit, the one the open menu
      // runs; an ASSERT here ends only the lambda, not the test.
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      menu->actions().at(row.entry)->trigger();
      menu->close();
    });
    emit list->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(Items(window->List(0)), row.order) << row.entry;
    // The selection follows its item.
    EXPECT_EQ(window->List(0)->currentItem()->text(), "Run");
    // The second page keeps its single row through each sort of the first page.
    EXPECT_EQ(Items(window->List(1)), QStringList({"Open"}));
  }
  EXPECT_EQ(model.Order(), HelpOrder::Alphabetical);
}

TEST_F(HelpWindowFixture, ADoubleClickRunsTheAction) {
  QListWidget* list = window->List(0);
  QListWidgetItem* item = list->item(int(Items(list).indexOf("Run")));
  const QRect rect = list->visualItemRect(item);
  // The first click of a double click comes as a press of its own.
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rect.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  // A count of 1 shows that the double click applied the action once, not once per click.
  EXPECT_EQ(ran, 1);
}

TEST_F(HelpWindowFixture, ClosingTheWindowIsTold) {
  int closed = 0;
  // Connected before closing so that the signal sent while closing is counted; a count of exactly
  // 1 also rules out a second emission.
  QObject::connect(window.get(), &HelpWindow::Closed, [&] { ++closed; });
  window->close();
  EXPECT_EQ(closed, 1);
}

}  // namespace
