/*
 * Runs whole programs through Body, with declarations placed before "begin" and statements between
 * begin and "end.", and compares the emitted lines joined by /. Cases cover control flow, the
 * script's own routines and parameters, variables, constants and types, comments and the program
 * header. Further cases check the state that a compiled program starts each run with.
 */
#include "ScriptFixture.h"

namespace tavrin::script::test {
namespace {

struct ProgramCase {
  const char* name;
  const char* declarations;
  const char* body;
  const char* expected;  // the emitted lines joined by "/"
};

// EXPECT rather than ASSERT, so every case in a list is checked even after one fails. A compile or
// run error shows up as a mismatch with the expected text.
void ExpectAll(ScriptTest& t, std::initializer_list<ProgramCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.Body(QString::fromUtf8(c.body), QString::fromUtf8(c.declarations)), QString::fromUtf8(c.expected));
  }
}

// The case table maps 0..6 to -, a, a, b, b, -, -. Break and continue keep the odd numbers and
// stop at 9, giving 1357. The inner break still lets each of the 3 outer passes add one. Changing
// n inside the for loop does not move the bound already taken. A for loop ending at the largest
// Int64 makes its two passes without wrapping the counter.
TEST_F(ScriptTest, ControlFlowStatements) {
  ExpectAll(*this, {
      {"if else chain", "var i: Integer;",
       "for i := 1 to 3 do if i = 1 then Emit(['one']) else if i = 2 then Emit(['two']) else Emit(['many']);",
       "one/two/many"},
      {"dangling else binds to the nearest if", "",
       "if True then if False then Emit(['a']) else Emit(['b']);", "b"},
      {"while sums", "var i, sum: Integer;",
       "i := 0; sum := 0; while i < 10 do begin i := i + 1; sum := sum + i; end; Emit([sum]);", "55"},
      {"repeat runs at least once", "var n: Integer;", "n := 5; repeat n := n + 1; until True; Emit([n]);", "6"},
      {"for downto", "var i: Integer; s: string;", "s := ''; for i := 3 downto 1 do s := s + IntToStr(i); Emit([s]);",
       "321"},
      {"for over characters", "var c: Char; s: string;", "s := ''; for c := 'a' to 'e' do s := s + c; Emit([s]);",
       "abcde"},
      {"for with empty range", "var i: Integer;", "for i := 2 to 1 do Emit(['never']); Emit(['done']);", "done"},
      {"for bounds are taken once", "var i, n: Integer;",
       "n := 3; for i := 1 to n do n := 10; Emit([n]);", "10"},
      {"for ends at the top of Int64", "var i: Int64; k: Integer;",
       "k := 0; for i := 9223372036854775806 to 9223372036854775807 do k := k + 1; Emit([k]);", "2"},
      {"break and continue", "var i: Integer; s: string;",
       "s := ''; for i := 1 to 10 do begin if i mod 2 = 0 then continue; if i > 7 then break; s := s + IntToStr(i); "
       "end; Emit([s]);",
       "1357"},
      {"break leaves only the inner loop", "var i, j, n: Integer;",
       "n := 0; for i := 1 to 3 do for j := 1 to 3 do begin if j = 2 then break; n := n + 1; end; Emit([n]);", "3"},
      {"continue in repeat checks the condition", "var i: Integer;",
       "i := 0; repeat i := i + 1; if i < 3 then continue; until i >= 3; Emit([i]);", "3"},
      {"case with lists, ranges and else", "var i: Integer; s: string;",
       "s := ''; for i := 0 to 6 do case i of 1, 2: s := s + 'a'; 3..4: s := s + 'b'; else s := s + '-'; end; "
       "Emit([s]);",
       "-aabb--"},
      {"case on texts", "var s: string;",
       "s := 'beta'; case s of 'alpha': Emit([1]); 'beta': Emit([2]); end;", "2"},
      {"case on characters", "", "case 'x' of 'a'..'m': Emit(['low']); 'n'..'z': Emit(['high']); end;", "high"},
      {"exit ends the program", "", "Emit(['a']); Exit; Emit(['b']);", "a"},
      {"empty statements are fine", "", "; ; begin end; Emit(['ok']);;", "ok"},
  });
}

