/*
 * Exercises the script host, which compiles Pascal script text, runs the last successful
 * compilation and keeps the status lines of its latest step in Messages, together with the editor
 * session built on it. The fixture's Execute compiles and then runs, gathering both steps'
 * messages, while OnShowMessage captures what scripts show. Tests cover syntax and runtime errors
 * with line:column positions, declared types and constants, and file routines on real files. They
 * also cover cancellation through run options, action lists whose script names become callable
 * procedures once bound, and macro recording that turns action clicks into a replayable script.
 */
#include "AppTestSupport.h"
#include "app/ScriptSession.h"
#include "app/TCheckAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtActionList.h"
#include "app/TKtScript.h"
#include "app/TNopeAction.h"
#include "base/DateTime.h"
#include "base/FormatSettings.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace tavrin {
namespace {

class ScriptHost : public test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Shown text goes to the shown list instead of Messages; one test clears the handler to check
    // the other path.
    host.OnShowMessage = [this](const QString& text) { shown.append(text); };
  }

  // Compiles and runs the lines; the host's messages of both steps.
  QStringList Execute(const QStringList& lines) {
    QStringList all;
    // Messages is read after each step because it holds only that step's lines: a failed run
    // leaves just its own line in Messages.
    host.CompileScript(lines.join('\n'));
    all += host.Messages();
    host.RunScript();
    all += host.Messages();
    return all;
  }

  TKtScript host;
  QStringList shown;
};

// A new session starts from the template lines, and these compile and run with only the two status
// lines as output.
TEST_F(ScriptHost, TheNewScriptTemplateCompilesAndRuns) {
  ScriptSession session(host);
  EXPECT_EQ(session.Lines(), ScriptSession::NewScriptLines());
  EXPECT_TRUE(session.Execute());
  EXPECT_EQ(session.Output(), QStringList({"*** Compilation succeeded ***", "*** Succesfully Executed ***"}));
}

TEST_F(ScriptHost, ASyntaxErrorFailsWithItsPositionAndLeavesNothingToRun) {
  ASSERT_TRUE(host.CompileScript("begin\nend."));
  EXPECT_FALSE(host.CompileScript("begin\n  showmessage('a')\n  showmessage('b');\nend."));
  ASSERT_EQ(host.Messages().size(), 2);
  EXPECT_TRUE(host.Messages()[0].startsWith("[Error] (3:3): ")) << host.Messages()[0].toStdString();
  EXPECT_EQ(host.Messages()[1], "### Compilation Failed");
  // The earlier good compilation does not count any more.
  EXPECT_FALSE(host.RunScript());
  EXPECT_EQ(host.Messages(), QStringList{"### Compilation not Ready"});
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ScriptHost, ARuntimeErrorGivesTheEnginesText) {
  // In '  i := 10 div i;' column 11 is where div starts; the first message is the compilation
  // success line.
  const QStringList messages = Execute({"var i: Integer;", "begin", "  i := 0;", "  i := 10 div i;", "end."});
  ASSERT_EQ(messages.size(), 2);
  // The position is the operator's.
  EXPECT_EQ(messages[1], "### Error while executing: [Runtime Error] (4:11): Division by zero");
}

TEST_F(ScriptHost, BuiltInTypesAndConstantsAreDeclared) {
  // Each declared type is used once, so a missing declaration fails compilation. In the last line,
  // 255 + (-1) + 4 gives 258, and both Ord(spNone) and Ord(taCenter) print as 2.
  const QStringList messages = Execute({
      "var a: TAlignment; g: TGUID; p: TPoint; r: TRect; icons: TBorderIcons; c: TColor; st: TFontStyles;",
      "  k: TSHORTCUT; s: TSavePreferences; o: TOwnerDrawState; l: TTextLayout;",
      "begin",
      "  a := taCenter; g.D4[7] := 255; p.x := -1; r.Bottom := 4; icons := [biHelp, biMinimize];",
      "  c := clRed; st := [fsBold]; k := 65535; s := spNone; o := [odComboBoxEdit]; l := tlBottom;",
      "  showmessage(IntToStr(clMoneyGreen) + ' ' + IntToStr(clSkyBlue) + ' ' + IntToStr(clCream));",
      "  showmessage(IntToStr(SecsPerDay) + ' ' + IntToStr(MSecPerDay) + ' ' + IntToStr(Ord(a)));",
      "  showmessage(IntToStr(c) + ' ' + IntToStr(Ord(s)) + ' ' + IntToStr(g.D4[7] + p.x + r.Bottom));",
      "end.",
  });
  EXPECT_EQ(messages.last(), "*** Succesfully Executed ***") << messages.join('\n').toStdString();
  // C0DCC0, F0CAA6 and F0FBFF hex; red is 0000FF in the platform's BGR order.
  EXPECT_EQ(shown, QStringList({"12639424 15780518 15793151", "86400 86400000 2", "255 2 258"}));
}

