/*
 * Checks single actions of each kind, made into a bare list through the fixture's Make, with the
 * classic number format set before each test. Most tests open a RecordedLines scope and compare
 * the script lines that setting, triggering or checking produces. Other tests cover the order of
 * hooks, the nesting flag that stops inner steps from being recorded, the reading of text into
 * values, script declarations and switch syntax, and the state captions of check actions. Others
 * again cover image-change notices, shortcut order, ClearBindings, lookup in the list, and font
 * conversion to Qt types.
 */
#include "AppTestSupport.h"
#include "app/TBooleanAction.h"
#include "app/TCheckAction.h"
#include "app/TDoubleAction.h"
#include "app/TFontAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtActionList.h"
#include "app/TNopeAction.h"
#include "app/TRectAction.h"
#include "app/TWStringsAction.h"
#include "app/TWidestringAction.h"
#include "base/FormatSettings.h"

#include <QColor>
#include <QFont>

#include <functional>
#include <memory>

namespace tavrin {
namespace {

using test::RecordedLines;

class Actions : public test::AppTest {
 public:
  void SetUp() override {
    AppTest::SetUp();
    // The classic format gives "." as the decimal separator, so numbers read and print the same on
    // any machine; the first test swaps in "," to show that scripts ignore it.
    SetCurrentFormatSettings(FormatSettings::Classic());
  }
  template <class A>
  A* Make(const QString& scriptName) {
    // Passes the name to Create and also sets it as the script name, which the recorded lines and
    // declarations use.
    A* a = list.Create<A>(scriptName);
    a->SetScriptName(scriptName);
    return a;
  }
  TKtActionList list;
};

// Each case sets one value and returns how many times its hook saw that value. Exactly one apply
// and exactly one recorded line are expected per case.
TEST_F(Actions, EachKindRecordsItsLineAndApplies) {
  // Scripts read "." as the decimal separator whatever the locale says.
  FormatSettings comma = FormatSettings::Classic();
  // With "," as the locale separator, the double case still records "2.5".
  comma.DecimalSeparator = ",";
  SetCurrentFormatSettings(comma);

  KtFont font;
  font.Name = "Arial";
  font.Size = 16;
  font.Color = 0xFFFFFF;
  font.Bold = true;
  const struct {
    const char* name;
    std::function<int(Actions&)> set;  // sets a value, gives the number of applies
    const char* line;
  } cases[] = {
      {"integer",
       [](Actions& t) {
         int applied = 0;
         auto* a = t.Make<TIntegerAction>("Vol");
         // Counts an apply only when the hook sees -5, so a changed value would count 0.
         a->OnAfterApply = [&](const qint32& v) { applied += v == -5; };
         a->SetValue(-5);
         return applied;
       },
       "    Vol(-5);"},
      {"double",
       [](Actions& t) {
         int applied = 0;
         auto* a = t.Make<TDoubleAction>("Rate");
         a->InternalApply = [&](const double& v) { applied += v == 2.5; };
         a->SetValue(2.5);
         return applied;
       },
       "    Rate(2.5);"},
      {"text with a quote",
       [](Actions& t) {
         int applied = 0;
         auto* a = t.Make<TWidestringAction>("Codec");
         // The hook sees the plain text, while the recorded line doubles the quote: it's becomes
         // 'it''s'.
         a->OnBeforeApply = [&](const QString& v) { applied += v == "it's"; };
         a->SetValue("it's");
         return applied;
       },
       "    Codec('it''s');"},
      {"text list",
       [](Actions& t) {
         auto* a = t.Make<TWStringsAction>("Cols");
         a->SetValue({"Name", "Size"});
         return int(a->Value().size() == 2);
       },
       "    Cols(['Name', 'Size']);"},
      {"empty text list",
       [](Actions& t) {
         // An empty list is still recorded, as "[]".
         t.Make<TWStringsAction>("Cols")->SetValue({});
         return 1;
       },
       "    Cols([]);"},
      {"font",
       [font](Actions& t) {
         auto* a = t.Make<TFontAction>("IncrustFont");
         a->SetValue(font);
         return int(a->Value() == font);
       },
       "    IncrustFont('Arial', 16, $FFFFFF, True, False, False, False);"},
      {"rectangle, in the order of its declaration",
       [](Actions& t) {
         auto* a = t.Make<TRectAction>("FormSave");
         // Left 1, Top 2, Right 3, Bottom 4 are recorded as 1,3,2,4, matching the declared order
         // left, right, top, bottom.
         a->SetValue(KtRect{.Left = 1, .Top = 2, .Right = 3, .Bottom = 4});
         return 1;
       },
       "    FormSave(1,3,2,4);"},
      {"boolean",
       [](Actions& t) {
         int applied = 0;
         auto* a = t.Make<TBooleanAction>("KeepOpen");
         a->OnAfterApply = [&](const bool& v) { applied += v; };
         a->SetValue(true);
         return applied;
       },
       "    KeepOpen(True);"},
      {"command",
       [](Actions& t) {
         int applied = 0;
         auto* a = t.Make<TNopeAction>("Quit");
         a->InternalApply = [&] { ++applied; };
         a->Trigger();
         return applied;
       },
       "    Quit;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh recorder per case, so each case's lines are compared alone.
    RecordedLines rec;
    EXPECT_EQ(c.set(*this), 1);
    EXPECT_EQ(rec.lines, QStringList{c.line});
  }
}

// Setting a boolean to the value it already holds, false, neither applies nor records.
TEST_F(Actions, ABooleanSetToItsValueNeitherRecordsNorApplies) {
  auto* flag = Make<TBooleanAction>("KeepOpen");
  auto* number = Make<TIntegerAction>("Vue");
  int applies = 0;
  flag->OnAfterApply = [&](const bool&) { ++applies; };
  number->OnAfterApply = [&](const qint32&) { ++applies; };
  RecordedLines rec;
  flag->SetValue(false);
  EXPECT_EQ(applies, 0);
  EXPECT_TRUE(rec.lines.isEmpty());
  // An integer set to its value is a step all the same.
  number->SetValue(0);
  EXPECT_EQ(applies, 1);
  EXPECT_EQ(rec.lines, QStringList{"    Vue(0);"});
}

TEST_F(Actions, ClickingACheckActionTogglesItOnceAndRecordsTheState) {
  auto* deinterlace = Make<TCheckAction>("deinterlace");
  QStringList applied;
  deinterlace->OnAfterTrueApply = [&] { applied.append("on"); };
  deinterlace->OnAfterFalseApply = [&] { applied.append("off"); };
  RecordedLines rec;
  // trigger() toggles the check state once. The line uses "set" plus the script name, with the new
  // state.
  deinterlace->trigger();  // as a menu click does
  EXPECT_TRUE(deinterlace->Checked());
  deinterlace->trigger();
  EXPECT_FALSE(deinterlace->Checked());
  EXPECT_EQ(applied, QStringList({"on", "off"}));
  EXPECT_EQ(rec.lines, QStringList({"    setdeinterlace(True);", "    setdeinterlace(False);"}));
}

TEST_F(Actions, SomeStepsAreNeverRecorded) {
  auto* script = Make<TCheckAction>("Script");  // showing the script window
  auto* stop = Make<TCheckAction>("StopMacro");
  // Stop is given the internal id naStopMacro; with the script window action and the unnamed ones,
  // it changes state but records nothing.
  stop->SetInternalId("naStopMacro");
  auto* unnamed = Make<TNopeAction>("");
  auto* unnamedValue = Make<TIntegerAction>("");
  RecordedLines rec;
  script->Trigger();
  stop->Trigger();
  unnamed->Trigger();
  unnamedValue->SetValue(3);
  EXPECT_TRUE(script->Checked());
  EXPECT_TRUE(stop->Checked());
  EXPECT_TRUE(rec.lines.isEmpty()) << rec.lines.join('|').toStdString();
}

TEST_F(Actions, WhatAnActionSetsWhileItAppliesIsNotRecorded) {
  auto* volume = Make<TIntegerAction>("Volume");
  auto* mute = Make<TCheckAction>("mute");
  auto* reset = Make<TNopeAction>("reset");
  // Checking mute sets the volume, and reset's hook checks mute, so one trigger sets three
  // actions.
  mute->InternalTrueApply = [&] { volume->SetValue(0); };
  reset->OnBeforeApply = [&] { mute->SetChecked(true); };
  RecordedLines rec;
  reset->Trigger();
  // Only the outer step is recorded; the mute and volume changes made inside it are not. The
  // nesting flag is cleared afterwards.
  EXPECT_EQ(rec.lines, QStringList{"    reset;"});
  EXPECT_FALSE(MacroRecorder::Nested());
  // A command without a script name is no step: what it sets is, as when a
  // script runs while a macro is recorded.
  auto* run = Make<TNopeAction>("");
  // The unnamed command records nothing itself, so the volume it sets is recorded as a step.
  run->OnBeforeApply = [&] { volume->SetValue(7); };
  run->Trigger();
  EXPECT_EQ(rec.lines, QStringList({"    reset;", "    Volume(7);"}));
}

TEST_F(Actions, ANestedStateIsReleasedWhenAHookThrows) {
  auto* a = Make<TIntegerAction>("Vol");
  a->OnBeforeApply = [](const qint32&) { throw std::runtime_error("hook failed"); };
  RecordedLines rec;
  // The exception from the hook reaches the caller, and the nesting flag is still cleared.
  EXPECT_THROW(a->SetValue(3), std::runtime_error);
  EXPECT_FALSE(MacroRecorder::Nested());
}

TEST_F(Actions, PrepareHooksStartFromAFreshValueAndMayCancel) {
  auto* a = Make<TIntegerAction>("Interval");
  a->SetDefaultValue(20);
  a->SetValue(20);
  // With no prepare hook, Trigger leaves a valued action as it was.
  a->Trigger();  // no prepare hook: a valued action does nothing
  EXPECT_EQ(a->Value(), 20);

  QList<qint32> seen;
  a->OnPrepare = [&](qint32& v) {
    seen.append(v);
    v = 30;
    return true;
  };
  a->InternalPrepare = [&](qint32& v) {
    seen.append(v);
    v += 1;
    return true;
  };
  // OnPrepare runs first and sees 0, not the current 20, then writes 30. InternalPrepare sees that
  // 30 and adds 1, so the value becomes 31.
  a->Trigger();
  EXPECT_EQ(seen, QList<qint32>({0, 30}));
  EXPECT_EQ(a->Value(), 31);

  a->InternalPrepare = [](qint32& v) {
    v = 99;
    return false;  // a dialog the user cancelled
  };
  // Returning false cancels: the 99 written into the argument is not taken, and 31 stays.
  a->Trigger();
  EXPECT_EQ(a->Value(), 31);

  auto* check = Make<TCheckAction>("fullscreen");
  check->OnPrepare = [] { return false; };
  // A cancelled prepare leaves both the action's state and Qt's checked state unchanged, although
  // trigger() on a checkable action would toggle it.
  check->trigger();
  EXPECT_FALSE(check->Checked());
  EXPECT_FALSE(check->isChecked());
}

TEST_F(Actions, TextsGiveEachKindItsValue) {
  auto* number = Make<TIntegerAction>("n");
  auto* real = Make<TDoubleAction>("d");
  auto* flag = Make<TBooleanAction>("b");
  auto* list = Make<TWStringsAction>("l");
  auto* check = Make<TCheckAction>("c");
  const struct {
    const char* text;
    qint32 number;
    double real;
    bool flag;
  } cases[] = {
      {"20", 20, 20, true},
      {"", -1, 0, false},
      {"abc", -1, 0, false},
      {"2.5", -1, 2.5, false},
      {" vrai ", -1, 0, true},
      {"0", 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    number->ApplyText(c.text);
    real->ApplyText(c.text);
    flag->ApplyText(c.text);
    check->ApplyText(c.text);
    EXPECT_EQ(number->Value(), c.number);
    EXPECT_EQ(real->Value(), c.real);
    EXPECT_EQ(flag->Value(), c.flag);
    EXPECT_EQ(check->Checked(), c.flag);
  }
  // The text is split on commas and spaces, with empty parts dropped: "a, b c" gives three items.
  list->ApplyText("a, b c");
  EXPECT_EQ(list->Value(), QStringList({"a", "b", "c"}));
}

TEST_F(Actions, RectangleTextsNeedBracketsAndThreeCommas) {
  auto* r = Make<TRectAction>("FormSave");
  const KtRect start{.Left = 9, .Top = 9, .Right = 9, .Bottom = 9};
  const struct {
    const char* text;
    KtRect rect;
  } cases[] = {
      {"(1,2,3,4)", {1, 2, 3, 4}},
      {" ( 1 , 2 , 3 , 4 ) ", {1, 2, 3, 4}},
      {"(-10,x,,40)", {-10, 0, 0, 40}},  // unreadable parts are 0
      {"(1,2,3,4,5)", {1, 2, 3, 0}},     // the last part runs to the bracket
      {"1,2,3,4", start},                // without brackets nothing changes
      {"(1,2,3)", start},
      {"(1,2,3,4", start},
      {"", start},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    r->SetValue(start);
    r->ApplyText(c.text);
    EXPECT_EQ(r->Value(), c.rect);
  }
  auto* font = Make<TFontAction>("f");
  const KtFont before = font->Value();
  // A font cannot be set from text; the value stays as it was.
  font->ApplyText("Arial");
  EXPECT_EQ(font->Value(), before);
}

TEST_F(Actions, DeclarationsAndSwitchSyntaxNameTheParameters) {
  struct Case {
    const char* name;
    TKtAction* action;
    const char* declaration;
    const char* syntax;
    const char* variables;
  };
  auto named = [this](TKtAction* a) {
    // Gives each action the switch word "w", so the syntax strings differ only by kind.
    a->SetSwitch("w");
    return a;
  };
  const Case cases[] = {
      {"command", named(Make<TNopeAction>("Quit")), "procedure Quit;", "/w", ""},
      {"check", named(Make<TCheckAction>("mute")),
       "procedure setmute(const fisTrue:Boolean);\r\nprocedure mute;", "/w +w -w", "fisTrue"},
      {"integer", named(Make<TIntegerAction>("Vue")), "procedure Vue(const aInteger:integer);", "/w=aInteger",
       "aInteger"},
      {"double", named(Make<TDoubleAction>("td")), "procedure td(const aDouble:Double);", "/w=aDouble", "aDouble"},
      {"text", named(Make<TWidestringAction>("codec")), "procedure codec(const aWidestring:widestring);",
       "/w=aWidestring", "aWidestring"},
      {"boolean", named(Make<TBooleanAction>("KeepOpen")), "procedure KeepOpen(const aBoolean:Boolean);",
       "/w=aBoolean", "aBoolean"},
      {"text list", named(Make<TWStringsAction>("Selected")), "procedure Selected(ws:array of widestring);",
       "/w=aWStrings", "aWStrings"},
      {"font", named(Make<TFontAction>("IncrustFont")),
       "procedure IncrustFont(aName:widestring;aSize:integer;aColor:TColor;isBold:Boolean;isItalic:Boolean;"
       "isUnderline:Boolean;isStrikeOut:Boolean);",
       "/w=aFont", "aFont"},
      {"rectangle", named(Make<TRectAction>("FormSave")), "procedure FormSave(const left,right,top,bottom:integer);",
       "/w=left,right,top,bottom", "left,right,top,bottom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.action->ScriptDeclaration(), c.declaration);
    EXPECT_EQ(c.action->SwitchSyntax(), c.syntax);
    EXPECT_EQ(c.action->Variables(), c.variables);
  }
  // Whichever of the two runs first names a rectangle's parameters; the
  // declaration keeps four names so that it matches what the procedure gets.
  auto* r = named(Make<TRectAction>("Zone"));
  // Asked first for its switch syntax, the rectangle names its single parameter aRect there.
  EXPECT_EQ(r->SwitchSyntax(), "/w=aRect");
  EXPECT_EQ(r->ScriptDeclaration(), "procedure Zone(const left,right,top,bottom:integer);");
  auto* given = Make<TIntegerAction>("Vol");
  given->SetVariables("level");
  // SetVariables replaces the kind's default parameter name in the declaration.
  EXPECT_EQ(given->ScriptDeclaration(), "procedure Vol(const level:integer);");
}

TEST_F(Actions, ACheckActionShowsTheCaptionHintAndImageOfItsState) {
  auto* a = Make<TCheckAction>("mirror");
  a->SetFalseCaption("Put the List at left");
  a->SetTrueCaption("Put the List at Right");
  a->SetTrueHint("on");
  a->SetFalseHint("off");
  a->SetTrueImageIndex(4);
  EXPECT_EQ(a->text(), "Put the List at left");
  EXPECT_EQ(a->Hint(), "off");
  // No true image index is used while unchecked, so the index reads -1.
  EXPECT_EQ(a->ImageIndex(), -1);
  // Setting the default to true also checks the action, switching the caption and image to the
  // true ones.
  a->SetDefaultValue(true);  // also takes the state
  EXPECT_TRUE(a->Checked());
  EXPECT_EQ(a->text(), "Put the List at Right");
  EXPECT_EQ(a->ImageIndex(), 4);
  a->SetCheckedUnrecorded(false);
  EXPECT_EQ(a->text(), "Put the List at left");
  // The Qt tooltip follows the hint of the current state.
  EXPECT_EQ(a->toolTip(), "off");

  auto* plain = Make<TCheckAction>("Script");
  plain->setText("Script");
  plain->SetChecked(true);
  EXPECT_EQ(plain->text(), "Script");  // no state captions: its own stays
}

TEST_F(Actions, ImageChangesReachTheOwningList) {
  QList<std::pair<TKtAction*, int>> changes;
  list.OnImageChanged = [&](TKtAction* a, int index) { changes.append({a, index}); };
  auto* a = Make<TNopeAction>("x");
  a->SetImageIndex(3);
  // Setting the same index again sends no second notice, and an action outside any list notifies
  // nothing, so only one change is seen.
  a->SetImageIndex(3);
  TNopeAction loose;
  loose.SetImageIndex(5);
  EXPECT_EQ(changes, (QList<std::pair<TKtAction*, int>>{{a, 3}}));
}

TEST_F(Actions, ShortcutsKeepThePrimaryFirst) {
  auto* a = Make<TNopeAction>("converttype1");
  a->SetSecondaryShortcuts({QKeySequence("Shift+Ctrl+1")});
  EXPECT_EQ(a->shortcuts(), QList<QKeySequence>{QKeySequence("Shift+Ctrl+1")});
  // A primary key set after the secondary ones still goes first in shortcuts().
  a->SetShortCut(QKeySequence("Ctrl+1"));
  EXPECT_EQ(a->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+1"), QKeySequence("Shift+Ctrl+1")}));
  EXPECT_EQ(a->ShortCut(), QKeySequence("Ctrl+1"));
}

TEST_F(Actions, ClearingBindingsDetachesTheInternalHooksOnly) {
  auto* a = Make<TIntegerAction>("Vol");
  a->SetCategory("mono");
  a->SetShortCut(QKeySequence("Ctrl+M"));
  int published = 0, internal = 0;
  a->OnAfterApply = [&](const qint32&) { ++published; };
  a->InternalApply = [&](const qint32&) { ++internal; };
  // ClearBindings drops the internal hook, the script name, the category and the shortcuts. The
  // published OnAfterApply hook stays and still fires.
  a->ClearBindings();
  a->SetValue(1);
  EXPECT_EQ(published, 1);
  EXPECT_EQ(internal, 0);
  EXPECT_TRUE(a->ScriptName().isEmpty());
  EXPECT_TRUE(a->Category().isEmpty());
  EXPECT_TRUE(a->shortcuts().isEmpty());
}

TEST_F(Actions, ListsFindActionsWithoutAddingAny) {
  auto* a = Make<TNopeAction>("Quit");
  a->SetInternalId("naQuit");
  auto* b = Make<TNopeAction>("Quit2");
  b->SetInternalId("naQuit");
  // Of two actions with the same id, FindById returns the one made first.
  EXPECT_EQ(list.FindById("naQuit"), a);
  EXPECT_EQ(list.FindById("naquit"), nullptr);  // identifiers compare exactly
  EXPECT_EQ(list.FindById(""), nullptr);
  // Script names compare without regard to case, unlike ids.
  EXPECT_EQ(list.FindByScriptName("QUIT"), a);
  EXPECT_EQ(list.Actions().size(), 2);
  // Deleting an action removes it from its list, so the second one with the id is found.
  delete a;  // an action that goes leaves its list
  EXPECT_EQ(list.FindById("naQuit"), b);
  // Creating by kind adds one action, bringing the count back to two.
  EXPECT_EQ(list.Create(ActionKind::Rect, "raFormSave")->Kind(), ActionKind::Rect);
  EXPECT_EQ(list.Actions().size(), 2);
}

TEST_F(Actions, FontsBecomeQtFontsAndColours) {
  const KtFont font{.Name = "Liberation Sans", .Size = 16, .Color = 0x0080FF, .Bold = true, .Underline = true};
  const QFont q = font.ToQFont();
  EXPECT_EQ(q.family(), "Liberation Sans");
  EXPECT_EQ(q.pointSize(), 16);
  EXPECT_TRUE(q.bold() && q.underline() && !q.italic() && !q.strikeOut());
  // 0x00BBGGRR: red FF, green 80, blue 00.
  EXPECT_EQ(font.ToQColor(), QColor(0xFF, 0x80, 0x00));
  EXPECT_EQ(KtFont::ColorFromQColor(QColor(0xFF, 0x80, 0x00)), 0x0080FF);
  // A negative size is taken as a height in pixels: -20 becomes a pixel size of 20.
  EXPECT_EQ(KtFont{.Size = -20}.ToQFont().pixelSize(), 20);  // a height in pixels
  // A huge stored size is limited to 4096 points.
  EXPECT_EQ(KtFont{.Size = 2000000000}.ToQFont().pointSize(), 4096);  // a damaged setting stays drawable
  EXPECT_EQ(KtFont::ToolkitDefault().Name, QGuiApplication::font().family());
}

}  // namespace
}  // namespace tavrin