// Fact(20) = 2432902008176640000 still fits in an Int64. Var parameters write back even into an
// array element, and value parameters leave the caller's text unchanged. out and forward also
// serve as plain names. For Sum([]), High(v) is below 0, so the loop never runs and Result stays
// 0.
TEST_F(ScriptTest, RoutinesOfTheScript) {
  ExpectAll(*this, {
      {"function with Result",
       "function Twice(n: Integer): Integer; begin Result := n * 2; end;", "Emit([Twice(21)]);", "42"},
      {"function name as result",
       "function Hello: string; begin Hello := 'hi'; end;", "Emit([Hello]);", "hi"},
      {"recursion has its own frames",
       "function Fact(n: Int64): Int64; begin if n <= 1 then Result := 1 else Result := n * Fact(n - 1); end;",
       "Emit([Fact(20)]);", "2432902008176640000"},
      {"recursion a few hundred deep",
       "function Depth(n: Integer): Integer; begin if n = 0 then Result := 0 else Result := Depth(n - 1) + 1; end;",
       "Emit([Depth(300)]);", "300"},
      {"var parameters write back",
       "procedure Swap(var a, b: Integer); var t: Integer; begin t := a; a := b; b := t; end; var x, y: Integer;",
       "x := 1; y := 2; Swap(x, y); Emit([x, y]);", "2|1"},
      {"out parameters, and out and forward as plain names",
       "procedure Get(out v: Integer; forward: Integer); begin v := forward * 2; end; var out: Integer;",
       "Get(out, 21); Emit([out]);", "42"},
      {"value parameters are copies",
       "procedure Change(s: string); begin s := 'changed'; end; var t: string;",
       "t := 'kept'; Change(t); Emit([t]);", "kept"},
      {"var parameter on an array element",
       "procedure Bump(var n: Integer); begin n := n + 1; end; var a: array[1..3] of Integer;",
       "a[2] := 5; Bump(a[2]); Emit([a[1], a[2], a[3]]);", "0|6|0"},
      {"exit with a value",
       "function Sign(n: Integer): Integer; begin if n < 0 then Exit(-1); if n = 0 then Exit(0); Result := 1; end;",
       "Emit([Sign(-5), Sign(0), Sign(7)]);", "-1|0|1"},
      {"exit leaves only the routine",
       "procedure P; begin Emit(['in']); Exit; Emit(['never']); end;", "P; Emit(['after']);", "in/after"},
      {"forward declarations",
       "function IsEven(n: Integer): Boolean; forward;\n"
       "function IsOdd(n: Integer): Boolean; begin if n = 0 then Result := False else Result := IsEven(n - 1); end;\n"
       "function IsEven(n: Integer): Boolean; begin if n = 0 then Result := True else Result := IsOdd(n - 1); end;",
       "Emit([IsEven(10), IsOdd(7)]);", "True|True"},
      {"locals shadow globals",
       "var n: Integer; procedure P; var n: Integer; begin n := 5; end;", "n := 1; P; Emit([n]);", "1"},
      {"routines see globals declared before them",
       "var total: Integer; procedure Add(k: Integer); begin total := total + k; end;",
       "Add(2); Add(3); Emit([total]);", "5"},
      {"open array parameter",
       "function Sum(const v: array of Integer): Integer; var i: Integer; begin Result := 0; "
       "for i := 0 to High(v) do Result := Result + v[i]; end;",
       "Emit([Sum([1, 2, 3]), Sum([])]);", "6|0"},
      {"function result used as a statement", "function F: Integer; begin Emit(['called']); Result := 1; end;",
       "F;", "called"},
  });
}