// The third search passes a folder that already ends with a separator and still gets one
// separator. No .mov exists, so that search shows nothing. Each search ends when findnext returns
// an empty string.
TEST_F(ScriptHost, FindFirstAddsTheSeparatorAndListsEveryKindOfEntry) {
  const QString folder = Path("clips");
  // A folder whose name has a matching extension, so the mask must match folders too.
  QDir().mkpath(folder + "/d.avi");
  // The names cover an upper-case extension, a non-matching extension, no extension and a leading
  // dot.
  for (const char* name : {"a.avi", "b.AVI", "c.txt", "noext", ".e.avi"}) {
    QFile f(folder + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString search =
      "  s := findfirst('%1', '%2');\n"
      "  while s <> '' do begin showmessage(s); s := findnext; end;\n"
      "  findclose;\n";
  const QStringList messages = Execute({"var s: widestring;", "begin", search.arg(folder, "*.avi"),
                                        search.arg(folder, "*.*"), search.arg(folder + "/", "*.mov"), "end."});
  EXPECT_EQ(messages.last(), "*** Succesfully Executed ***");
  const QString f = folder + "/";
  // Masks ignore case; hidden names and folders count; "*.*" is every name.
  EXPECT_EQ(shown, QStringList({f + ".e.avi", f + "a.avi", f + "b.AVI", f + "d.avi",  //
                                f + ".e.avi", f + "a.avi", f + "b.AVI", f + "c.txt", f + "d.avi", f + "noext"}));
}

// Besides moving a file, the script checks that extractfileext ignores a dot in a folder name and
// returns an empty string. It also checks that deletefiletorecyclebin returns false for a missing
// path, so 'deleted' never shows.
TEST_F(ScriptHost, FileRoutinesWorkOnRealFiles) {
  const QString deep = Path("x/y/z");
  const QString from = Path("one.avi");
  const QString to = Path("x/two.avi");
  QFile f(from);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QStringList messages = Execute({
      "begin",
      QString("  forcedirectories('%1');").arg(deep),
      QString("  renamefile('%1', '%2');").arg(from, to),
      "  showmessage(extractfilename('/v/clip.dv.avi') + '|' + extractfilepath('/v/clip.avi') + '|' +",
      "    extractfileext('/v.d/clip') + '|' + changefileext('/v/clip.avi', '.scn'));",
      QString("  if deletefiletorecyclebin('%1') then showmessage('deleted');").arg(Path("missing")),
      "end.",
  });
  EXPECT_EQ(messages.last(), "*** Succesfully Executed ***") << messages.join('\n').toStdString();
  EXPECT_TRUE(QDir(deep).exists());
  EXPECT_FALSE(QFile::exists(from));
  EXPECT_TRUE(QFile::exists(to));
  EXPECT_EQ(shown, QStringList({"clip.dv.avi|/v/||/v/clip.scn"}));
}

// A rename that did not happen stops the script with the reason, and what
// followed it does not run.
TEST_F(ScriptHost, AFailedRenameStopsTheScriptWithItsReason) {
  const QString kept = Path("kept.avi");
  const QString taken = Path("taken.avi");
  // Each file holds its own path as content, so the final check can tell whether a failed rename
  // changed either file.
  for (const QString& name : {kept, taken}) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(name.toUtf8());
  }
  const struct {
    QString from, to;
  } cases[] = {
      {Path("missing.avi"), Path("other.avi")},  // nothing to rename
      {kept, taken},                             // the new name is taken: nothing is overwritten
      {kept, Path("no/such/folder/x.avi")},      // no folder to move it into
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to.toStdString());
    shown.clear();
    const QStringList messages = Execute({"begin", QString("  renamefile('%1', '%2');").arg(c.from, c.to),
                                          "  showmessage('went on');", "end."});
    EXPECT_TRUE(messages.last().startsWith(QString("### Error while executing: [Runtime Error] (2:3): Cannot rename %1 to %2: ")
                                               .arg(c.from, c.to)))
        << messages.last().toStdString();
    // Nothing was shown, so the statement after the failed rename never ran.
    EXPECT_TRUE(shown.isEmpty());
  }
  for (const QString& name : {kept, taken}) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), name.toUtf8());
  }
}

