/*
 * Checks that actions bound to a script engine record macro lines when changed, and that running
 * those lines as a script sets the same values again. The fixture registers TColor on the engine
 * before RegisterScripts and adds one action of each kind, each with a script procedure named
 * after its script name. Run wraps lines in "begin" and "end." and fails the test on the first
 * compile message or run error. RecordedLines collects the lines while it lives, so a value set
 * outside it records nothing.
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
#include "script/Engine.h"

namespace tavrin {
namespace {

// Actions bound to a script engine as the script host binds a list: the
// colour type comes from the host's graphics types.
class MacroScript : public test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The range spans the whole signed 32-bit integer, from -2147483648 to 2147483647.
    ASSERT_TRUE(engine.RegisterType("TColor", "-$7FFFFFFF-1..$7FFFFFFF").Ok());
    deinterlace = Add<TCheckAction>("deinterlace");
    mirror = Add<TCheckAction>("mirror");
    volume = Add<TIntegerAction>("Volume");
    shift = Add<TDoubleAction>("timedifference");
    codec = Add<TWidestringAction>("codec");
    keepOpen = Add<TBooleanAction>("KeepOpen");
    columns = Add<TWStringsAction>("Selected");
    font = Add<TFontAction>("IncrustFont");
    bounds = Add<TRectAction>("FormSave");
    quit = Add<TNopeAction>("Quit");
    // Quit's apply only counts calls, so the test can see the script ran it once.
    quit->InternalApply = [this] { ++quits; };
    Add<TNopeAction>("");  // no procedure, and no failure for that
    ASSERT_TRUE(list.RegisterScripts(engine));
  }

  template <class A>
  A* Add(const QString& scriptName) {
    A* a = list.Create<A>(scriptName);
    a->SetScriptName(scriptName);
    return a;
  }

  // Runs the lines between "begin" and "end.".
  void Run(const QStringList& lines) {
    const QString source = "begin\n" + lines.join('\n') + "\nend.";
    // On a compile failure the first engine message, if any, is printed with it.
    ASSERT_TRUE(engine.Compile(source)) << (engine.Messages().empty() ? std::string()
                                                                       : engine.Messages().front().ToString().toStdString());
    const script::RunResult result = engine.Run();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
  }

  TKtActionList list;
  script::Engine engine;
  TCheckAction* deinterlace = nullptr;
  TCheckAction* mirror = nullptr;
  TIntegerAction* volume = nullptr;
  TDoubleAction* shift = nullptr;
  TWidestringAction* codec = nullptr;
  TBooleanAction* keepOpen = nullptr;
  TWStringsAction* columns = nullptr;
  TFontAction* font = nullptr;
  TRectAction* bounds = nullptr;
  TNopeAction* quit = nullptr;
  int quits = 0;
};

TEST_F(MacroScript, ARecordedMacroSetsTheSameActionsWhenRun) {
  KtFont f;
  f.Name = "Liberation Sans";
  f.Size = 12;
  f.Color = 0x0000FF;
  f.Italic = true;
  f.StrikeOut = true;
  const KtRect r{.Left = 10, .Top = 20, .Right = 810, .Bottom = 620};
  QStringList macro;
  {
    test::RecordedLines rec;
    deinterlace->trigger();
    mirror->trigger();
    volume->SetValue(-20);
    shift->SetValue(-1.25);
    // Quotes, an apostrophe and accents must survive the trip through a script string.
    codec->SetValue("l'été \"dv\"");
    keepOpen->SetValue(true);
    // An apostrophe and an empty element in a string list must also come back unchanged.
    columns->SetValue({"Name", "it's", ""});
    font->SetValue(f);
    bounds->SetValue(r);
    quit->Trigger();
    macro = rec.lines;
  }
  // Ten actions were changed and each gave exactly one line; a check action's line sets its
  // resulting state.
  ASSERT_EQ(macro.size(), 10);
  EXPECT_EQ(macro[0], "    setdeinterlace(True);");

  // The checks are reset without recording; the recorder is already gone here in any case.
  deinterlace->SetCheckedUnrecorded(false);
  mirror->SetCheckedUnrecorded(false);
  volume->SetValue(0);
  shift->SetValue(0);
  codec->SetValue("");
  keepOpen->SetValue(false);
  columns->SetValue({});
  font->SetValue(KtFont());
  bounds->SetValue({});
  // The count restarts so that only the script's own Quit is counted.
  quits = 0;

  Run(macro);
  EXPECT_TRUE(deinterlace->Checked());
  EXPECT_TRUE(mirror->Checked());
  EXPECT_EQ(volume->Value(), -20);
  EXPECT_EQ(shift->Value(), -1.25);
  EXPECT_EQ(codec->Value(), "l'été \"dv\"");
  EXPECT_TRUE(keepOpen->Value());
  EXPECT_EQ(columns->Value(), QStringList({"Name", "it's", ""}));
  EXPECT_EQ(font->Value().Name, f.Name);
  EXPECT_EQ(font->Value().Size, 12);
  EXPECT_EQ(font->Value().Color, 0x0000FF);
  EXPECT_TRUE(font->Value().Italic && font->Value().StrikeOut && !font->Value().Bold && !font->Value().Underline);
  EXPECT_EQ(bounds->Value(), r);
  EXPECT_EQ(quits, 1);
}

TEST_F(MacroScript, AScriptRunWhileRecordingRecordsWhatItSets) {
  test::RecordedLines rec;
  Run({"  setdeinterlace(True);", "  deinterlace;", "  Volume(5);"});
  EXPECT_FALSE(deinterlace->Checked());  // the plain name toggles
  EXPECT_EQ(rec.lines,
            QStringList({"    setdeinterlace(True);", "    setdeinterlace(False);", "    Volume(5);"}));
}

TEST_F(MacroScript, AProcedureWhoseActionIsGoneStopsTheScript) {
  ASSERT_TRUE(engine.Compile("begin\n  Volume(3);\nend."));
  // The script is compiled while volume exists; deleting it afterwards makes the run report
  // failure with a message.
  delete volume;
  const script::RunResult result = engine.Run();
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.isEmpty());
}

}  // namespace
}  // namespace tavrin