// Integer types wrap to their width: 255 + 1 in a Byte is 0, 0 - 1 in a Word is 65535, MaxInt + 1
// is -2147483648, and -1 in a Cardinal is 4294967295. Records and static arrays copy by value, so
// changing o.b after o.b := o.a leaves o.a.v[1] at 7. The enumeration loop builds ((0 * 10 + 1) *
// 10 + 2) * 10 + 3 = 123. Delete(s, 6, 6) removes ' world', and Insert puts ' there' at position
// 6.
TEST_F(ScriptTest, VariablesConstantsAndTypes) {
  ExpectAll(*this, {
      {"typed and untyped constants", "const N = 10; Name = 'abc'; Half: Double = 1 / 2; Big = N * N + 1;",
       "Emit([N, Name, Half, Big]);", "10|abc|0.5|101"},
      {"initialised variables", "var n: Integer = 5; s: string = 'x';", "Emit([n, s]);", "5|x"},
      {"fresh variables start empty", "var i: Integer; d: Double; s: string; b: Boolean;",
       "Emit([i, d, s, b]);", "0|0||False"},
      {"integers wrap to their width", "var b: Byte; w: Word; i: Integer; c: Cardinal;",
       "b := 255; Inc(b); w := 0; Dec(w); i := MaxInt; i := i + 1; c := -1; Emit([b, w, i, c]);",
       "0|65535|-2147483648|4294967295"},
      {"Inc and Dec with steps and characters", "var n: Integer; c: Char;",
       "n := 10; Inc(n, 5); Dec(n, 2); c := 'a'; Inc(c, 2); Emit([n, c]);", "13|c"},
      {"enumerations", "type TDay = (Mon, Tue, Wed); var d: TDay;",
       "d := Wed; Emit([Ord(d), d > Mon, Ord(High(TDay)), Ord(TDay(1))]);", "2|True|2|1"},
      {"for over an enumeration", "type TDay = (Mon, Tue, Wed); var d: TDay; n: Integer;",
       "n := 0; for d := Mon to Wed do n := n * 10 + Ord(d) + 1; Emit([n]);", "123"},
      {"sets of enumerations",
       "type TColorX = (cRed, cGreen, cBlue); TColors = set of TColorX; var s: TColors;",
       "s := [cRed]; s := s + [cBlue]; Emit([cBlue in s, cGreen in s, s = [cRed, cBlue], s - [cRed] = [cBlue], "
       "[cRed] <= s, s * [cGreen] = []]);",
       "True|False|True|True|True|True"},
      {"set constants and ranges",
       "type TColorX = (cRed, cGreen, cBlue); const Warm = [cRed..cGreen];", "Emit([cGreen in Warm, cBlue in Warm]);",
       "True|False"},
      {"records", "type TPt = record x, y: Integer; name: string; end; var p, q: TPt;",
       "p.x := 1; p.y := 2; p.name := 'p'; q := p; q.x := 9; Emit([p.x, q.x, q.y, q.name]);", "1|9|2|p"},
      {"nested records and arrays",
       "type TInner = record v: array[0..2] of Integer; end; TOuter = record a, b: TInner; end; var o: TOuter;",
       "o.a.v[1] := 7; o.b := o.a; o.b.v[1] := 8; Emit([o.a.v[1], o.b.v[1], o.a.v[0]]);", "7|8|0"},
      {"static arrays with bounds", "var a: array[5..7] of string; i: Integer;",
       "for i := 5 to 7 do a[i] := IntToStr(i * i); Emit([a[5], a[7], Low(a), High(a), Length(a)]);",
       "25|49|5|7|3"},
      {"two-dimensional arrays", "var m: array[0..1, 0..2] of Integer;",
       "m[1, 2] := 6; m[0][1] := 1; Emit([m[1][2], m[0, 1]]);", "6|1"},
      {"dynamic arrays grow and keep values", "var a: array of string;",
       "SetLength(a, 2); a[0] := 'x'; SetLength(a, 3); a[2] := 'z'; Emit([Length(a), a[0], a[1], a[2], High(a)]);",
       "3|x||z|2"},
      {"array literals assign to dynamic arrays", "var a: array of Integer;",
       "a := [3, 4, 5]; Emit([a[1], Length(a)]);", "4|3"},
      {"characters of texts are assignable", "var s: string;",
       "s := 'cat'; s[1] := 'b'; Emit([s]);", "bat"},
      {"SetLength on texts", "var s: string;", "s := 'abcdef'; SetLength(s, 3); Emit([s, Length(s)]);", "abc|3"},
      {"Delete and Insert change their variable", "var s: string;",
       "s := 'hello world'; Delete(s, 6, 6); Insert(' there', s, 6); Emit([s]);", "hello there"},
      {"identifiers ignore case", "var Counter: Integer;", "COUNTER := 3; counter := counter + 1; emit([CoUnTeR]);", "4"},
  });
}

// The program header and all three comment styles are skipped, and the statement before end needs
// no ';'. Text after the final "end." is not read, so an unclosed quote or brace there raises
// nothing.
TEST_F(ScriptTest, ProgramHeaderAndComments) {
  const Outcome o = Execute(
      "program Demo;\n"
      "// line comment\n"
      "{ brace comment }\n"
      "(* paren comment\n   on two lines *)\n"
      "begin\n"
      "  Emit(['a']); { inline } Emit(['b']) // last statement needs no ';'\n"
      "end.\n"
      "Anything after the final end. is ignored, even ' or {");
  ASSERT_TRUE(o.compiled) << o.compileMessage.toStdString();
  EXPECT_TRUE(o.ran);
  EXPECT_EQ(o.lines, QStringList({"a", "b"}));
}

// Run is called twice on one compile without Execute, so lines gathers the output of both runs. n
// printing 1 each time shows that the globals start at 0 on every run.
TEST_F(ScriptTest, EachRunStartsFromFreshGlobals) {
  ASSERT_TRUE(engine.Compile("var n: Integer;\nbegin\n  n := n + 1;\n  Emit([n]);\nend."));
  EXPECT_TRUE(engine.Run().ok);
  EXPECT_TRUE(engine.Run().ok);
  EXPECT_EQ(lines, QStringList({"1", "1"}));
}

// The template a new script starts from compiles with no message at all and runs without emitting
// anything.
TEST_F(ScriptTest, NewScriptTemplateCompilesAndRuns) {
  const Outcome o = Execute(
      "//Write a script between begin and end.\n"
      "//Don't forget to finish each command by ;\n"
      "begin\n"
      "\n"
      "end.");
  EXPECT_TRUE(o.compiled) << o.compileMessage.toStdString();
  EXPECT_TRUE(o.ran) << o.run.error.toStdString();
  EXPECT_TRUE(engine.Messages().empty());
  EXPECT_TRUE(o.lines.isEmpty());
}

}  // namespace
}  // namespace tavrin::script::test