// With cancelled always true, a very long sleep and an endless loop both stop with a runtime error
// instead of blocking.
TEST_F(ScriptHost, AStopRequestEndsASleepAndALoop) {
  script::RunOptions options;
  options.cancelled = [] { return true; };
  host.SetRunOptions(options);
  EXPECT_EQ(Execute({"begin", "  sleep(4000000000);", "end."}).last(),
            "### Error while executing: [Runtime Error] (2:3): Script cancelled");
  // Only the prefix up to the line number is compared, so the column where the loop is interrupted
  // does not matter.
  EXPECT_EQ(Execute({"begin", "  while True do ;", "end."}).last().left(46),
            "### Error while executing: [Runtime Error] (2:");
}

// Without a handler, showmessage text lands in Messages between the two status lines, in run
// order.
TEST_F(ScriptHost, WithoutAHandlerShownMessagesJoinTheRunsMessages) {
  host.OnShowMessage = nullptr;
  EXPECT_EQ(Execute({"begin", "  showmessage('hello');", "end."}),
            QStringList({"*** Compilation succeeded ***", "hello", "*** Succesfully Executed ***"}));
}

// The actions of a bound list are procedures of every compilation; once
// unbound or destroyed, they are gone.
TEST_F(ScriptHost, BoundListsDeclareTheirActions) {
  auto list = std::make_unique<TKtActionList>();
  auto* volume = list->Create<TIntegerAction>("iaVolume");
  // Scripts call the action by this script name, not by its object name.
  volume->SetScriptName("Volume");
  list->SetPascalScript(&host);
  EXPECT_EQ(list->PascalScript(), &host);
  EXPECT_EQ(Execute({"begin", "  Volume(42);", "end."}).last(), "*** Succesfully Executed ***");
  EXPECT_EQ(volume->Value(), 42);

  list->SetPascalScript(nullptr);
  // Once the list is unbound, later compilations no longer know the procedure.
  EXPECT_FALSE(host.CompileScript("begin\n  Volume(1);\nend."));
  list->SetPascalScript(&host);
  // Destroying a bound list withdraws its procedures too, while scripts that need none of them
  // still compile.
  list.reset();
  EXPECT_FALSE(host.CompileScript("begin\n  Volume(1);\nend."));
  EXPECT_TRUE(host.CompileScript("begin\nend."));
}

// Start, two clicks on check actions, stop: the editor holds a complete
// script which, run, sets the same actions again.
TEST_F(ScriptHost, ARecordedMacroIsAScriptThatRepeatsTheSteps) {
  // Pins the format settings that build the date text in the macro header.
  SetCurrentFormatSettings(FormatSettings::Classic());
  TKtActionList list;
  auto* deinterlace = list.Create<TCheckAction>("caDeinterlace");
  deinterlace->SetScriptName("deinterlace");
  auto* mirror = list.Create<TCheckAction>("caListeGauche");
  mirror->SetScriptName("mirror");
  mirror->SetDefaultValue(true);
  list.SetPascalScript(&host);

  ScriptSession session(host);
  int changes = 0;
  session.OnChanged = [&] { ++changes; };
  // A fixed clock makes the header's date line predictable.
  session.Clock = [] { return *EncodeDateTime(2026, 12, 12, 16, 5, 9, 0); };
  TKtAction* start = session.Actions().FindById("naStartMacro");
  TKtAction* stop = session.Actions().FindById("naStopMacro");
  TKtAction* run = session.Actions().FindById("naExecuteMacro");
  ASSERT_TRUE(start && stop && run);
  // The session's own start, stop and run actions sit on F3, F4 and F5.
  EXPECT_EQ(start->ShortCut(), QKeySequence(Qt::Key_F3));
  EXPECT_EQ(stop->ShortCut(), QKeySequence(Qt::Key_F4));
  EXPECT_EQ(run->ShortCut(), QKeySequence(Qt::Key_F5));

  start->trigger();
  EXPECT_TRUE(session.Recording());
  deinterlace->trigger();
  // Each click records set followed by the script name and the new state; mirror starts checked,
  // so its click records False.
  mirror->trigger();
  stop->trigger();
  EXPECT_FALSE(session.Recording());
  EXPECT_GT(changes, 0);
  EXPECT_EQ(session.Lines(), QStringList({"//Macro saved on Saturday 12 December 2026 at 16:05:09", "", "begin",
                                          "    setdeinterlace(True);", "    setmirror(False);", "end."}));

  // These changes are made without recording, so running the macro visibly sets both actions back.
  deinterlace->SetCheckedUnrecorded(false);
  mirror->SetCheckedUnrecorded(true);
  run->trigger();
  EXPECT_EQ(session.Output(), QStringList({"*** Compilation succeeded ***", "*** Succesfully Executed ***"}));
  EXPECT_TRUE(deinterlace->Checked());
  EXPECT_FALSE(mirror->Checked());
  // Recording is over: running the macro added nothing to it.
  EXPECT_EQ(session.Lines().size(), 6);
}

}  // namespace
}  // namespace tavrin
