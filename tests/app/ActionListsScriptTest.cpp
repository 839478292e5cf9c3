// The program's own three action lists (the application manager's, the main
// window's and the file list's) bound to one script host, as the window
// binds them: every action is reachable from scripts and macros.
#include "AppTestSupport.h"
#include "app/ActionTable.h"
#include "app/ScriptBuiltins.h"
#include "app/TBooleanAction.h"
#include "app/TCheckAction.h"
#include "app/TDoubleAction.h"
#include "app/TFontAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtAppliMan.h"
#include "app/TListFichierMan.h"
#include "app/TNopeAction.h"
#include "app/TRectAction.h"
#include "app/TWStringsAction.h"
#include "app/TWidestringAction.h"
#include "files/AbstractFichierListBox.h"
#include "script/Engine.h"

#include <QMap>

namespace tavrin {
namespace {

// Actions need the application before they are made.
struct ApplicationBeforeActions {
  ApplicationBeforeActions() { test::EnsureGuiApplication(); }
};

class ActionListsScript : public test::AppTest, private ApplicationBeforeActions {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ActionDefaults defaults;
    defaults.documents = Path("Documents/");
    defaults.videos = Path("Videos/");
    CreateMainActions(main, defaults);
    manager.OpenUrl = [this](const QUrl& url) {
      opened.append(url.toString());
      return true;
    };
    manager.AddList("Commands", main);
    manager.AddList("Files", files);
  }

  QList<TKtAction*> All() const { return manager.Actions() + main.Actions() + files.Actions(); }

  // Every action's value, by object name; commands have none.
  QMap<QString, QString> Values() const {
    QMap<QString, QString> values;
    for (TKtAction* a : All()) {
      QString v;
      if (auto* c = dynamic_cast<TCheckAction*>(a)) v = c->Checked() ? "T" : "F";
      if (auto* i = dynamic_cast<TIntegerAction*>(a)) v = QString::number(i->Value());
      if (auto* d = dynamic_cast<TDoubleAction*>(a)) v = QString::number(d->Value(), 'g', 17);
      if (auto* w = dynamic_cast<TWidestringAction*>(a)) v = w->Value();
      if (auto* l = dynamic_cast<TWStringsAction*>(a)) v = l->Value().join('|');
      if (auto* b = dynamic_cast<TBooleanAction*>(a)) v = b->Value() ? "T" : "F";
      if (auto* f = dynamic_cast<TFontAction*>(a))
        v = QString("%1 %2 %3 %4%5").arg(f->Value().Name).arg(f->Value().Size).arg(f->Value().Color)
                .arg(f->Value().Bold).arg(f->Value().Italic);
      if (auto* r = dynamic_cast<TRectAction*>(a))
        v = QString("%1 %2 %3 %4").arg(r->Value().Left).arg(r->Value().Top).arg(r->Value().Right).arg(r->Value().Bottom);
      values.insert(a->objectName(), v);
    }
    return values;
  }

