/*
 * Tests how a host extends the engine: host types and constants, routines declared from Pascal
 * headers and backed by C++ callbacks, and registered record types. Callbacks receive their
 * arguments as a span of Value already converted to the declared parameter types. Writes into the
 * span reach var parameters, and the returned Value is checked against the declared result type. A
 * failed registration must add nothing, and ClearRegistrations hides names from later compiles
 * while a program already compiled still calls its routines.
 */
#include "ScriptFixture.h"
#include "app/ScriptBuiltins.h"

namespace tavrin::script::test {
namespace {

// The host's types and constants, as the script host declares them.
void RegisterHostTypes(Engine& engine) {
  static ScriptServices services;  // the built-ins keep it; it must outlive the engine
  // Fails the current test if any host declaration is rejected. The engine is new for each test,
  // but services is one object shared by all of them.
  EXPECT_TRUE(DeclareScriptBuiltins(engine, services));
}

TEST_F(ScriptTest, HostTypesAndConstantsRegisterAndWork) {
  RegisterHostTypes(engine);
  // Worked values from the expected line: 256 + 255 = 511 stored in a D4 element reads back 255,
  // and 65536 + 7 in a TShortCut reads back 7, so both are narrowed to their width. $FFFFFFFF in
  // D1 reads 4294967295, so D1 is unsigned. c := g copies a TGUID into a TCLSID, and $FF8000
  // prints as 16744448. [odSelected..odChecked] builds a set from an enumeration range.
  EXPECT_EQ(Body("a := taCenter; Emit([Ord(a), Ord(spNone), Ord(odComboBoxEdit), a = taCenter]);\n"
                 "g.D1 := $FFFFFFFF; g.D4[7] := 256 + 255; c := g; Emit([g.D1, c.D4[7], c.D4[0], Length(g.D4)]);\n"
                 "p.x := 3; r.Right := 5; r.Left := p.x; Emit([r.Left + r.Right]);\n"
                 "icons := [biSystemMenu, biHelp]; Emit([biHelp in icons, biMinimize in icons]);\n"
                 "states := [odSelected..odChecked]; Emit([odGrayed in states, odFocused in states]);\n"
                 "h := -1; sc := 65536 + 7; Emit([h, sc, clMoneyGreen, clSkyBlue, clCream, SecsPerDay * 1000 = MSecPerDay]);\n"
                 "col := $FF8000; Emit([col]);",
                 "var a: TAlignment; g: TGUID; c: TCLSID; p: TPoint; r: TRect; icons: TBorderIcons;\n"
                 "  states: TOwnerDrawState; h: HResult; sc: TShortCut; col: TColor;"),
            "2|2|12|True/4294967295|255|0|8/8/True|False/True|False/-1|7|12639424|15780518|15793151|True/16744448");
}

TEST_F(ScriptTest, MacroLinesCallTheirActionsWithTheRecordedValues) {
  RegisterHostTypes(engine);
  QStringList calls;
  // Builds one callback per routine name. Each call appends "name(args)", with the arguments
  // joined by ; and an array argument shown as its items joined by commas inside brackets, so
  // Files([]) is recorded as "Files([])".
  auto record = [&calls](const QString& name) {
    return [&calls, name](std::span<Value> a) {
      QStringList parts;
      for (const Value& v : a)
        parts.append(v.Kind() == ValueKind::Array ? "[" + v.ToStringList().join(',') + "]" : v.ToString());
      calls.append(name + "(" + parts.join(';') + ")");
      return Value();
    };
  };
  // Headers as a host writes them: lowercase type names such as integer and widestring, const
  // parameters, a parameter group sharing one type, and routines with no parameters. Each header
  // is paired with the name recorded for it.
  const char* declarations[][2] = {
      {"procedure setDeinterlace(const aBoolean:Boolean);", "setDeinterlace"},
      {"procedure Deinterlace;", "Deinterlace"},
      {"procedure Volume(const aInteger:integer);", "Volume"},
      {"procedure Speed(const aDouble:Double);", "Speed"},
      {"procedure Title(const aWidestring:widestring);", "Title"},
      {"procedure Files(ws:array of widestring);", "Files"},
      {"procedure Police(aName:widestring;aSize:integer;aColor:TColor;isBold:Boolean;isItalic:Boolean;"
       "isUnderline:Boolean;isStrikeOut:Boolean);",
       "Police"},
      {"procedure Zone(const left,right,top,bottom:integer);", "Zone"},
      {"procedure Refresh;", "Refresh"},
  };
  for (const auto& [declaration, name] : declarations) {
    const Status s = engine.RegisterRoutine(declaration, record(name));
    EXPECT_TRUE(s.Ok()) << s.error.toStdString();
  }
  // A saved macro: a comment line, a blank line, then one call per line. The doubled quote in
  // 'l''été' arrives as a single quote, and $0000FF passed for the TColor parameter arrives as
  // 255.
  const Outcome o = Execute(
      "//Macro saved on Tuesday, 3 June 2025 at 14:02:11\n"
      "\n"
      "begin\n"
      "    setDeinterlace(True);\n"
      "    setDeinterlace(False);\n"
      "    Deinterlace;\n"
      "    Volume(20);\n"
      "    Volume(-1);\n"
      "    Speed(1.5);\n"
      "    Title('Summer 2004 l''été');\n"
      "    Files(['a.avi', 'b c.avi']);\n"
      "    Files([]);\n"
      "    Police('Arial', 12, $0000FF, True, False, False, True);\n"
      "    Zone(1,3,2,4);\n"
      "    Refresh;\n"
      "end.");
  ASSERT_TRUE(o.compiled) << o.compileMessage.toStdString();
  ASSERT_TRUE(o.ran) << o.run.error.toStdString();
  EXPECT_EQ(calls, QStringList({"setDeinterlace(True)", "setDeinterlace(False)", "Deinterlace()", "Volume(20)",
                                "Volume(-1)", "Speed(1.5)", "Title(Summer 2004 l'été)", "Files([a.avi,b c.avi])",
                                "Files([])", "Police(Arial;12;255;True;False;False;True)", "Zone(1;3;2;4)",
                                "Refresh()"}));
}

TEST_F(ScriptTest, ArgumentsArriveInTheDeclaredTypes) {
  std::vector<Value> received;
  ASSERT_TRUE(engine.RegisterRoutine("procedure sleep(milli:Cardinal);", [&](std::span<Value> a) {
    received.push_back(a[0]);
    return Value();
  }).Ok());
  ASSERT_TRUE(engine.RegisterRoutine("procedure Take(d: Double; s: string; c: Char);", [&](std::span<Value> a) {
    received.insert(received.end(), a.begin(), a.end());
    return Value();
  }).Ok());
  // sleep(-1) passes -1 to a Cardinal. Take receives an integer for a Double and one-character
  // literals for both a string and a Char parameter, so each argument's kind shows the conversion
  // made.
  const Outcome o = Execute("begin\n  sleep(-1);\n  sleep(250);\n  Take(2, 'x', 'y');\nend.");
  ASSERT_TRUE(o.ran) << o.compileMessage.toStdString() << o.run.error.toStdString();
  ASSERT_EQ(received.size(), 5u);
  EXPECT_EQ(received[0].ToInteger(), 4294967295);  // a Cardinal parameter wraps as it would in compiled code
  EXPECT_EQ(received[1].ToInteger(), 250);
  EXPECT_EQ(received[2].Kind(), ValueKind::Double);  // the integer 2 was converted for the Double parameter
  EXPECT_EQ(received[3].Kind(), ValueKind::String);  // a one-character literal became a text
  EXPECT_EQ(received[4].Kind(), ValueKind::Char);
}

// findfirst sets the next index to 1 and returns its two arguments and the first name, joined by
// |. findnext then returns names[1] and afterwards the empty text, which ends the script's while
// loop.
TEST_F(ScriptTest, RegisteredFunctionsGiveValues) {
  const QStringList names = {"/videos/a.avi", "/videos/b.avi"};
  int next = 0;
  ASSERT_TRUE(engine.RegisterRoutine("function findfirst(dossier:widestring;masque:widestring):widestring;",
                                     [&](std::span<Value> a) {
                                       next = 1;
                                       return Value(a[0].ToString() + "|" + a[1].ToString() + "|" + names[0]);
                                     }).Ok());
  ASSERT_TRUE(engine.RegisterRoutine("function findnext:widestring;", [&](std::span<Value>) {
    return next < names.size() ? Value(names[next++]) : Value(QString());
  }).Ok());
  ASSERT_TRUE(engine.RegisterRoutine("function deletefiletorecyclebin(fichier:widestring):Boolean;",
                                     [](std::span<Value> a) { return Value(a[0].ToString().endsWith(".avi")); })
                  .Ok());
  // Assigning into the span is how a var parameter gets its new value: the script sees n become 21
  // * 2 = 42 and s become 'abab'.
  ASSERT_TRUE(engine.RegisterRoutine("procedure Twice(var n: Integer; var s: string);", [](std::span<Value> a) {
    a[0] = Value(a[0].ToInteger() * 2);
    a[1] = Value(a[1].ToString() + a[1].ToString());
    return Value();
  }).Ok());
  ASSERT_TRUE(engine.RegisterRoutine("function Nothing: Integer;", [](std::span<Value>) { return Value(); }).Ok());
  ASSERT_TRUE(engine.RegisterType("TPt", "record x, y: Integer; tags: array of string; end;").Ok());
  ASSERT_TRUE(engine.RegisterRoutine("function MakePt(x: Integer): TPt;", [](std::span<Value> a) {
    return Value::Record({a[0], Value(300000000000), Value::StringList({"t"})});
  }).Ok());
  // Emit lines are joined with /, which is why the second path appears as "//videos/b.avi".
  // Nothing returns an empty Value, and the script reads it as 0 for the Integer result.
  EXPECT_EQ(Body("f := findfirst('/videos', '*.avi');\n"
                 "while f <> '' do begin Emit([f]); f := findnext; end;\n"
                 "Emit([deletefiletorecyclebin('x.avi'), deletefiletorecyclebin('x.txt')]);\n"
                 "n := 21; s := 'ab'; Twice(n, s); Emit([n, s, Nothing]);\n"
                 "p := MakePt(5); Emit([p.x, p.y, p.tags[0]]);",
                 "var f, s: widestring; n: Integer; p: TPt;"),
            // y is narrowed to the Integer field: 300000000000 mod 2^32 = 3647256576, less 2^32.
            "/videos|*.avi|/videos/a.avi//videos/b.avi/True|False/42|abab|0/5|-647710720|t");
}

TEST_F(ScriptTest, CallbackErrorsStopTheScriptWithTheirText) {
  ASSERT_TRUE(engine.RegisterRoutine("procedure renamefile(oldfile,newname:widestring);", [](std::span<Value> a) {
    throw ScriptError("Cannot rename " + a[0].ToString());
    return Value();
  }).Ok());
  ASSERT_TRUE(engine.RegisterRoutine("function Broken: Integer;", [](std::span<Value>) { return Value("text"); }).Ok());
  ASSERT_TRUE(engine.RegisterType("TPt", "record x, y: Integer; end;").Ok());
  ASSERT_TRUE(engine.RegisterRoutine("function ShortPt: TPt;", [](std::span<Value>) {
    return Value::Record({Value(1)});  // one field short
  }).Ok());
  ASSERT_TRUE(engine.RegisterRoutine("procedure Thrower;", [](std::span<Value>) -> Value {
    throw std::runtime_error("plain exception");
  }).Ok());
  const struct {
    const char* body;
    const char* error;
  } cases[] = {
      {"Emit(['a']);\n  renamefile('x.avi', 'y.avi');\n  Emit(['b']);", "[Runtime Error] (3:3): Cannot rename x.avi"},
      {"Emit([Broken]);", "[Runtime Error] (2:9): 'Broken' gave a value that is not of type 'Integer'"},
      {"Thrower;", "[Runtime Error] (2:3): plain exception"},
      {"Emit([ShortPt.y]);", "[Runtime Error] (2:9): 'ShortPt' gave a value that is not of type 'TPt'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const Outcome o = Execute(QStringLiteral("begin\n  %1\nend.").arg(c.body));
    ASSERT_TRUE(o.compiled) << o.compileMessage.toStdString();
    EXPECT_FALSE(o.ran);
    EXPECT_EQ(o.run.error, c.error);
  }
  // Each Execute clears lines first, so this check covers only the ShortPt case.
  EXPECT_EQ(lines, QStringList());  // the last case emitted nothing
}

// Each bad declaration must return a failed Status whose error contains the listed part. A name
// clashes with the language's own routines regardless of case, as 'delete' against Delete shows.
// Neither a reserved word nor a name that starts with a digit is a valid type name.
TEST_F(ScriptTest, BadRegistrationsAreReportedAndLeaveNothingBehind) {
  const struct {
    const char* declaration;
    const char* error;  // part of the message
  } routines[] = {
      {"", "'procedure' or 'function' expected"},
      {"procedure ;", "Identifier expected"},
      {"procedure x(a: TNope);", "Unknown type 'TNope'"},
      {"function f(a: Integer);", "':' expected"},
      {"procedure x(a, a: Integer);", "Duplicate identifier 'a'"},
      {"procedure Emit;", "Duplicate identifier 'Emit'"},
      {"procedure delete;", "'delete' would hide the language's own 'Delete'"},
      {"function length(s: string): Integer;", "'length' would hide the language's own 'Length'"},
      {"procedure x; procedure y;", "end of file expected"},
      {"procedure x(a: Integer", "')' expected"},
  };
  for (const auto& c : routines) {
    SCOPED_TRACE(c.declaration);
    const Status s = engine.RegisterRoutine(c.declaration, [](std::span<Value>) { return Value(); });
    EXPECT_FALSE(s.Ok());
    EXPECT_TRUE(s.error.contains(c.error)) << s.error.toStdString();
  }
  const struct {
    const char* name;
    const char* declaration;
    const char* error;
  } typeCases[] = {
      {"TSet", "set of Integer", "at most 256 elements"},
      {"TBig", "array[0..100000000] of Integer", "Array too large"},
      {"TRec", "record x: Integer; x: string; end;", "Duplicate identifier 'x'"},
      {"TRec", "record x: Integer", "'end' expected"},
      {"TEnum", "(eOne, eTwo, eOne)", "Duplicate identifier 'eOne'"},
      {"TAlias", "TMissing", "Unknown type 'TMissing'"},
      {"1Bad", "Integer", "Invalid type name"},
      {"begin", "Integer", "Invalid type name"},
      {"TRange", "5..1", "Low bound exceeds high bound"},
  };
  for (const auto& c : typeCases) {
    SCOPED_TRACE(c.declaration);
    const Status s = engine.RegisterType(c.name, c.declaration);
    EXPECT_FALSE(s.Ok());
    EXPECT_TRUE(s.error.contains(c.error)) << s.error.toStdString();
  }
  // An enumeration whose later name clashes adds none of its names.
  ASSERT_TRUE(engine.RegisterType("TFirst", "(fA, fB)").Ok());
  EXPECT_FALSE(engine.RegisterType("TSecond", "(sA, fB)").Ok());
  // Constants are rejected for an unknown type, for a value of a different kind from the type, and
  // for a name that is not an identifier.
  EXPECT_FALSE(engine.RegisterConstant("X", "TNope", Value(1)).Ok());
  EXPECT_FALSE(engine.RegisterConstant("Y", "Integer", Value("text")).Ok());
  EXPECT_FALSE(engine.RegisterConstant("not a name", "Integer", Value(1)).Ok());
  EXPECT_EQ(Body("Emit([Ord(fB)]);"), "1");
  EXPECT_EQ(Body("Emit([Ord(sA)]);"), "[Error] (3:11): Unknown identifier 'sA'");
  EXPECT_EQ(Body("", "var t: TSecond;"), "[Error] (1:8): Unknown type 'TSecond'");
}

TEST_F(ScriptTest, ClearedRegistrationsAreGoneButCompiledScriptsKeepTheirs) {
  int calls = 0;
  ASSERT_TRUE(engine.RegisterRoutine("procedure Ping;", [&](std::span<Value>) {
    ++calls;
    return Value();
  }).Ok());
  ASSERT_TRUE(engine.Compile("begin Ping; end."));
  // The program compiled before the clear still calls Ping, so calls reaches 1. A new compile no
  // longer finds Ping, and reports it at (1:7), just after "begin ".
  engine.ClearRegistrations();
  EXPECT_TRUE(engine.Run().ok);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(engine.Compile("begin Ping; end."));
  EXPECT_EQ(engine.Messages().at(0).ToString(), "[Error] (1:7): Unknown identifier 'Ping'");
  EXPECT_TRUE(engine.Compile("begin Trim(IntToStr(1)); end."));  // the language's own names stay
}

}  // namespace
}  // namespace tavrin::script::test
