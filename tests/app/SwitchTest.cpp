#include "AppTestSupport.h"
#include "app/TCheckAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtActionList.h"
#include "app/TKtSwitch.h"
#include "app/TNopeAction.h"
#include "app/TWidestringAction.h"

#include <QWindow>

namespace tavrin {
namespace {

class Switches : public test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    deinterlace = Add<TCheckAction>("caDeinterlace", "di");
    overlay = Add<TCheckAction>("caAfficherIncrustation", "DI");  // the same word, registered later
    volume = Add<TIntegerAction>("iaVolume", "vol");
    Add<TNopeAction>("naRiffHeader", "");
    open = new TWidestringAction(&list);  // outside the list, like the main window's file opener
    volume->OnAfterApply = [this](const qint32& v) { applied.append(v); };
    open->OnAfterApply = [this](const QString& v) { opened.append(v); };
    processor.OnQuit = [this] { ++quits; };
    list.SetSwitch(&processor);
  }

  template <class A>
  A* Add(const QString& name, const QString& word) {
    A* a = list.Create<A>(name);
    a->SetSwitch(word);
    return a;
  }

  // Parses and runs the arguments as the first activation does.
  void Run(const QStringList& arguments) { processor.ProcessCommandLine(arguments); }

  TKtActionList list;
  TKtSwitch processor;
  TCheckAction* deinterlace = nullptr;
  TCheckAction* overlay = nullptr;
  TIntegerAction* volume = nullptr;
  TWidestringAction* open = nullptr;
  QList<qint32> applied;
  QStringList opened;
  int quits = 0;
};

TEST_F(Switches, ArgumentsParseIntoKindWordAndValue) {
  processor.SetDefaultAction(open);
  const struct {
    const char* argument;
    TKtAction* action;
    SwitchKind kind;
    const char* value;
  } cases[] = {
      {"+di", deinterlace, SwitchKind::On, ""},
      {"-DI", deinterlace, SwitchKind::Off, ""},
      {"/Di", deinterlace, SwitchKind::Value, ""},
      {"/vol=20", volume, SwitchKind::Value, "20"},
      {"/vol=a=b", volume, SwitchKind::Value, "a=b"},  // the value runs from the first "="
      {"di", open, SwitchKind::Plain, "di"},           // a bare word is a plain argument
      {"/home/me/clip.avi", open, SwitchKind::Plain, "/home/me/clip.avi"},  // an unknown word is a path
      {"-x=1", open, SwitchKind::Plain, "-x=1"},
      {"clip.avi", open, SwitchKind::Plain, "clip.avi"},
      {"/=x", open, SwitchKind::Value, "x"},  // an empty word is the default action
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    processor.ParseArgument(c.argument);
    ASSERT_FALSE(processor.PendingQueue().empty());
    const TActionEx& entry = processor.PendingQueue().back();
    EXPECT_EQ(entry.Action, c.action);
    EXPECT_EQ(entry.Kind, c.kind);
    EXPECT_EQ(entry.Value, c.value);
  }
  EXPECT_EQ(processor.Find("DI"), deinterlace);  // of two actions with a word, the first registered
  EXPECT_EQ(processor.Find("home"), nullptr);
  EXPECT_EQ(processor.Find(""), nullptr);  // an action without a word is never found
  EXPECT_FALSE(processor.QuitRequested());
}

TEST_F(Switches, CheckActionsAreCheckedUncheckedOrToggled) {
  const struct {
    QStringList arguments;
    bool checked;
  } cases[] = {
      {{"+DEINTERLACE", "+di"}, true},
      {{"+di", "-di"}, false},
      {{"/di"}, true},
      {{"/di", "/di"}, false},
      {{"+di=false"}, true},  // the sign decides, not the value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    deinterlace->SetCheckedUnrecorded(false);
    Run(c.arguments);
    EXPECT_EQ(deinterlace->Checked(), c.checked);
    EXPECT_FALSE(overlay->Checked());
  }
}

TEST_F(Switches, ValuedActionsTakeTheirValueText) {
  Run({"/vol=20", "+vol", "/vol=loud", "-vol=5"});
  EXPECT_EQ(applied, QList<qint32>({20, -1, -1, 5}));
}

TEST_F(Switches, PlainArgumentsReachTheDefaultActionOnlyWhenThereIsOne) {
  Run({"clip.avi", "di"});
  EXPECT_TRUE(opened.isEmpty());
  processor.SetDefaultAction(open);
  Run({"clip.avi", "di"});
  EXPECT_EQ(opened, QStringList({"clip.avi", "di"}));
  // A plain entry for a check action leaves it alone.
  processor.SetDefaultAction(deinterlace);
  Run({"clip.avi"});
  EXPECT_FALSE(deinterlace->Checked());
}

TEST_F(Switches, QuitClosesOnlyAfterQueuedEntriesRan) {
  int noCommandLine = 0;
  processor.OnNoCommandLine = [&] { ++noCommandLine; };
  Run({"/quit"});
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(noCommandLine, 1);

  Run({"/vol=20", "/QUIT"});
  EXPECT_EQ(applied, QList<qint32>{20});
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(noCommandLine, 1);
  EXPECT_TRUE(processor.PendingQueue().empty());
}

TEST_F(Switches, DisabledOrDestroyedActionsAreSkipped) {
  volume->setEnabled(false);
  Run({"/vol=20", "+di"});
  EXPECT_TRUE(applied.isEmpty());
  EXPECT_TRUE(deinterlace->Checked());

  processor.ParseArgument("-di");
  delete deinterlace;
  processor.RunQueue();  // nothing to run, nothing to crash
  EXPECT_FALSE(processor.Executing());
}

TEST_F(Switches, UnboundListsAreNoLongerReached) {
  list.SetSwitch(nullptr);
  Run({"+di"});
  EXPECT_FALSE(deinterlace->Checked());
  // Bound again: the words are back, once.
  list.SetSwitch(&processor);
  list.SetSwitch(&processor);
  Run({"/di"});
  EXPECT_TRUE(deinterlace->Checked());
  // An empty table finds nothing, not even the default action.
  TKtSwitch empty;
  empty.SetDefaultAction(open);
  empty.ParseArgument("clip.avi");
  empty.ParseArgument("/quit");
  EXPECT_TRUE(empty.PendingQueue().empty());
  EXPECT_FALSE(empty.QuitRequested());
}

TEST_F(Switches, OnActivateRunsFirst) {
  QStringList order;
  processor.OnActivate = [&] { order.append("activate"); };
  volume->OnBeforeApply = [&](const qint32&) { order.append("volume"); };
  Run({"/vol=1"});
  EXPECT_EQ(order, QStringList({"activate", "volume"}));
}

TEST_F(Switches, TheFirstActivationRunsTheCommandLine) {
  int activations = 0;
  int noCommandLine = 0;
  processor.OnActivate = [&] { ++activations; };
  processor.OnNoCommandLine = [&] { ++noCommandLine; };
  processor.InstallActivationHandler();
  QWindow window;
  window.show();
  window.requestActivate();
  for (int i = 0; i < 100 && activations == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(noCommandLine, 1);  // the test program's own arguments are no switch words
}

}  // namespace
}  // namespace tavrin