  TKtAppliMan manager;
  TKtActionList main;
  TListFichierMan files;
  QStringList opened;
};

TEST_F(ActionListsScript, EveryActionRegistersItsProcedures) {
  // In the order of a compilation: the built-ins, then the bound lists.
  script::Engine engine;
  ScriptServices services;
  ASSERT_TRUE(DeclareScriptBuiltins(engine, services));
  for (TKtAction* a : All()) EXPECT_TRUE(a->RegisterScript(engine)) << a->ScriptName().toStdString();

  // The language's own routines stay usable beside them.
  TKtScript& host = manager.Script();
  QStringList shown;
  host.OnShowMessage = [&](const QString& text) { shown.append(text); };
  ASSERT_TRUE(host.CompileScript("var s: string;\nbegin\n  s := 'abcdef';\n  Delete(s, 2, 3);\n  showmessage(s);\nend."))
      << host.Messages().join('\n').toStdString();
  ASSERT_TRUE(host.RunScript());
  EXPECT_EQ(shown, QStringList{"aef"});
}

// Every action of the three lists, set once each while recording: the
// macro compiles, and run on the defaults it leaves every value as the
// recording did.
TEST_F(ActionListsScript, AMacroOfEveryActionCompilesAndReplays) {
  const QMap<QString, QString> defaults = Values();
  QStringList lines;
  {
    test::RecordedLines recorded;
    for (TKtAction* a : All()) {
      switch (a->Kind()) {
        case ActionKind::Nope: static_cast<TNopeAction*>(a)->Apply(); break;
        case ActionKind::Check: static_cast<TCheckAction*>(a)->SetChecked(!static_cast<TCheckAction*>(a)->Checked()); break;
        case ActionKind::Integer: static_cast<TIntegerAction*>(a)->SetValue(1234); break;
        case ActionKind::Double: static_cast<TDoubleAction*>(a)->SetValue(-1.25); break;
        case ActionKind::Widestring: static_cast<TWidestringAction*>(a)->SetValue("it's yyyy"); break;
        case ActionKind::WStrings: static_cast<TWStringsAction*>(a)->SetValue({"one", "two, 'three'"}); break;
        case ActionKind::Boolean:
          static_cast<TBooleanAction*>(a)->SetValue(!static_cast<TBooleanAction*>(a)->Value());
          break;
        case ActionKind::Font:
          static_cast<TFontAction*>(a)->SetValue(KtFont{.Name = "Liberation Serif", .Size = 20, .Color = 0x123456, .Italic = true});
          break;
        case ActionKind::Rect: static_cast<TRectAction*>(a)->SetValue(KtRect{.Left = 1, .Top = 2, .Right = 300, .Bottom = 400}); break;
      }
    }
    lines = recorded.lines;
  }
  // One line per action (the script window's switch is never recorded), and
  // the names that once could not be replayed.
  EXPECT_EQ(lines.size(), All().size() - 1);
  EXPECT_FALSE(lines.join('\n').contains("Script"));
  for (const char* line : {"    breakcurrent;", "    deletefiles;", "    exportexcel;", "    ExportListExcel('it''s yyyy');"})
    EXPECT_TRUE(lines.contains(line)) << line;
  const QMap<QString, QString> recorded = Values();
  const QStringList urls = opened;

  // Back to the defaults, quietly, then the macro.
  for (TKtAction* a : All()) {
    if (auto* c = dynamic_cast<TCheckAction*>(a)) c->SetCheckedUnrecorded(c->DefaultValue());
    if (auto* i = dynamic_cast<TIntegerAction*>(a)) i->ResetValue();
    if (auto* d = dynamic_cast<TDoubleAction*>(a)) d->ResetValue();
    if (auto* w = dynamic_cast<TWidestringAction*>(a)) w->ResetValue();
    if (auto* l = dynamic_cast<TWStringsAction*>(a)) l->ResetValue();
    if (auto* b = dynamic_cast<TBooleanAction*>(a)) b->ResetValue();
    if (auto* f = dynamic_cast<TFontAction*>(a)) f->ResetValue();
    if (auto* r = dynamic_cast<TRectAction*>(a)) r->ResetValue();
  }
  ASSERT_EQ(Values(), defaults);
  opened.clear();
  TKtScript& host = manager.Script();
  ASSERT_TRUE(host.CompileScript("begin\n" + lines.join('\n') + "\nend.")) << host.Messages().join('\n').toStdString();
  ASSERT_TRUE(host.RunScript()) << host.Messages().join('\n').toStdString();
  const QMap<QString, QString> replayed = Values();
  for (auto it = recorded.begin(); it != recorded.end(); ++it)
    if (it.key() != "caScript") {
      EXPECT_EQ(replayed.value(it.key()), it.value()) << it.key().toStdString();
    }
  EXPECT_EQ(opened, urls);  // the mail and the home page, once each again
}

}  // namespace
}  // namespace tavrin
